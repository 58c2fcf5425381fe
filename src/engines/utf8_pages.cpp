#include <algorithm>
#include <cstring>
#include <utility>

#include "engines/alternate.hpp"
#include "engines/engines.hpp"
#include "pipeline/ascii.hpp"
#include "pipeline/utf8_units.hpp"
#include "tables/recode_rows.hpp"
#include "tables/utf8.hpp"

namespace murtav {

namespace {

// Each byte to its character: ASCII as itself, an upper byte to its 2 or 3 bytes.
class PageToUtf8 final : public Engine {
 public:
  PageToUtf8(const Job& job, OutputBuffer& out, const simd::Kernels& k)
      : table_(*utf8_pages[row(job.from)]),
        to_cp1251_(make_recode_table(job.from, Encoding::win)),
        kernels_(k),
        through_cp1251_(job.from != Encoding::win),
        out_(out) {}

  // Russian text is ASCII and letters, which the kernel widens a vector at a
  // time from their CP1251 bytes: another page is recoded to CP1251 first,
  // which keeps its letters letters and its other bytes other bytes. What the
  // kernel stops at, a vector's worth, goes by the page's own table.
  void block(const std::uint8_t* p, std::size_t n) override {
    const std::uint8_t* const end = p + n;
    const std::size_t width = kernels_.width;
    while (p < end) {
      const std::size_t len = std::min<std::size_t>(static_cast<std::size_t>(end - p), SLICE);
      const std::uint8_t* const stop = p + len;
      // The kernel runs on past the slice, so that only the block's end is
      // left to the table.
      const std::size_t reach = std::min<std::size_t>(static_cast<std::size_t>(end - p), len + RUN_OVER);
      std::uint8_t* const start = out_.reserve(3 * (SLICE + RUN_OVER) + 2 * width);
      std::uint8_t* o = start;
      const std::uint8_t* cp1251 = p;
      if (kernels_.from_cp1251 && through_cp1251_) {
        kernels_.recode(to_cp1251_, p, scratch_, reach);
        cp1251 = scratch_;
      }
      // The kernel reads the CP1251 of the bytes from p, at the same place in cp1251.
      const std::uint8_t* const base = p;
      const auto kernel = [&](const std::uint8_t* q) {
        return base + (kernels_.from_cp1251(cp1251 + (q - base), cp1251 + reach, o) - cp1251);
      };
      const auto by_table = [&](const std::uint8_t* q, const std::uint8_t* to) {
        while (q < to) {
          q = copy_ascii(q, to, o);
          // The word holds the length past the bytes, which the next store covers.
          for (; q < to && *q >= 0x80; ++q) {
            const Utf8Char& c = table_[*q - 0x80];
            std::memcpy(o, &c, 4);
            o += c.len;
          }
        }
        return q;
      };
      p = alternate(p, stop, base + reach, {kernels_.from_cp1251 ? width : 0, width}, kernel, by_table);
      out_.commit(static_cast<std::size_t>(o - start));
    }
  }
  void end() override {}

 private:
  static constexpr std::size_t SLICE = 16384;
  // How far past the slice the kernel may go: it stops less than a vector
  // before its end, so past the slice after less than two vectors.
  static constexpr std::size_t RUN_OVER = 2 * simd::MAX_WIDTH;
  // The kernel's stores reach two vectors past what it writes.
  static_assert(3 * (SLICE + RUN_OVER) + 2 * simd::MAX_WIDTH <= STREAM_BLOCK);
  const Utf8Page& table_;
  const RecodeTable to_cp1251_;
  const simd::Kernels& kernels_;
  const bool through_cp1251_;
  OutputBuffer& out_;
  std::uint8_t scratch_[SLICE + RUN_OVER];
};

// Each character to the page's byte; what the page lacks, and each maximal
// ill-formed subsequence, to '?', counted and the first of each noted.
class Utf8ToPage final : public Engine {
 public:
  Utf8ToPage(const Job& job, OutputBuffer& out, const simd::Kernels& k)
      : back_(*pages_from_chars[row(job.to)]),
        from_cp1251_(make_recode_table(Encoding::win, job.to)),
        kernels_(k),
        through_cp1251_(job.to != Encoding::win),
        out_(out) {}

  void block(const std::uint8_t* p, std::size_t n) override {
    if (n == 0) return;
    block_ = p;
    const std::uint8_t* const end = p + n;
    if (!cut_.empty()) p = take_held(p, end);
    std::uint64_t lf = 0;
    const std::size_t width = kernels_.width;
    while (p < end) {
      // Each unit that begins in the slice writes at most one byte, whatever
      // it reads past the slice's end.
      const std::uint8_t* const stop = p + std::min<std::size_t>(static_cast<std::size_t>(end - p), SLICE);
      std::uint8_t* const start = out_.reserve(SLICE + RUN_OVER);
      std::uint8_t* o = start;
      // Russian text is ASCII and letters, which the kernel writes a vector
      // at a time as CP1251, recoded to the page where it is another; it
      // stops at the vector that holds any other character, and the units up
      // to that character go one by one, at most a vector's worth. It runs on
      // past the slice, so that only the block's end is left to the units.
      bool went = false;  // the kernel took some before the step
      const auto kernel = [&](const std::uint8_t* q) {
        std::uint8_t* const from = o;
        unsigned carry = 0;
        const std::uint8_t* const r = kernels_.to_cp1251_counting(q, std::min(end, stop + 2 * width), o, carry, lf);
        went = r != q;
        if (through_cp1251_) kernels_.recode(from_cp1251_, from, from, static_cast<std::size_t>(o - from));
        return r;
      };
      const auto units = [&](const std::uint8_t* q, const std::uint8_t* to) {
        const std::uint8_t* const from = q;
        while (q < to) {
          q = copy_ascii(q, to, o);
          if (q == to) break;
          const utf8::Unit u = utf8::unit(q, end);
          if (u.kind == utf8::Unit::cut) {
            hold(q, end);
            q = end;
            break;
          }
          write(u, q, offset_ + static_cast<std::uint64_t>(q - block_), o);
          q += u.len;
          // Back to the kernel after the character it stopped for, where it
          // went some way before: units one by one cost more than its
          // vectors. Where it stopped at once, other characters are dense,
          // and the whole vector goes here.
          if (went && !(u.kind == utf8::Unit::character && utf8::russian_letter(u.cp))) break;
        }
        went = false;
        lf += static_cast<std::uint64_t>(std::count(from, q, '\n'));
        return q;
      };
      p = alternate(p, stop, end, {kernels_.to_cp1251_counting ? width : 0, 2 * width}, kernel, units);
      out_.commit(static_cast<std::size_t>(o - start));
    }
    lines_ += lf;
    offset_ += n;
  }

  void end() override {
    // A sequence cut short by the end of the input: held, its bytes are a
    // valid beginning, so together they are one ill-formed subsequence.
    if (!cut_.empty()) {
      std::uint8_t b[1];
      std::uint8_t* o = b;
      block_ = nullptr;
      ill_formed(cut_.data(), cut_.size(), held_offset_, o);
      out_.outch(b[0]);
    }
    cut_.clear();
    offset_ = 0;
    lines_ = 0;
  }

  void take_losses(Losses& into) override { into = std::exchange(losses_, Losses{}); }

 private:
  static constexpr std::size_t SLICE = 16384;
  // Past the slice: the kernel's run of up to two vectors and the last store's
  // vector, or the unit-by-unit loop's three vectors at the block's end.
  static constexpr std::size_t RUN_OVER = 4 * simd::MAX_WIDTH;
  static_assert(SLICE + RUN_OVER <= STREAM_BLOCK);

  // The line of a byte in the current block, or of a held unit, which holds no LF.
  std::uint64_t line_at(const std::uint8_t* p) const {
    return lines_ + (block_ ? static_cast<std::uint64_t>(std::count(block_, p, '\n')) : 0) + 1;
  }

  void write(const utf8::Unit& u, const std::uint8_t* p, std::uint64_t offset, std::uint8_t*& o) {
    if (u.kind == utf8::Unit::ill_formed) {
      ill_formed(p, u.len, offset, o);
      return;
    }
    // A byte-order mark opens the input; a code page has none.
    if (u.cp == 0xFEFF && offset == 0) return;
    if (const std::uint8_t b = back_(u.cp)) {
      *o++ = b;
      return;
    }
    if (losses_.lacked++ == 0) {
      losses_.first_lacked = u.cp;
      losses_.first_lacked_offset = offset;
      losses_.first_lacked_line = line_at(p);
    }
    *o++ = '?';
  }

  void ill_formed(const std::uint8_t* p, std::size_t len, std::uint64_t offset, std::uint8_t*& o) {
    if (losses_.ill_formed++ == 0) {
      losses_.first_ill_formed.assign(reinterpret_cast<const char*>(p), len);
      losses_.first_ill_formed_offset = offset;
      losses_.first_ill_formed_line = line_at(p);
    }
    *o++ = '?';
  }

  void hold(const std::uint8_t* p, const std::uint8_t* end) {
    held_offset_ = offset_ + static_cast<std::uint64_t>(p - block_);
    cut_.hold(p, end);
  }

  // The sequence begun in earlier blocks, with what this block adds to it.
  const std::uint8_t* take_held(const std::uint8_t* p, const std::uint8_t* end) {
    const utf8::CutSequence::Completed c = cut_.complete(p, end);
    if (c.unit.kind == utf8::Unit::cut) return end;
    std::uint8_t b[1];
    std::uint8_t* o = b;
    const std::uint8_t* const block = block_;
    block_ = nullptr;
    write(c.unit, c.bytes, held_offset_, o);
    block_ = block;
    if (o != b) out_.outch(b[0]);
    return p + c.taken;
  }

  const PageFromChars& back_;
  const RecodeTable from_cp1251_;
  const simd::Kernels& kernels_;
  const bool through_cp1251_;
  OutputBuffer& out_;
  Losses losses_;
  const std::uint8_t* block_ = nullptr;  // the current block; null while a held unit is written
  std::uint64_t offset_ = 0;             // of the current block in the input
  std::uint64_t lines_ = 0;              // LF bytes before the current block
  utf8::CutSequence cut_;
  std::uint64_t held_offset_ = 0;
};

}  // namespace

std::unique_ptr<Engine> make_utf8_to_page(const Job& job, OutputBuffer& out, const simd::Kernels& k) {
  return std::make_unique<Utf8ToPage>(job, out, k);
}
std::unique_ptr<Engine> make_page_to_utf8(const Job& job, OutputBuffer& out, const simd::Kernels& k) {
  return std::make_unique<PageToUtf8>(job, out, k);
}

}  // namespace murtav
