// UTF-8 to and from the transliteration, by the engines of a code page. The
// 66 letters are two bytes each in UTF-8 and one in CP1251, and everything
// else passes unchanged both ways; so the text goes through the CP1251 engine
// with each letter as its CP1251 byte and every other byte from 0x80 up as one
// marker byte, which is no letter and no toggle character. The engines write
// other bytes as they are and in their order, so after them each marker is
// given back the byte it stood for, and each CP1251 letter its two bytes.
#include <cstring>
#include <vector>

#include "engines/alternate.hpp"
#include "engines/engines.hpp"
#include "pipeline/ascii.hpp"
#include "tables/codetab.hpp"
#include "tables/utf8.hpp"

namespace murtav {

namespace {

// The bytes that markers stand for, in their order. The queue need not ever
// run empty: the encoder holds a run of other bytes across blocks, so input
// whose every block ends inside such a run keeps some always. The bytes given
// back are dropped once they are at least half of it, before it would grow,
// so that it stays within a few times what is held at once, and moving the
// rest costs no more than the pops that freed the room.
class Held {
 public:
  void push(std::uint8_t b) {
    if (bytes_.size() == bytes_.capacity() && next_ > 0 && 2 * next_ >= bytes_.size()) {
      bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(next_));
      next_ = 0;
    }
    bytes_.push_back(b);
  }
  bool empty() const { return bytes_.empty(); }
  std::uint8_t pop() {
    const std::uint8_t b = bytes_[next_++];
    if (next_ == bytes_.size()) {
      bytes_.clear();
      next_ = 0;
    }
    return b;
  }

 private:
  std::vector<std::uint8_t> bytes_;
  std::size_t next_ = 0;
};

// The bytes from 0x80 up that are no letter of CP1251, in order.
std::vector<std::uint8_t> others() {
  const ByteMap& letters = *letter_maps[row(Encoding::win)];
  std::vector<std::uint8_t> o;
  for (int b = 0x80; b < 0x100; ++b)
    if (!letters[b]) o.push_back(static_cast<std::uint8_t>(b));
  return o;
}

// One of them that is not in the toggle text, or -1 where it holds them all.
int marker_for(const std::string& toggle) {
  for (const std::uint8_t b : others())
    if (toggle.find(static_cast<char>(b)) == std::string::npos) return b;
  return -1;
}

// Where the toggle text holds every such byte, the CP1251 encoder is given a
// toggle of one byte of them in its place, and the marker is another: the
// encoder writes its toggle text and decides nothing by what it holds. The
// marker, and that stand-in, if there is one.
struct Markers {
  std::uint8_t marker;
  int stand_in = -1;
};
Markers markers_for(const std::string& toggle) {
  if (const int m = marker_for(toggle); m >= 0) return {static_cast<std::uint8_t>(m)};
  const std::vector<std::uint8_t> o = others();
  return {o[0], o[1]};
}

Job on_cp1251(Job job) {
  (job.from == Encoding::utf8 ? job.from : job.to) = Encoding::win;
  return job;
}

// The CP1251 byte of the letter whose UTF-8 is lead, second, or 0.
inline std::uint8_t cp1251_letter(std::uint8_t lead, std::uint8_t second) {
  if ((lead & 0xFE) != 0xD0 || (second & 0xC0) != 0x80) return 0;
  return letters_in_utf8.cp1251[lead & 1][second & 0x3F];
}

// Gives each marker back its byte on the way to the converter's buffer, and
// each stand-in the toggle text.
class Restorer final : public Writer {
 public:
  Restorer(OutputBuffer& out, Held& held, Markers m, const std::string& toggle)
      : out_(out), held_(held), marker_(m.marker), stand_in_(m.stand_in), toggle_(toggle) {}
  void write(const char* p, std::size_t n) override {
    const auto* q = reinterpret_cast<const std::uint8_t*>(p);
    const std::uint8_t* const end = q + n;
    if (stand_in_ >= 0) {
      for (; q < end; ++q) {
        if (*q == marker_)
          out_.outch(held_.pop());
        else if (*q == stand_in_)
          out_.write(reinterpret_cast<const std::uint8_t*>(toggle_.data()), toggle_.size());
        else
          out_.outch(*q);
      }
      return;
    }
    // A marker in the output stands for a byte held and not yet given back:
    // with none held there is none to look for.
    const void* m = held_.empty() ? nullptr : std::memchr(q, marker_, n);
    // Most Russian text is letters and ASCII alone: a block without a marker
    // goes on as it is, without a copy.
    if (!m && n >= PASS_WHOLE) return out_.pass(q, n);
    for (;;) {
      const std::uint8_t* const stop = m ? static_cast<const std::uint8_t*>(m) : end;
      out_.write(q, static_cast<std::size_t>(stop - q));
      if (!m) break;
      out_.outch(held_.pop());
      q = stop + 1;
      m = std::memchr(q, marker_, static_cast<std::size_t>(end - q));
    }
  }

 private:
  // Smaller pieces are gathered, so that a caller's small pieces do not each
  // make a call of the writer.
  static constexpr std::size_t PASS_WHOLE = 4096;
  OutputBuffer& out_;
  Held& held_;
  const std::uint8_t marker_;
  const int stand_in_;
  const std::string toggle_;
};

// What both ways share: the CP1251 engine that does the work, what its
// markers stand for, and the pieces a block is passed in where it cannot be
// rewritten where it lies.
class ThroughCp1251 : public Engine {
 public:
  void block(const std::uint8_t* p, std::size_t n) override {
    scratch_.resize(std::min(n, STREAM_BLOCK) + 1);
    by_blocks(p, n, [&](const std::uint8_t* q, std::size_t k) { pass(q, k, scratch_.data()); });
  }
  void block_overwriting(std::uint8_t* p, std::size_t n) override {
    by_blocks(p, n, [&](std::uint8_t* q, std::size_t k) { pass_overwriting(q, k); });
  }

 protected:
  // writer gives the markers back; it is the derived engine's, made after this.
  ThroughCp1251(std::uint8_t marker, Writer& writer) : marker_(marker), inner_out_(writer) {}
  // The n bytes at p as the CP1251 engine reads them, at o (which may be p), and through it.
  virtual void pass(const std::uint8_t* p, std::size_t n, std::uint8_t* o) = 0;
  // The same where the bytes lie, which they fit unless the engine says otherwise.
  virtual void pass_overwriting(std::uint8_t* p, std::size_t n) { pass(p, n, p); }
  void hand_on(const std::uint8_t* p, std::size_t n) {
    inner_->block(p, n);
    inner_out_.flush();
  }
  void end_inner() {
    inner_->end();
    inner_out_.flush();
  }

  const std::uint8_t marker_;
  Held held_;
  OutputBuffer inner_out_;
  std::unique_ptr<Engine> inner_;

 private:
  // A pass marks every other byte of its block before the CP1251 engine's
  // output gives them back: a piece goes a block at a time, so that what is
  // held stays within a block's worth, also where it is handed over whole.
  template <typename Byte, typename Pass>
  static void by_blocks(Byte* p, std::size_t n, Pass pass) {
    for (std::size_t k; n > 0; p += k, n -= k) pass(p, k = std::min(n, STREAM_BLOCK));
  }

  std::vector<std::uint8_t> scratch_;
};

class Utf8Encoder final : public ThroughCp1251 {
 public:
  Utf8Encoder(const Job& job, OutputBuffer& out, const simd::Kernels& k)
      : Utf8Encoder(job, out, k, markers_for(job.toggle)) {}
  // Each letter gives one byte for two and every other byte one: it fits where it lies.
  void pass_overwriting(std::uint8_t* p, std::size_t n) override {
    // The held lead byte goes in front, so the first byte written needs one byte of room.
    if (lead_ >= 0) return block(p, n);
    pass(p, n, p);
  }
  void end() override {
    if (lead_ >= 0) {
      const std::uint8_t m[1] = {other(static_cast<std::uint8_t>(lead_))};
      lead_ = -1;
      inner_->block(m, 1);
    }
    end_inner();
  }
  std::uint64_t take_toggles_written() override { return inner_->take_toggles_written(); }

 private:
  std::uint8_t other(std::uint8_t b) {
    held_.push(b);
    return marker_;
  }

  void pass(const std::uint8_t* p, std::size_t n, std::uint8_t* o) override {
    const std::uint8_t* const o0 = o;
    std::size_t i = 0;
    if (lead_ >= 0 && n > 0) {
      const auto lead = static_cast<std::uint8_t>(lead_);
      lead_ = -1;
      if (const std::uint8_t l = cp1251_letter(lead, p[0])) {
        *o++ = l;
        i = 1;
      } else {
        *o++ = other(lead);
      }
    }
    // The kernel takes the letters and ASCII, the loop below a vector's
    // worth from where it stopped, and the last bytes of the block.
    const std::uint8_t* const end = p + n;
    const auto kernel = [&](const std::uint8_t* q) {
      unsigned carry = 0;
      std::uint64_t lines = 0;  // not counted: no transliteration reports a line
      return to_cp1251_(q, end, o, carry, lines);
    };
    const auto bytes = [&](const std::uint8_t* q, const std::uint8_t* to) {
      while (q < to) {
        const std::uint8_t b = *q;
        if (b < 0x80) {
          *o++ = b;
          ++q;
        } else if ((b == 0xD0 || b == 0xD1) && q + 1 == end) {
          lead_ = b;  // its second byte is in the next block
          ++q;
        } else if (const std::uint8_t l = (b == 0xD0 || b == 0xD1) ? cp1251_letter(b, q[1]) : 0) {
          *o++ = l;
          q += 2;
        } else {
          *o++ = other(b);
          ++q;
        }
      }
      return q;
    };
    alternate(p + i, end, end, {to_cp1251_ ? width_ : 0, 2 * width_}, kernel, bytes);
    hand_on(o0, static_cast<std::size_t>(o - o0));
  }

  Utf8Encoder(const Job& job, OutputBuffer& out, const simd::Kernels& k, Markers m)
      : ThroughCp1251(m.marker, restorer_),
        job_(inner_job(job, m)),
        to_cp1251_(k.to_cp1251),
        width_(k.width),
        restorer_(out, held_, m, job.toggle) {
    inner_ = make_encoder(job_, inner_out_, k);
  }

  static Job inner_job(const Job& job, Markers m) {
    Job j = on_cp1251(job);
    if (m.stand_in >= 0) j.toggle.assign(1, static_cast<char>(m.stand_in));
    return j;
  }

  const Job job_;  // the encoder keeps a view of its toggle text
  const simd::ToCp1251 to_cp1251_;
  const std::size_t width_;
  Restorer restorer_;
  int lead_ = -1;  // D0 or D1 at the end of the last block
};

// Gives each marker back its byte, and each CP1251 letter its UTF-8.
class Utf8Writer final : public Writer {
 public:
  Utf8Writer(OutputBuffer& out, Held& held, std::uint8_t marker, const simd::Kernels& k)
      : out_(out), held_(held), marker_(marker), from_cp1251_(k.from_cp1251), width_(k.width) {}
  void write(const char* p, std::size_t n) override {
    const auto* q = reinterpret_cast<const std::uint8_t*>(p);
    while (n > 0) {
      // A vector's stores may reach two vectors past what it writes.
      const std::size_t k = std::min(n, STREAM_BLOCK / 2 - simd::MAX_WIDTH);
      std::uint8_t* o = out_.reserve(2 * k + 2 * width_);
      std::uint8_t* const o0 = o;
      const std::uint8_t* const end = q + k;
      const auto kernel = [&](const std::uint8_t* r) { return from_cp1251_(r, end, o); };
      const auto bytes = [&](const std::uint8_t* r, const std::uint8_t* to) {
        for (; r < to; ++r) {
          const std::uint8_t b = *r;
          if (b < 0x80) {
            *o++ = b;
          } else if (b == marker_) {
            *o++ = held_.pop();
          } else {
            o[0] = letters_in_utf8.lead[b - 0x80];
            o[1] = letters_in_utf8.second[b - 0x80];
            o += 2;
          }
        }
        return r;
      };
      alternate(q, end, end, {from_cp1251_ ? width_ : 0, width_}, kernel, bytes);
      out_.commit(static_cast<std::size_t>(o - o0));
      q += k;
      n -= k;
    }
  }

 private:
  OutputBuffer& out_;
  Held& held_;
  const std::uint8_t marker_;
  const simd::FromCp1251 from_cp1251_;
  const std::size_t width_;
};

class Utf8Decoder final : public ThroughCp1251 {
 public:
  Utf8Decoder(const Job& job, OutputBuffer& out, const simd::Kernels& k)
      // One byte is never all the others.
      : ThroughCp1251(static_cast<std::uint8_t>(marker_for(std::string(1, static_cast<char>(job.toggle_char())))),
                      writer_),
        toggle_(job.toggle_char()),
        writer_(out, held_, marker_, k) {
    inner_ = make_decoder(on_cp1251(job), inner_out_, k);
  }

  void end() override { end_inner(); }

 private:
  // Every byte from 0x80 up but the toggle character is other text for the
  // decoder: it stands as the marker, and is given back after it.
  void pass(const std::uint8_t* p, std::size_t n, std::uint8_t* o) override {
    const std::uint8_t* const end = p + n;
    for (const std::uint8_t* q = p; q < end; ++q) {
      // Transliterated text is mostly ASCII.
      const std::uint8_t* const a = ascii_end(q, end);
      if (o != p) std::memcpy(o + (q - p), q, static_cast<std::size_t>(a - q));
      q = a;
      if (q == end) break;
      if (*q != toggle_) {
        held_.push(*q);
        o[q - p] = marker_;
      } else {
        o[q - p] = *q;
      }
    }
    hand_on(o, n);
  }

  const std::uint8_t toggle_;
  Utf8Writer writer_;
};

}  // namespace

std::unique_ptr<Engine> make_utf8_encoder(const Job& job, OutputBuffer& out, const simd::Kernels& k) {
  return std::make_unique<Utf8Encoder>(job, out, k);
}

std::unique_ptr<Engine> make_utf8_decoder(const Job& job, OutputBuffer& out, const simd::Kernels& k) {
  return std::make_unique<Utf8Decoder>(job, out, k);
}

}  // namespace murtav
