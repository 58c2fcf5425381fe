#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>

#include "engines/alternate.hpp"
#include "engines/engines.hpp"
#include "tables/codetab.hpp"
#include "tables/lanes.hpp"
#include "tables/pairs.hpp"

namespace murtav {

namespace {
// In Latin text the bytes up to the next
// Cyrillic letter are copied at once. In a stretch every byte is looked up with
// the byte after it (no byte that ends a key begins one, so a byte belongs to
// the key before it exactly when that key has two bytes). Other bytes are
// written where they would go if the stretch went on; when a Latin letter or the
// end shows that it closes before them, the toggle text is put in front of them.
// Between slices such a run waits in `held`, and a letter at the end of a block
// waits for the first byte of the next one.
class Encoder final : public Engine {
 public:
  Encoder(const Job& job, OutputBuffer& out, const simd::Kernels& k)
      : version_(job.version),
        from_(job.from),
        kernels_(k),
        letters_(*letter_maps[row(job.from)]),
        toggle_(reinterpret_cast<const std::uint8_t*>(job.toggle.data()), job.toggle.size()),
        out_(out) {
    short_toggle_ = toggle_.size() <= sizeof padded_toggle_;
    through_ = toggle_.size() == 1;
    if (short_toggle_) std::memcpy(padded_toggle_, toggle_.data(), toggle_.size());
  }

  void block(const std::uint8_t* p, std::size_t n) override {
    if (n == 0) return;
    // Made on the first input, so that a run over nothing pays nothing for it.
    if (!pairs_) {
      pairs_ = &encode_pairs(version_, from_);
      lanes_ = &encode_lanes(version_, from_);
      if (kernels_.encode_run) {
        run_ = kernels_.encode_run(*lanes_);
        // Without the run kernel the Latin text is searched by the scalar loop too.
        if (run_) copy_ = kernels_.latin_copy;
      }
    }
    const std::uint8_t* q = p;
    const std::uint8_t* const end = p + n;
    if (waiting_ >= 0) {
      const std::uint32_t e = pairs_->at(static_cast<std::uint8_t>(waiting_), *q);
      put(e);
      taken_by_key_ = (e & ENC_TWO) != 0;
      waiting_ = -1;
    }
    while (q < end) q = in_stretch_ ? stretch_slice(q, end) : copy_latin(q, end);
  }

  // Every stretch is closed, in a block or at the end: two toggle texts each.
  std::uint64_t take_toggles_written() override {
    const std::uint64_t n = 2 * stretches_;
    stretches_ = 0;
    return n;
  }

  void end() override {
    if (waiting_ >= 0) put(pairs_->at(static_cast<std::uint8_t>(waiting_), 0));
    if (in_stretch_) {
      out_.write(toggle_.data(), toggle_.size());
      out_.write(held_, nheld_);
    }
    waiting_ = -1;
    in_stretch_ = false;
    nheld_ = 0;
    taken_by_key_ = false;
  }

 private:
  static constexpr std::size_t SLICE = ENCODE_SLICE;

  // Where a loop over a slice stopped, and whether the stretch closes there.
  struct Stop {
    const std::uint8_t* in;
    std::uint8_t* out;
    bool closes;
    int others = -1;     // the run of other bytes before in, where a kernel saw it
    bool latin = false;  // the stretch closed before, and out ends Latin text that goes on at in
  };

  // Latin text up to the next Cyrillic letter, which opens a stretch; at most
  // a slice at a time, straight into the buffer, with a short toggle text.
  const std::uint8_t* copy_latin(const std::uint8_t* q, const std::uint8_t* end) {
    const std::uint8_t* const stop = q + std::min<std::size_t>(static_cast<std::size_t>(end - q), SLICE);
    std::uint8_t* const o = out_.reserve(SLICE + sizeof padded_toggle_);
    const std::uint8_t* r = copy_ ? copy_(*lanes_, q, stop, o) : q;
    for (; r < stop && letters_[*r] == 0; ++r) o[r - q] = *r;
    const auto n = static_cast<std::size_t>(r - q);
    const bool opens = r < stop;
    if (opens && short_toggle_) {
      std::memcpy(o + n, padded_toggle_, sizeof padded_toggle_);
      out_.commit(n + toggle_.size());
    } else {
      out_.commit(n);
      if (opens) out_.write(toggle_.data(), toggle_.size());
    }
    if (opens) {
      ++stretches_;
      in_stretch_ = true;
    }
    return r;
  }

  // Up to SLICE bytes of a stretch, and what the end of them settles.
  const std::uint8_t* stretch_slice(const std::uint8_t* q, const std::uint8_t* end) {
    const std::size_t slice = std::min<std::size_t>(static_cast<std::size_t>(end - q), SLICE);
    // A byte writes at most two bytes and a pair of letters three; a toggle
    // character, where stretches close and open within the slice, one more
    // for every two; the held run goes in front again; the last key may take
    // one byte past the slice; a value is stored as a word of four bytes; and
    // a short closing toggle text goes in before the run at the end, which is
    // moved by 16 bytes at a time.
    std::uint8_t* const o0 = out_.reserve((through_ ? 3 : 2) * slice + CHUNK + 8 + 2 * sizeof padded_toggle_);
    if (nheld_) std::memcpy(o0, held_, nheld_);
    const std::size_t held_before = nheld_;
    const std::uint8_t* const start = q;
    if (taken_by_key_) {  // the first byte of this block was taken by the key before it
      taken_by_key_ = false;
      ++q;
    }
    // The loop looks at each byte with its successor, so it stops one short of a block's end.
    const std::uint8_t* const last = q + slice < end ? start + slice : end - 1;
    Stop s = nheld_ + slice <= CHUNK ? encode(q, last, o0 + nheld_) : encode_counting(q, last, o0 + nheld_);
    if (s.latin) {
      out_.commit(static_cast<std::size_t>(s.out - o0));
      nheld_ = 0;
      in_stretch_ = false;
      return s.in;
    }
    if (!s.closes && s.in == end - 1) s = last_byte(s, start, held_before);
    settle(s, o0, start, held_before);
    return s.in;
  }

  // The run of other bytes cannot outgrow the chunk within this slice. The
  // kernel takes the runs of bytes that need no look at the next one, the pair
  // table the bytes it stops at, until too little is left for a vector.
  //
  // With a toggle of one character the kernel goes on through the stretches
  // that close before short runs of other bytes, and the Latin text between
  // them: groff source has a stretch every 80 bytes.
  Stop encode(const std::uint8_t* q, const std::uint8_t* last, std::uint8_t* o) {
    const std::size_t width = run_ ? kernels_.width : 0;
    const int toggle = through_ ? toggle_[0] : -1;
    Stop stop{};
    int others = -1;
    const auto kernel = [&](const std::uint8_t* p) -> const std::uint8_t* {
      const simd::LaneStop r = run_(*lanes_, p, last, o, toggle);
      o = r.out;
      stretches_ += r.opened;
      others = r.others;
      if (!r.latin) return r.in;
      stop = {r.in, o, false, -1, true};
      return nullptr;
    };
    // One key where the kernel stopped, unless an ASCII letter closes the
    // stretch there; near the end, the scalar loop to it.
    const auto step = [&](const std::uint8_t* p, const std::uint8_t* to) -> const std::uint8_t* {
      if (to == last) {
        stop = encode_scalar(p, last, o);
        return nullptr;
      }
      if (is_ascii_letter(*p)) {
        stop = {p, o, true, others};
        return nullptr;
      }
      const std::uint32_t e = (*pairs_)(p);
      o = store(o, e);
      return p + (e & ENC_TWO ? 2 : 1);
    };
    if (const std::uint8_t* const at = alternate(q, last, last, {width, width ? width - 1 : 0}, kernel, step))
      return encode_scalar(at, last, o);
    return stop;
  }

  Stop encode_scalar(const std::uint8_t* q, const std::uint8_t* last, std::uint8_t* o) const {
    // A local, so that the stores through o cannot make the compiler reload it.
    const EncodePairs& pairs = *pairs_;
#pragma GCC unroll 4
    for (; q < last; ++q) {
      const std::uint32_t e = pairs(q);
      // A branch, not a select: the next load must not wait for this one.
      if (e & (ENC_LATIN | ENC_TWO)) [[unlikely]] {
        if (e & ENC_LATIN) return {q, o, true};
        o = store(o, e);
        ++q;
        continue;
      }
      o = store(o, e);
    }
    return {q, o, false};
  }

  // The same, counting the run of other bytes: at the chunk's size the stretch
  // closes before the next one, which begins Latin text.
  Stop encode_counting(const std::uint8_t* q, const std::uint8_t* last, std::uint8_t* o) const {
    std::size_t run = nheld_;
    for (; q < last; ++q) {
      const std::uint32_t e = (*pairs_)(q);
      if ((e & ENC_LATIN) || (run == CHUNK && is_other(*q))) return {q, o, true};
      run = is_other(*q) ? run + 1 : 0;
      if (e & ENC_TWO) ++q;
      o = store(o, e);
    }
    return {q, o, false};
  }

  // The last byte of the block, which has no successor here.
  Stop last_byte(Stop s, const std::uint8_t* start, std::size_t held_before) {
    const std::uint8_t b = *s.in;
    if (is_ascii_letter(b) || (is_other(b) && run_length(start, s.in, held_before) == CHUNK)) {
      s.closes = true;
    } else if (letters_[b] != 0) {
      waiting_ = b;
      ++s.in;
    } else {
      s.out = store(s.out, pairs_->at(b, 0));
      ++s.in;
    }
    return s;
  }

  // Takes the other bytes written since the stretch's last letter back into
  // held_, and closes the stretch before them if it ends here.
  void settle(const Stop& s, std::uint8_t* o0, const std::uint8_t* start, std::size_t held_before) {
    const std::size_t r = waiting_ >= 0   ? 0
                          : s.others >= 0 ? static_cast<std::size_t>(s.others)
                                          : run_length(start, s.in, held_before);
    if (s.closes && short_toggle_) {
      // Mostly a blank or two: moves of a fixed size, past the end into the room reserved.
      if (r <= 16) {
        std::uint8_t run[16];
        std::memcpy(run, s.out - r, sizeof run);
        std::memcpy(s.out - r, padded_toggle_, sizeof padded_toggle_);
        std::memcpy(s.out - r + toggle_.size(), run, sizeof run);
      } else {
        std::memmove(s.out - r + toggle_.size(), s.out - r, r);
        std::memcpy(s.out - r, toggle_.data(), toggle_.size());
      }
      out_.commit(static_cast<std::size_t>(s.out - o0) + toggle_.size());
    } else {
      std::memcpy(held_, s.out - r, r);
      out_.commit(static_cast<std::size_t>(s.out - o0) - r);
      if (s.closes) {
        out_.write(toggle_.data(), toggle_.size());
        out_.write(held_, r);
      }
    }
    if (s.closes) {
      nheld_ = 0;
      in_stretch_ = false;
    } else {
      nheld_ = r;
    }
  }

  bool is_other(std::uint8_t b) const { return letters_[b] == 0 && !is_ascii_letter(b); }

  // Other bytes just before q, back to the stretch's last letter: those in
  // [start, q), and the held ones before them when the whole slice was other bytes.
  std::size_t run_length(const std::uint8_t* start, const std::uint8_t* q, std::size_t held_before) const {
    const std::uint8_t* r = q;
    while (r > start && is_other(r[-1])) --r;
    return static_cast<std::size_t>(q - r) + (r == start ? held_before : 0);
  }

  // The value of a pair entry (its low three bytes, first byte lowest) at o; as
  // one word where the byte order allows, so o must have four bytes of room.
  static std::uint8_t* store(std::uint8_t* o, std::uint32_t e) {
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(o, &e, 4);
    } else {
      o[0] = static_cast<std::uint8_t>(e);
      o[1] = static_cast<std::uint8_t>(e >> 8);
      o[2] = static_cast<std::uint8_t>(e >> 16);
    }
    return o + ((e >> 24) & 3u);
  }

  void put(std::uint32_t e) {
    std::uint8_t v[4];
    out_.write(v, static_cast<std::size_t>(store(v, e) - v));
  }

  const int version_;
  const Encoding from_;
  const simd::Kernels& kernels_;
  const EncodePairs* pairs_ = nullptr;
  const EncodeLanes* lanes_ = nullptr;
  simd::EncodeRun run_ = nullptr;  // null: the scalar loops alone
  simd::LatinCopy copy_ = nullptr;
  const ByteMap& letters_;
  const std::basic_string_view<std::uint8_t> toggle_;
  bool short_toggle_ = false;  // it fits padded_toggle_
  bool through_ = false;       // encode() goes on through Latin text
  std::uint8_t padded_toggle_[16] = {};
  OutputBuffer& out_;
  std::uint8_t held_[CHUNK];  // other bytes of the open stretch between slices
  std::size_t nheld_ = 0;
  std::uint64_t stretches_ = 0;
  bool in_stretch_ = false;
  bool taken_by_key_ = false;  // the first byte of the next block was taken by a two-letter key
  int waiting_ = -1;           // a letter that waits for the byte after it
};

}  // namespace

std::unique_ptr<Engine> make_encoder(const Job& job, OutputBuffer& out, const simd::Kernels& k) {
  return std::make_unique<Encoder>(job, out, k);
}

}  // namespace murtav
