#include <algorithm>
#include <cstring>

#include "engines/engines.hpp"
#include "tables/codetab.hpp"
#include "tables/decode_tables.hpp"
#include "tables/pairs.hpp"

namespace murtav {

namespace {

// Latin text is copied up to the next toggle character. In a Cyrillic stretch
// every byte is looked up together with the byte after it; as no byte that ends
// a key begins one, a byte is taken by the key before it exactly when that key
// has two bytes, so there is no parse to follow. A key never reaches over a
// toggle character, and a letter at the end of a block waits for the first byte
// of the next one.
class Decoder final : public Engine {
 public:
  Decoder(const Job& job, OutputBuffer& out, const simd::Kernels& k)
      : version_(job.version), to_(job.to), kernel_(k.decode), toggle_(job.toggle_char()), out_(out) {}

  void block(const std::uint8_t* p, std::size_t n) override {
    if (n == 0) return;
    // Made on the first input, so that a run over nothing pays nothing for them.
    // The pair table (its 128 KiB take a while to fill) only without a
    // kernel; beside one, the scalar code reads the kernel's tables.
    if (!made_) {
      tables_ = make_decode_tables(version_, to_);
      if (!kernel_) pairs_ = decode_pairs(version_, to_);
      made_ = true;
    }
    const std::uint8_t* q = p;
    const std::uint8_t* const end = p + n;
    if (waiting_ >= 0) {
      const std::uint8_t b = static_cast<std::uint8_t>(waiting_);
      const unsigned e = pair(b, *q == toggle_ ? 0 : *q);
      out_.outch(static_cast<std::uint8_t>(e));
      taken_by_key_ = (e & DEC_TWO) != 0;
      waiting_ = -1;
    }
    while (q < end) {
      if (kernel_ && end - q > 16) {
        const std::uint8_t* const r = vector_run(q, end);
        if (r != q) {
          q = r;
          continue;
        }
      }
      if (!in_stretch_)
        q = copy_latin(q, end);
      else if (!kernel_)
        q = stretch_slice(q, end, ByPairTable{pairs_});
      else
        q = stretch_slice(q, end, BySmallTables{&tables_});
    }
  }

  void end() override {
    if (waiting_ >= 0) out_.outch(static_cast<std::uint8_t>(pair(static_cast<std::uint8_t>(waiting_), 0)));
    waiting_ = -1;
    in_stretch_ = false;
    taken_by_key_ = false;
  }

 private:
  static constexpr std::size_t SLICE = DECODE_SLICE;
  static constexpr std::size_t RUN = DECODE_RUN;

  // Up to RUN bytes through a vector kernel, Latin text and stretches alike;
  // the last few bytes of a block are left to the code below.
  const std::uint8_t* vector_run(const std::uint8_t* q, const std::uint8_t* end) {
    const std::size_t run = std::min(static_cast<std::size_t>(end - q), RUN);
    std::uint8_t* o = out_.reserve(run + simd::DECODE_SLACK);
    std::uint8_t* const o0 = o;
    simd::DecodeState state{in_stretch_, taken_by_key_};
    q = kernel_(tables_, toggle_, q, q + run, end, o, state);
    out_.commit(static_cast<std::size_t>(o - o0));
    in_stretch_ = state.in_stretch;
    taken_by_key_ = state.taken != 0;
    return q;
  }

  // Latin text up to the next toggle character, which is dropped.
  const std::uint8_t* copy_latin(const std::uint8_t* q, const std::uint8_t* end) {
    const void* t = std::memchr(q, toggle_, static_cast<std::size_t>(end - q));
    const std::uint8_t* const stop = t ? static_cast<const std::uint8_t*>(t) : end;
    out_.write(q, static_cast<std::size_t>(stop - q));
    if (!t) return end;
    in_stretch_ = true;
    return stop + 1;
  }

  // The two ways to look up a byte and its successor (0 for none a key could take).
  struct ByPairTable {
    const std::uint16_t* pairs;
    unsigned operator()(unsigned b0, unsigned b1) const { return pairs[b0 | b1 << 8]; }
  };
  struct BySmallTables {
    const DecodeTables* tables;
    unsigned operator()(unsigned b0, unsigned b1) const { return decode_pair(*tables, b0, b1); }
  };
  unsigned pair(unsigned b0, unsigned b1) const {
    return kernel_ ? BySmallTables{&tables_}(b0, b1) : ByPairTable{pairs_}(b0, b1);
  }

  // Up to SLICE bytes of a stretch, ending at a toggle character, which closes it.
  template <typename Pair>
  const std::uint8_t* stretch_slice(const std::uint8_t* q, const std::uint8_t* end, Pair pair) {
    // The search looks one byte past the slice: the last byte is looked up with
    // its successor, and a toggle character there must end the stretch, not
    // complete a key (a toggle may be a letter).
    const std::size_t left = static_cast<std::size_t>(end - q);
    std::size_t slice = std::min(left, SLICE);
    const void* t = std::memchr(q, toggle_, std::min(left, slice + 1));
    if (t) slice = static_cast<std::size_t>(static_cast<const std::uint8_t*>(t) - q);
    std::uint8_t* o = out_.reserve(slice);
    std::uint8_t* const o0 = o;
    const std::uint8_t* const lim = q + slice;
    // Every byte whose successor is in the block and is no toggle character.
    const std::uint8_t* const paired = t || lim == end ? lim - (slice ? 1 : 0) : lim;
    // Each byte's rewrite is stored, and the output moves on only when the byte
    // was not taken by the key before it: no branch on the data. A local, so
    // that the stores through o cannot make the compiler reload it.
    std::size_t taken = taken_by_key_;
#pragma GCC unroll 4
    for (; q < paired; ++q) {
      const unsigned e = pair(q[0], q[1]);
      *o = static_cast<std::uint8_t>(e);
      o += 1 - taken;
      taken = (e >> 8) & 1u;
    }
    taken_by_key_ = taken;
    if (q < lim) {  // the last byte before a toggle character or the end of the block
      const std::uint8_t b = *q++;
      if (taken_by_key_)
        taken_by_key_ = false;
      else if (!t && is_ascii_letter(b))
        waiting_ = b;
      else
        *o++ = static_cast<std::uint8_t>(pair(b, 0));
    }
    out_.commit(static_cast<std::size_t>(o - o0));
    if (!t) return q;
    in_stretch_ = false;
    return q + 1;
  }

  const int version_;
  const Encoding to_;
  const simd::Decode kernel_;  // null: the scalar code alone
  const std::uint16_t* pairs_ = nullptr;
  DecodeTables tables_{};
  bool made_ = false;
  const std::uint8_t toggle_;
  OutputBuffer& out_;
  bool in_stretch_ = false;
  bool taken_by_key_ = false;  // the next byte was taken by a two-byte key
  int waiting_ = -1;           // a letter that waits for the byte after it
};

}  // namespace

std::unique_ptr<Engine> make_decoder(const Job& job, OutputBuffer& out, const simd::Kernels& k) {
  return std::make_unique<Decoder>(job, out, k);
}

}  // namespace murtav
