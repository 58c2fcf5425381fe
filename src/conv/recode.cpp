#include <algorithm>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "conv/engines.hpp"
#include "conv/kernels.hpp"
#include "tables/codetab.hpp"

namespace murtav {

namespace {

void map_scalar(const ByteMap& map, const std::uint8_t* in, std::uint8_t* out, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) out[i] = map[in[i]];
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define MURTAV_HAVE_AVX2 1
// Bytes below 0x80 are never letters and stay. For the others the high nibble
// picks one of eight 16-byte rows of the map and the low nibble indexes it.
__attribute__((target("avx2"))) void map_avx2(const ByteMap& map, const std::uint8_t* in, std::uint8_t* out,
                                              std::size_t n) {
  __m256i rows[8];
  for (int k = 0; k < 8; ++k)
    rows[k] = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(map.data() + 128 + 16 * k)));
  const __m256i low = _mm256_set1_epi8(0x0F);
  std::size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
    __m256i r = v;
    if (_mm256_movemask_epi8(v) != 0) {
      const __m256i lo = _mm256_and_si256(v, low);
      const __m256i hi = _mm256_and_si256(_mm256_srli_epi16(v, 4), low);
      for (int k = 0; k < 8; ++k) {
        const __m256i hit = _mm256_cmpeq_epi8(hi, _mm256_set1_epi8(static_cast<char>(8 + k)));
        r = _mm256_blendv_epi8(r, _mm256_shuffle_epi8(rows[k], lo), hit);
      }
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), r);
  }
  map_scalar(map, in + i, out + i, n - i);
}
#endif

void map_block(const ByteMap& map, const std::uint8_t* in, std::uint8_t* out, std::size_t n) {
#ifdef MURTAV_HAVE_AVX2
  if (isa() >= Isa::avx2) return map_avx2(map, in, out, n);
#endif
  map_scalar(map, in, out, n);
}

class Copier final : public Engine {
 public:
  explicit Copier(OutStream& out) : out(out) {}
  void block(const std::uint8_t* p, std::size_t n) override { out.write(p, n); }
  void end() override {}

 private:
  OutStream& out;
};

class Recoder final : public Engine {
 public:
  Recoder(const Settings& s, OutStream& out) : map(*recode_maps[s.encinp][s.encout]), out(out) {}
  void block(const std::uint8_t* p, std::size_t n) override {
    while (n > 0) {
      const std::size_t k = n < STREAM_BLOCK ? n : STREAM_BLOCK;
      map_block(map, p, out.reserve(k), k);
      out.commit(k);
      p += k;
      n -= k;
    }
  }
  void end() override {}

 private:
  const ByteMap& map;
  OutStream& out;
};

bool has_char(const char32_t* chars, char32_t u) {
  if (u == NOCHAR) return false;
  for (int i = 0; i < 128; ++i)
    if (chars[i] == u) return true;
  return false;
}

// Where a byte that is no letter goes, worked out for that byte alone by
// searching the character tables; the reference path's own account, apart from
// the maps. The same character if the other page has it; else the same byte if
// the other page's character there is missing from this page too; else the k-th
// free byte of the other page, for the k-th left-over byte of this one.
int recode_other_byte(int c, const char32_t* from, const char32_t* to) {
  if (c < 0x80) return c;
  for (int d = 0; d < 128; ++d)
    if (from[c - 0x80] != NOCHAR && to[d] == from[c - 0x80]) return 0x80 + d;
  const auto left_over = [&](int x) { return !has_char(to, from[x - 0x80]); };
  const auto free_there = [&](int y) { return !has_char(from, to[y - 0x80]); };
  if (free_there(c)) return c;
  int k = 0;
  for (int x = 0x80; x < c; ++x)
    if (left_over(x) && !free_there(x)) ++k;
  for (int y = 0x80; y < 256; ++y)
    if (free_there(y) && !left_over(y) && k-- == 0) return y;
  return -1;  // only with tables that break the static checks of codetab.hpp
}

}  // namespace

void run_engine(Engine& e, InStream& in) {
  std::size_t n;
  while (const std::uint8_t* p = in.peek(n)) {
    e.block(p, n);
    in.skip(n);
  }
  e.end();
}

std::unique_ptr<Engine> make_engine(const Settings& s, OutStream& out, std::uint8_t* held) {
  if (s.encinp != 0 && s.encout != 0) {
    if (s.encinp == s.encout) return std::make_unique<Copier>(out);
    return std::make_unique<Recoder>(s, out);
  }
  if (s.encinp != 0) return make_encoder(s, out, held);
  if (s.encout != 0) return make_decoder(s, out);
  return std::make_unique<Copier>(out);
}

void cyrtocyr(Conv& cv) {
  const int from = cv.set.encinp, to = cv.set.encout;
  if (from == to) {
    Copier c(cv.io.out);
    run_engine(c, cv.io.in);
    return;
  }
  if (cv.reference) {
    const std::uint8_t* tabi = codetab[from];
    const std::uint8_t* tabo = codetab[to];
    int other[256];  // recode_other_byte is slow: each byte value once, -1 until then
    std::fill(other, other + 256, -1);
    for (int c; (c = inpch(cv.io)) != -1;) {
      const int p = findlett(c, tabi);
      if (p >= 0) {
        outch(cv.io, tabo[p]);
        continue;
      }
      if (other[c] < 0) other[c] = recode_other_byte(c, chartab[from], chartab[to]);
      outch(cv.io, other[c]);
    }
    return;
  }
  Recoder r(cv.set, cv.io.out);
  run_engine(r, cv.io.in);
}

void tratotra(Conv& cv) {
  Copier c(cv.io.out);
  run_engine(c, cv.io.in);
}

void dispatch(Conv& cv) {
  const Settings& s = cv.set;
  if (s.encinp != 0 && s.encout != 0)
    cyrtocyr(cv);
  else if (s.encinp != 0)
    cyrtotra(cv);
  else if (s.encout != 0)
    tratocyr(cv);
  else
    tratotra(cv);
}

}  // namespace murtav
