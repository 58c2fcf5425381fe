#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "conv/chunk.hpp"
#include "tables/codetab.hpp"
#include "tables/fastrules.hpp"
#include "util/convert.hpp"
#include "util/corpus.hpp"

namespace murtav {
namespace {

using test::convert;
using test::settings;

TEST(FastPaths, ByteMapsAreFindlett) {
  for (int a = ENC_WIN; a <= ENC_MAC; ++a) {
    for (int c = 0; c < 256; ++c) {
      EXPECT_EQ((*letter_maps[a])[c], findlett(c, codetab[a]) + 1);
      for (int b = ENC_WIN; b <= ENC_MAC; ++b) {
        const int p = findlett(c, codetab[a]);
        EXPECT_EQ((*recode_maps[a][b])[c], p < 0 ? c : codetab[b][p]);
      }
    }
  }
}

// Rewrites one chunk both ways and compares.
struct Rewriter {
  Settings set;
  MemSource src{""};
  MemSink sink;
  std::unique_ptr<Io> io = std::make_unique<Io>(src, sink);
  std::vector<std::uint8_t> bi = std::vector<std::uint8_t>(LBUFI_MAX), bo = std::vector<std::uint8_t>(LBUFO_MAX);
  Conv cv{set, {}, *io};

  std::string rewrite(const std::string& chunk, int kind, bool fast) {
    cv.ch.bufi = bi.data();
    cv.ch.bufo = bo.data();
    std::copy(chunk.begin(), chunk.end(), bi.begin());
    cv.ch.lbufi = static_cast<std::uint32_t>(chunk.size());
    if (fast)
      convbuf_fast(cv, kind);
    else
      convbuf(cv, kind);
    return std::string(bo.begin(), bo.begin() + cv.ch.lbufo);
  }
};

TEST(FastPaths, RewriteAgreesWithTheListWalkOnAllShortChunks) {
  Rewriter r;
  std::mt19937 rng(7);
  for (int v = VERSION_MIN; v <= VERSION_MAX; ++v)
    for (int kind : {BUF_DECODE, BUF_ENCODE}) {
      r.cv.ch.currules = kind == BUF_DECODE ? decrules[v] : encrules[v];
      r.cv.ch.fast = kind == BUF_DECODE ? fastdec[v] : fastenc[v];
      r.cv.ch.curtab = codetab[ENC_KOI];
      for (int a = 0; a < 256; ++a) {
        const std::string one(1, static_cast<char>(a));
        ASSERT_EQ(r.rewrite(one, kind, true), r.rewrite(one, kind, false)) << v << " " << a;
        for (int b = 0; b < 256; ++b) {
          const std::string two{static_cast<char>(a), static_cast<char>(b)};
          ASSERT_EQ(r.rewrite(two, kind, true), r.rewrite(two, kind, false)) << v << " " << a << " " << b;
        }
      }
      const std::string alphabet = kind == BUF_DECODE ? "AaBbCcEeHhJjKkOoQqSsTtUuWwXxYyZz0 ,\x80" : std::string();
      for (int round = 0; round < 2000; ++round) {
        std::string chunk(rng() % 64, '\0');
        for (char& c : chunk)
          c = kind == BUF_DECODE ? alphabet[rng() % alphabet.size()] : static_cast<char>(rng() % 70);
        ASSERT_EQ(r.rewrite(chunk, kind, true), r.rewrite(chunk, kind, false));
      }
    }
}

// The engines with their fast paths against the engines as described.
void same_both_ways(const Settings& s, const std::string& in) {
  ASSERT_EQ(test::hex(convert(s, in)), test::hex(convert(s, in, true)))
      << s.encinp << " to " << s.encout << " v" << s.verinp << ": " << test::hex(in);
}

TEST(FastPaths, EnginesAgreeOnAllInputsOfOneAndTwoBytes) {
  for (int e = ENC_WIN; e <= ENC_MAC; ++e)
    for (int v : {13, 15})
      for (const auto& s : {settings(e, ENC_TRA, v), settings(ENC_TRA, e, v)})
        for (int a = 0; a < 256; ++a) {
          same_both_ways(s, std::string(1, static_cast<char>(a)));
          for (int b = 0; b < 256; ++b) same_both_ways(s, std::string{static_cast<char>(a), static_cast<char>(b)});
        }
}

TEST(FastPaths, EnginesAgreeOnRandomAndRealInput) {
  std::mt19937 rng(99);
  const auto texts = test::russian_texts();
  for (int e = ENC_WIN; e <= ENC_MAC; ++e)
    for (int v = VERSION_MIN; v <= VERSION_MAX; ++v) {
      const std::string real = convert(settings(ENC_WIN, e), texts.front());
      const std::string tra = convert(settings(e, ENC_TRA, v), real);
      same_both_ways(settings(e, ENC_TRA, v), real);
      same_both_ways(settings(ENC_TRA, e, v), tra);
      for (int round = 0; round < 40; ++round) {
        std::string in(rng() % (round % 8 == 0 ? 10000 : 300), '\0');
        for (char& c : in) c = static_cast<char>(rng() % 4 ? "`aAjJhHoOzZ xXqQ,\n"[rng() % 19] : rng() % 256);
        for (const std::string& toggle : {std::string("`"), std::string("")}) {
          same_both_ways(settings(e, ENC_TRA, v, toggle), in);
          same_both_ways(settings(ENC_TRA, e, v, toggle), in);
        }
      }
    }
}

}  // namespace
}  // namespace murtav

namespace murtav {
namespace {

// Where the fast engines cut their work: slices of the output, blocks of the
// input, and the chunk. Words, runs and toggles placed right at those edges.
TEST(FastPaths, EnginesAgreeAtSliceAndBlockEdges) {
  const std::string cyr = test::from_utf8("йоЖжа", ENC_WIN);
  for (std::size_t n : {2047, 2048, 2049, 4095, 4096, 4097, 8192, 65535, 65536, 65537}) {
    const std::string latin(n, 'a'), letters(n, cyr[4]), blanks(n, ' ');
    const std::string dec[] = {"`" + latin + "`", "`" + latin + "`x", "`" + latin.substr(1) + "jho`",
                               "`" + latin.substr(2) + "zh", "x" + latin + "`b", "`" + blanks + "a`" + latin};
    const std::string enc[] = {letters, letters + cyr.substr(0, 2) + " ", blanks + cyr + blanks + "x",
                               cyr + blanks + "b" + cyr, "a" + letters.substr(1) + cyr + "q", cyr + blanks};
    for (std::size_t readsize : {SIZE_MAX, std::size_t{4096}, std::size_t{4097}}) {
      for (const auto& in : dec)
        ASSERT_EQ(convert(settings(ENC_TRA, ENC_WIN), in, false, readsize), convert(settings(ENC_TRA, ENC_WIN), in, true))
            << n << " " << readsize;
      for (const auto& in : enc)
        ASSERT_EQ(convert(settings(ENC_WIN, ENC_TRA), in, false, readsize), convert(settings(ENC_WIN, ENC_TRA), in, true))
            << n << " " << readsize;
    }
  }
}

}  // namespace
}  // namespace murtav

namespace murtav {
namespace {

TEST(FastPaths, RecodingAgreesWithFindlettOnRandomBlocks) {
  std::mt19937 rng(5);
  for (int round = 0; round < 400; ++round) {
    std::string in(round < 100 ? round : rng() % 70000, '\0');
    for (char& c : in) c = static_cast<char>(rng());
    const int a = ENC_WIN + round % 5, b = ENC_WIN + (round / 5) % 5;
    ASSERT_EQ(convert(settings(a, b), in, false, round % 3 ? SIZE_MAX : 33), convert(settings(a, b), in, true));
  }
}

}  // namespace
}  // namespace murtav
