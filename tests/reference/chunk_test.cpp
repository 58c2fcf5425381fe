/*
 * Drives the reference chunk functions directly and checks both the buffer state they leave and
 * the text they write. Bytes enter through addbufi, and a flush rewrites them with the rules in
 * currules, which decoding and encoding tests set first. Diagnostics land in the same sink as
 * converted text, so comparing the whole output also shows that no other message was written.
 */
#include "reference/chunk.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tables/codetab.hpp"
#include "util/convert.hpp"
#include "util/rig.hpp"

namespace murtav {
namespace {

using test::unhex;
using namespace reference;

struct Fixture : ::testing::Test, test::ChunkRig {
  void SetUp() override { cv.ch.curtab = codetab[ENC_WIN]; }
  // The cast keeps bytes from 0x80 up from turning negative where char is signed. A failed ASSERT
  // leaves only this helper, not the calling test.
  void fill(const std::string& bytes) {
    for (char c : bytes) ASSERT_EQ(addbufi(cv, static_cast<unsigned char>(c)), 0);
  }
  // Flushes first so that the sink is up to date; the text accumulates until a test clears it.
  std::string written() {
    io->out.flush();
    return sink.data;
  }
};

TEST_F(Fixture, InputChunkHoldsExactly4096Bytes) {
  for (std::uint32_t i = 0; i < LBUFI_MAX; ++i) ASSERT_EQ(addbufi(cv, 'a'), 0);
  EXPECT_EQ(addbufi(cv, 'b'), 1);
  EXPECT_EQ(cv.ch.lbufi, LBUFI_MAX);
  EXPECT_EQ(cv.ch.bufi[LBUFI_MAX - 1], 'a');
  EXPECT_EQ(written(), "ERROR: bufi overflow\n");
}

TEST_F(Fixture, OutputChunkGuardsItsCapacity) {
  for (std::uint32_t i = 0; i < LBUFO_MAX; ++i) ASSERT_EQ(addbufo(cv, 'a'), 0);
  EXPECT_EQ(addbufo(cv, 'b'), 1);
  EXPECT_EQ(written(), "ERROR: bufo overflow\n");
}

TEST_F(Fixture, FlushOfAnEmptyChunkOnlyComplains) {
  flushbuf(cv, BUF_COPY);
  EXPECT_EQ(written(), "Error: lbufi must be != 0\nDiagInfo: mode=0, lbufi=0\n");
}

TEST_F(Fixture, LengthCheckAndModeWarnings) {
  fill("x");
  EXPECT_EQ(chklbufi(cv, 0), 1);
  EXPECT_EQ(chklbufi(cv, 1), 0);
  setmode(cv, 0);
  EXPECT_EQ(cv.ch.mode, 0);
  setmode(cv, 1);
  // Two flips bring the mode back to 1 and add no warning.
  flipmode(cv);
  flipmode(cv);
  EXPECT_EQ(cv.ch.mode, 1);
  EXPECT_EQ(written(),
            "Error: lbufi must be == 0\nDiagInfo: mode=0, lbufi=1\nWarning: setmode(), newmode(0) == mode(0)\n");
}

TEST_F(Fixture, ToggleTextWrittenWhole) {
  set.toggle = "<#>";
  puttoggle(cv);
  set.toggle = "";
  puttoggle(cv);
  EXPECT_EQ(written(), "<#>");
}

TEST_F(Fixture, CopyKeepsEveryByte) {
  std::string all;
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  fill(all);
  flushbuf(cv, BUF_COPY);
  EXPECT_EQ(cv.ch.lbufi, 0u);
  EXPECT_EQ(cv.ch.lbufo, 0u);
  EXPECT_EQ(written(), all);
}

TEST_F(Fixture, DecodeAndEncodeWorkedExamples) {
  {
    cv.ch.currules = decrules[15];
    for (const char* chunk : {"JHod", "W", "J", "Jo", "12,", "z"}) {
      fill(chunk);
      flushbuf(cv, BUF_DECODE);
      EXPECT_EQ(cv.ch.lbufi, 0u);
      EXPECT_EQ(cv.ch.lbufo, 0u);
    }
    // The z has already been flushed as E7, so this h cannot join it and stays a plain h.
    fill("h");
    flushbuf(cv, BUF_DECODE);
    EXPECT_EQ(written(), unhex("C9 EE E4") + "W" + unhex("C9 A8") + "12," + unhex("E7") + "h");
    sink.data.clear();
    cv.ch.currules = encrules[15];
    // Encoding takes letter positions, not page bytes: 44, 16, 5 give J, o, d, with H keeping J
    // and o from reading as Jo, which is A8.
    fill(std::string{44, 16, 5});
    flushbuf(cv, BUF_ENCODE);
    EXPECT_EQ(written(), "JHod");
  }
}

// A word longer than the chunk goes out in parts, and the parts put together are
// what one rewrite of the whole word gives, even where a key straddles the cut.
TEST_F(Fixture, PartialFlushKeepsWhatTheNextByteCouldChange) {
  {
    cv.ch.currules = decrules[15];
    fill("abcJ");
    flushpart(cv, BUF_DECODE);
    // The J is held back because an o may follow: alone it is C9, but Jo is A8.
    EXPECT_EQ(cv.ch.lbufi, 1u);
    EXPECT_EQ(cv.ch.bufi[0], 'J');
    fill("o");
    flushpart(cv, BUF_DECODE);
    EXPECT_EQ(cv.ch.lbufi, 0u);
    fill("zh");
    flushpart(cv, BUF_DECODE);
    EXPECT_EQ(written(), unhex("E0 E1 F6 A8 E6"));
  }
}

}  // namespace
}  // namespace murtav
