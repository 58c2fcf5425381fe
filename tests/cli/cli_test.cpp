#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>

#include "cli/heap.hpp"
#include "cli/streams.hpp"
#include "tables/codetab.hpp"
#include "util/bytes.hpp"
#include "util/convert.hpp"
#include "util/corpus.hpp"
#include "util/edges.hpp"
#include "util/process.hpp"

// The heap-exhaustion test asks malloc for more than there is; under the
// address sanitizer that must come back as null, as it does without it.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

namespace murtav {
namespace {

using test::Outcome;
using test::run_murtav;
using test::RunOptions;

RunOptions stdin_from(const char* path) {
  RunOptions o;
  o.stdin_path = path;
  return o;
}
RunOptions stdout_to(const char* path) {
  RunOptions o;
  o.stdout_path = path;
  return o;
}
RunOptions closed_stdout() {
  RunOptions o;
  o.close_stdout = true;
  return o;
}
RunOptions broken_pipe(bool ignore_sigpipe) {
  RunOptions o;
  o.broken_pipe = true;
  o.ignore_sigpipe = ignore_sigpipe;
  return o;
}

// What standard error says when Unicode is refused: the message, and the name of UTF-8.
std::string unicode_err(const std::string& arg) {
  return "Error: Unicode is not supported yet\nNote: '" + arg +
         "' names Unicode; UTF-8 is read and written under the name utf8\n";
}

const std::string NAMES =
    "the names are t or tra (t10 to t15 for a version of the transliteration), w or win, d or dos, k or koi, i or "
    "iso, m or mac, cp1251, windows-1251, cp866, ibm866, 866, koi8-r, iso-8859-5, iso8859-5, maccyrillic, "
    "x-mac-cyrillic, mac-cyrillic, koi8-u, utf8, utf-8 (a short name may be shortened, not lengthened: wi, not winx)";
const std::string USAGE_HINT =
    "usage: murtav InpEncoding OutEncoding [LanguageToggle] <From >To; run murtav without arguments for the full "
    "usage, or see murtav(1)\n";

struct Arg {
  const char* text;
  int enc;
  int verarg;
};
const Arg arg_table[] = {
    {"w", 1, -1},
    {"wi", 1, -1},
    {"win", 1, -1},
    {"wz", 1, -1},
    {"wzz", 1, -1},
    {"winx", -1, -1},
    {"W", -1, -1},
    {"x", -1, -1},
    {"", -1, -1},
    {" w", -1, -1},
    {"10", -1, -1},
    {"t", 0, -1},
    {"tr", 0, -1},
    {"tra", 0, -1},
    {"t9", 0, -1},
    {"t16", 0, -1},
    {"ttt", 0, -1},
    {"t10", 0, 10},
    {"tr12", 0, 12},
    {"tra15", 0, 15},
    {"tra9", -1, -1},
    {"tra16", -1, -1},
    {"trax", -1, -1},
    {"t10x", -1, -1},
    {"d:foo", 2, -1},
    {"win:", 1, -1},
    {"t:15", 0, -1},
    {"tra10:x", -1, -1},
    {":", -1, -1},
    {"u", ENC_UNI, -1},
    {"uni", ENC_UNI, -1},
    {"koi8", -1, -1},
    {"dos866", -1, -1},
    {"k", 3, -1},
    {"i", 4, -1},
    {"m", 5, -1},
    {"t11", 0, 11},
    {"t13", 0, 13},
    {"t14", 0, 14},
    // The charset names, whole and in any case; nothing near them.
    {"cp1251", 1, -1},
    {"WINDOWS-1251", 1, -1},
    {"windows-1251:x", 1, -1},
    {"Cp866", 2, -1},
    {"ibm866", 2, -1},
    {"866", 2, -1},
    {"koi8-r", 3, -1},
    {"KOI8-R", 3, -1},
    {"iso-8859-5", 4, -1},
    {"ISO8859-5", 4, -1},
    {"maccyrillic", 5, -1},
    {"x-mac-cyrillic", 5, -1},
    {"Mac-Cyrillic", 5, -1},
    {"utf", ENC_UNI, -1},
    {"koi8-u", ENC_KOIU, -1},
    {"KOI8-U", ENC_KOIU, -1},
    {"koi8-ru", -1, -1},
    {"cp125", -1, -1},
    {"iso-8859", -1, -1},
    {"windows-12511", -1, -1},
    {"86", -1, -1},
    {"cyrillic", -1, -1},
    {"t0", 0, -1},
    {"t1", 0, -1},
    {"t99", 0, -1},
    {"tra99", -1, -1},
};

// Asked for a version and given the default.
bool version_not_used(const char* a) {
  for (const char* v : {"t9", "t16", "t0", "t1", "t99"})
    if (std::string(a) == v) return true;
  return false;
}

TEST(Arguments, EncodingNames) {
  for (const Arg& a : arg_table) {
    const Named got = parse(a.text);
    const int enc = got.kind == Named::unicode ? ENC_UNI
                    : got.kind == Named::known ? static_cast<int>(got.encoding)
                                               : -1;
    EXPECT_EQ(enc, a.enc) << "«" << a.text << "»";
    EXPECT_EQ(got.version ? got.version : -1, a.verarg) << "«" << a.text << "»";
  }
}

// A text whose reading tells every version apart, and the alphabet in every code page.
const std::string VERSION_PROBE = "`e h q x w yh jh xkoroxso`";

std::string expected_input_side(int enc, int version, const std::string& input) {
  if (enc < 0) return "Error: Unknown input encoding\n";
  if (enc == ENC_UNI) return "Error: Unicode is not supported yet\n";
  return test::convert(test::settings(enc, ENC_KOI, version), input);
}

// Each name form, run as the program on both sides, with its exact output and status.
TEST(Arguments, EveryNameFormAsAProcess) {
  for (const Arg& a : arg_table) {
    SCOPED_TRACE(std::string("«") + a.text + "»");
    const int version = a.verarg < 0 ? 15 : a.verarg;
    const std::string input = a.enc == 0               ? VERSION_PROBE
                              : a.enc > 0 && a.enc < 6 ? test::from_utf8(test::ALPHABET_UTF8, a.enc)
                                                       : "x";
    const Outcome in = run_murtav({a.text, "k"}, input);
    EXPECT_EQ(in.out, expected_input_side(a.enc, version, input));
    EXPECT_EQ(in.status, a.enc < 0 || a.enc == ENC_UNI ? 1 : 0);
    // Standard error repeats the message and names the argument on a line of help.
    const std::string named = std::string("Note: '") + a.text + "' names ";
    if (a.enc < 0 || a.enc == ENC_UNI) {
      EXPECT_EQ(in.err.substr(0, in.out.size() + named.size()), in.out + named);
      EXPECT_EQ(std::count(in.err.begin(), in.err.end(), '\n'), 2);
    } else if (version_not_used(a.text)) {
      EXPECT_EQ(in.err, std::string("Warning: '") + a.text +
                            "' asks for a version of the transliteration that there is not (10 to 15): version 15 is "
                            "used\n");
    } else {
      EXPECT_EQ(in.err, "");
    }

    const std::string text = test::from_utf8("Йод и ёж, " + test::ALPHABET_UTF8, ENC_WIN);
    const Outcome out = run_murtav({"w", a.text}, text);
    const std::string want = a.enc < 0          ? "Error: Unknown output encoding\n"
                             : a.enc == ENC_UNI ? "Error: Unicode is not supported yet\n"
                                                : test::convert(test::settings(ENC_WIN, a.enc, version), text);
    EXPECT_EQ(out.out, want);
    EXPECT_EQ(out.status, a.enc < 0 || a.enc == ENC_UNI ? 1 : 0);
    if (a.enc == ENC_UNI) {
      EXPECT_EQ(out.err, unicode_err(a.text));
    } else if (a.enc < 0) {
      EXPECT_EQ(out.err.substr(0, out.out.size() + named.size()), out.out + named);
    } else if (!version_not_used(a.text)) {
      EXPECT_EQ(out.err, "");
    }
  }
}

TEST(Arguments, ChecksInOrderOneMessageEach) {
  struct Case {
    std::vector<std::string> args;
    std::string out;
    int status;
  } cases[] = {
      {{"w"}, "Error: Insufficient number of arguments\n", 1},
      {{"xyz"}, "Error: Insufficient number of arguments\n", 1},
      {{"x", "y"}, "Error: Unknown input encoding\n", 1},
      {{"u", "x"}, "Error: Unknown output encoding\n", 1},
      {{"u", "w"}, "Error: Unicode is not supported yet\n", 1},
      {{"w", "u"}, "Error: Unicode is not supported yet\n", 1},
      {{"u", "u"}, "Error: Unicode is not supported yet\n", 1},
      {{"t10", "t15"}, "Error: tra-to-tra conversion is not fully supported yet\n", 1},
      {{"t", "t"}, "`mir` \xC0\xFF", 0},
      {{"tra15", "t"}, "`mir` \xC0\xFF", 0},
      {{"t12", "tr12"}, "`mir` \xC0\xFF", 0},
      {{"w", "w"}, "`mir` \xC0\xFF", 0},
      {{"w", "t", "#", "extra", "more"}, "`mir` #Aja#", 0},
  };
  for (const auto& k : cases) {
    const Outcome r = run_murtav(k.args, "`mir` \xC0\xFF");
    EXPECT_EQ(r.out, k.out) << k.args[0];
    EXPECT_EQ(r.status, k.status) << k.args[0];
    EXPECT_EQ(r.err.substr(0, k.status == 1 ? k.out.size() : 0), k.status == 1 ? k.out : "");
    if (k.status == 0) {
      EXPECT_EQ(r.err, "");
    }
  }
  // The fourth argument and later change nothing; the third is the toggle.
  const std::string mir = test::from_utf8("мир", ENC_WIN);
  EXPECT_EQ(run_murtav({"w", "t", "#", "extra"}, mir).out, "#mir#");
  EXPECT_EQ(run_murtav({"w", "t", " # "}, mir).out, " # mir # ");
  EXPECT_EQ(run_murtav({"w", "t", "   "}, mir).out, "mir");
  EXPECT_EQ(run_murtav({"w", "t", ""}, mir).out, "mir");
}

const char* const usage_lines_3_to_20 =
    "murtav -- Quorvane\n"
    "  v1.3  1999/07/15  (32bit)\n"
    "with support of Lindmer Transliteration\n"
    "for the Russian language (KORDAV-1.5). Alphabet:\n"
    "  A B V G D E JO ZH Z I J=JH K L M N O P R S T U F\n"
    "   X C CH SH TH QH Y Q EH JU JA\n"
    "Usage (to convert from InpEncoding to OutEncoding):\n"
    "murtav InpEncoding OutEncoding [LanguageToggle] <From >To\n"
    "  InpEncoding, OutEncoding (may be abbreviated):\n"
    "    t  tra  Transliteration (KORDAV)\n"
    "    w  win  MS-Windows CP1251\n"
    "    d  dos  MS-DOS CP866 (Alternative/MS-DOS/PC-DOS)\n"
    "    k  koi  KOI8-R\n"
    "    i  iso  ISO-8859-5\n"
    "    m  mac  Macintosh (MacCyrillic)\n"
    "    u  uni  Unicode / ISO-10646 U+0400 Cyrillic (Not yet supported)\n"
    "    tra-to-tra conversion is not fully supported yet\n"
    "  Default LanguageToggle=\"`\" (\" \" = no toggle)\n";

// A directory on standard input fails any read, so these also show that
// nothing is read: a read would have been reported on standard error.
TEST(Usage, TwentyLinesAndNothingRead) {
  const Outcome r = run_murtav({}, "", stdin_from("/"));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  const auto first_two = r.out.find('\n', r.out.find('\n') + 1) + 1;
  EXPECT_EQ(r.out.substr(first_two), usage_lines_3_to_20);
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 20);
  EXPECT_NE(r.out.find("murtav"), std::string::npos);
}

TEST(Arguments, ErrorsReadNoInput) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"w"}, {"x", "k"}, {"w", "x"}, {"u", "k"}, {"t10", "t11"}}) {
    const Outcome r = run_murtav(args, "", stdin_from("/"));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.substr(0, r.out.size()), r.out) << args[0];
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2);
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1);
  }
}

// Failures of the streams are failures of the run: said on standard error, status 1.
TEST(Faults, InputThatCannotBeRead) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"w", "k"}, {"w", "t"}, {"t", "w"}, {"t", "t"}}) {
    const Outcome r = run_murtav(args, "", stdin_from("/"));
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Error: standard input: Is a directory\n");
    EXPECT_EQ(r.status, 1);
  }
}

// Output that would not read back, had it been written, is no reason to warn.
TEST(Faults, OutputThatCannotBeWritten) {
  const std::string text = test::from_utf8("Привет, мир\n", ENC_WIN);
  const std::string stray = test::from_utf8("a`b мир\n", ENC_WIN);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"w", "k"}, {"w", "t"}, {"w", "t", "##"}, {"t", "w"}, {}, {"w"}})
    for (const std::string& in : {text, stray}) {
      // A refusal is said on standard error before the failure to write it.
      const std::string refused = args.size() == 1 ? "Error: Insufficient number of arguments\nNote: 'w' is one "
                                                     "argument, and two encodings are needed; " +
                                                         USAGE_HINT
                                                   : "";
      const Outcome full = run_murtav(args, in, stdout_to("/dev/full"));
      EXPECT_EQ(full.err, refused + "Error: standard output: No space left on device\n") << args.size() << " " << in;
      EXPECT_EQ(full.status, 1);
      const Outcome closed = run_murtav(args, in, closed_stdout());
      EXPECT_EQ(closed.err, refused + "Error: standard output: Bad file descriptor\n") << args.size() << " " << in;
      EXPECT_EQ(closed.status, 1);
    }
  const Outcome ignored = run_murtav({"w", "k"}, text, broken_pipe(true));
  EXPECT_EQ(ignored.err, "Error: standard output: Broken pipe\n");
  EXPECT_EQ(ignored.status, 1);
  const Outcome killed = run_murtav({"w", "k"}, text, broken_pipe(false));
  EXPECT_EQ(killed.status, 128 + SIGPIPE);
}

// A reader that goes away early: what it got is the start of the right output,
// and the program either dies of SIGPIPE, as filters do, or says so and fails.
TEST(Faults, ReaderGoesAwayEarly) {
  std::string text;
  while (text.size() < 3000000) text += test::from_utf8("Привет, мир! Hello, world. ", ENC_WIN);
  for (const std::vector<std::string>& args : {std::vector<std::string>{"w", "k"}, {"w", "t"}}) {
    const std::string want = test::convert(test::settings_of(args), text);
    for (bool ignore : {true, false}) {
      RunOptions o;
      o.reader_takes = 100000;
      o.ignore_sigpipe = ignore;
      const Outcome r = run_murtav(args, text, o);
      EXPECT_EQ(r.out, want.substr(0, r.out.size()));
      EXPECT_EQ(r.out.size(), 100000u);
      if (ignore) {
        EXPECT_EQ(r.err, "Error: standard output: Broken pipe\n");
        EXPECT_EQ(r.status, 1);
      } else {
        EXPECT_EQ(r.status, 128 + SIGPIPE);
      }
    }
  }
}

// Input that ends inside a word or a stretch, at the edges of the chunk, the
// decoder's slice and the stream's blocks: everything is converted and the
// stretch is closed. Half a block too, the block's size before it grew to cat's reads.
TEST(Faults, InputEndsInsideAWordAtEveryEdge) {
  const std::string a = test::from_utf8("а", ENC_WIN);
  for (std::size_t n : test::around({CHUNK, DECODE_SLICE, STREAM_BLOCK / 2, STREAM_BLOCK}, {0, 1})) {
    const Outcome enc = run_murtav({"w", "t"}, std::string(n, a[0]));
    EXPECT_EQ(enc.out, n ? "`" + std::string(n, 'a') + "`" : "") << n;
    EXPECT_EQ(enc.status, 0);
    const Outcome dec = run_murtav({"t", "w"}, "`" + std::string(n, 'a'));
    EXPECT_EQ(dec.out, std::string(n, a[0])) << n;
    EXPECT_EQ(dec.status, 0);
    const Outcome run = run_murtav({"w", "t"}, test::from_utf8("мир", ENC_WIN) + std::string(n, ' '));
    EXPECT_EQ(run.out, "`mir`" + std::string(n, ' ')) << n;
  }
}

TEST(Faults, HeapExhaustedEndsTheRunWithFailure) {
  EXPECT_EXIT(
      {
        FdOutput err(STDERR_FILENO);
        allocate(SIZE_MAX, err);
      },
      // Once, as standard error is the output here; under the address
      // sanitizer its own warning of the failed allocation comes first.
      ::testing::ExitedWithCode(1), "^([^\n]*AddressSanitizer[^\n]*\n)?Error: chknullp: NULL pointer\n$");
}

// Standard error tells what went wrong where standard output went elsewhere:
// the message again, and one line of help. Standard output and the status
// are those of the message alone, and stay so with both on one file, where
// nothing is added.
TEST(Arguments, StandardErrorSaysWhatWasWrong) {
  const std::string in_unknown = "Error: Unknown input encoding\n", out_unknown = "Error: Unknown output encoding\n",
                    one = "Error: Insufficient number of arguments\n",
                    tra_tra = "Error: tra-to-tra conversion is not fully supported yet\n";
  const std::string koi = test::from_utf8("Ёж\n", ENC_KOI), win = test::from_utf8("Ёж\n", ENC_WIN);
  struct Case {
    std::vector<std::string> args;
    std::string out, err;
    int status;
  } cases[] = {
      {{"cp1251", "koi8-r"}, koi, "", 0},
      {{"koi8", "w"},
       in_unknown,
       in_unknown + "Note: 'koi8' names no input encoding; " + NAMES + "; did you mean koi8-r?\n",
       1},
      {{"winx", "k"},
       in_unknown,
       in_unknown + "Note: 'winx' names no input encoding; " + NAMES + "; did you mean win?\n",
       1},
      {{"W", "k"}, in_unknown, in_unknown + "Note: 'W' names no input encoding; " + NAMES + "; did you mean w?\n", 1},
      {{"w", "cp1252"},
       out_unknown,
       out_unknown + "Note: 'cp1252' names no output encoding; " + NAMES + "; did you mean cp1251?\n",
       1},
      {{"w", "Windows"},
       out_unknown,
       out_unknown + "Note: 'Windows' names no output encoding; " + NAMES + "; did you mean windows-1251?\n",
       1},
      {{"w", "tra99"},
       out_unknown,
       out_unknown + "Note: 'tra99' names no output encoding (the transliteration's versions are 10 to 15); " + NAMES +
           "; did you mean tra?\n",
       1},
      {{"dos866", "w"}, in_unknown, in_unknown + "Note: 'dos866' names no input encoding; " + NAMES + "\n", 1},
      {{"x", "y"}, in_unknown, in_unknown + "Note: 'x' names no input encoding; " + NAMES + "\n", 1},
      {{"w", "it's"}, out_unknown, out_unknown + "Note: 'it'\\''s' names no output encoding; " + NAMES + "\n", 1},
      {{"u", "w"}, "Error: Unicode is not supported yet\n", unicode_err("u"), 1},
      {{"w", "utf"}, "Error: Unicode is not supported yet\n", unicode_err("utf"), 1},
      {{"w", "UTF"},
       out_unknown,
       out_unknown + "Note: 'UTF' names no output encoding; " + NAMES + "; did you mean utf8?\n",
       1},
      {{"t10", "t15", "#"},
       tra_tra,
       tra_tra + "Note: 't10' and 't15' are two versions of the transliteration; convert through a code page: murtav "
                 "t10 w '#' | murtav w t15 '#'\n",
       1},
      {{"w"}, one, one + "Note: 'w' is one argument, and two encodings are needed; " + USAGE_HINT, 1},
      {{"-h"}, one, one + "Note: murtav takes no options; " + USAGE_HINT, 1},
      {{"--help"}, one, one + "Note: murtav takes no options; " + USAGE_HINT, 1},
      {{"--version"}, one, one + "Note: murtav 1.3 1999/07/15 takes no options; " + USAGE_HINT, 1},
      {{"w", "t16"},
       "`JOzh`\n",
       "Warning: 't16' asks for a version of the transliteration that there is not (10 to 15): version 15 is used\n",
       0},
      {{"t9", "t1"},
       "`jozh`\n",
       "Warning: 't9' asks for a version of the transliteration that there is not (10 to 15): version 15 is used\n"
       "Warning: 't1' asks for a version of the transliteration that there is not (10 to 15): version 15 is used\n",
       0},
  };
  const std::string joined = std::filesystem::temp_directory_path() / ("murtav-joined-" + std::to_string(getpid()));
  for (const Case& k : cases) {
    SCOPED_TRACE(k.args[0]);
    const std::string input = k.args[0] == "t9" ? "`jozh`\n" : win;
    SCOPED_TRACE(k.args.size() > 1 ? k.args[1] : "");
    const Outcome apart = run_murtav(k.args, input);
    EXPECT_EQ(apart.out, k.out);
    EXPECT_EQ(apart.err, k.err);
    EXPECT_EQ(apart.status, k.status);
    RunOptions o = stdout_to(joined.c_str());
    o.stderr_to_stdout = true;
    const Outcome together = run_murtav(k.args, input, o);
    std::ifstream f(joined, std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_EQ(file, k.out);
    EXPECT_EQ(together.status, k.status);
  }
  std::remove(joined.c_str());
}

// The output and the status stay as they are; a warning says once, at the end,
// what will not read back, and which toggle would.
TEST(ReadBack, WarnsOnceWhenTheOutputWillNotReadBack) {
  auto w = [](const char* utf8) { return test::from_utf8(utf8, ENC_WIN); };
  const std::string tail = " outside a toggle text, so the output will not read back; ";
  const std::string once = "Warning: the toggle character '`' was written 1 time" + tail;
  const std::string two_bytes =
      "Warning: only the first byte of the toggle text '##' switches the reader, so the output will not read back; "
      "give a toggle of one character\n";
  struct Case {
    std::vector<std::string> args;
    std::string in, out, err;
  } cases[] = {
      {{"w", "t"}, "a`b " + w("мир"), "a`b `mir`", once + "the input has no '^': try murtav w t '^'\n"},
      {{"w", "t"}, w("вс` ёж"), "`vs` jozh`", once + "the input has no '^': try murtav w t '^'\n"},
      {{"win", "t12"}, w("^ вс`"), "^ `vs``", once + "the input has no '{': try murtav win t12 '{'\n"},
      // Where every printable candidate is taken, a control character, as the shell writes it.
      {{"w", "t"}, w("^{}|~@#` мир"), "^{}|~@#` `mir`", once + "the input has no '\\x01': try murtav w t $'\\x01'\n"},
      {{"w", "t"},
       w("^{}|~@#`\x01\x02 мир"),
       "^{}|~@#`\x01\x02 `mir`",
       once + "the input has no '\\x04': try murtav w t $'\\x04'\n"},
      {{"w", "t"},
       w("^{}|~@#`\x01\x02\x04\x05\x06\x18\x19\x1F мир"),
       "^{}|~@#`\x01\x02\x04\x05\x06\x18\x19\x1F `mir`",
       once + "the input has each of ^ { } | ~ @ # ` \\x01 \\x02 \\x04 \\x05 \\x06 \\x18 \\x19 \\x1F: choose a toggle "
              "character it lacks\n"},
      {{"w", "t", "h"},
       w("Жук и ёж"),
       "hZHuk i jozhh",
       "Warning: the toggle character 'h' was written 1 time" + tail + "the input has no '^': try murtav w t '^'\n"},
      {{"w", "t", "h"},
       "shh " + w("ёж"),
       "shh hjozhh",
       "Warning: the toggle character 'h' was written 3 times" + tail + "the input has no '^': try murtav w t '^'\n"},
      {{"w", "t", "\xB9"},
       w("№5 мир"),
       "\xB9"
       "5 \xB9mir\xB9",
       "Warning: the toggle character '\\xB9' was written 1 time" + tail +
           "the input has no '^': try murtav w t '^'\n"},
      {{"w", "t", "##"}, w("мир"), "##mir##", two_bytes},
      {{"w", "t", "##"},
       w("# мир"),
       "# ##mir##",
       "Warning: the toggle character '#' was written 1 time" + tail + "the input has no '^': try murtav w t '^'\n" +
           two_bytes},
      {{"w", "t", "##"}, "no stretch", "no stretch", ""},
      // Only the input's own bytes tell which toggle it lacks, not those of the toggle texts.
      {{"w", "t", "`#"},
       w("^{}|~@` мир"),
       "^{}|~@` `#mir`#",
       once + "the input has no '#': try murtav w t '#'\n" +
           "Warning: only the first byte of the toggle text '`#' switches the reader, so the output will not read "
           "back; give a toggle of one character\n"},
      {{"w", "t", "{}"},
       w("^{ мир"),
       "^{ {}mir{}",
       "Warning: the toggle character '{' was written 1 time" + tail + "the input has no '}': try murtav w t '}'\n" +
           "Warning: only the first byte of the toggle text '{}' switches the reader, so the output will not read "
           "back; give a toggle of one character\n"},
      {{"w", "t", "~"},
       w("~^{} мир"),
       "~^{} ~mir~",
       "Warning: the toggle character '~' was written 1 time" + tail + "the input has no '|': try murtav w t '|'\n"},
      {{"w", "t", "q"},
       "q^ " + w("мир"),
       "q^ qmirq",
       "Warning: the toggle character 'q' was written 1 time" + tail + "the input has no '{': try murtav w t '{'\n"},
      {{"w", "t", " "}, "a`b " + w("мир"), "a`b mir", ""},
      {{"w", "t", ""}, "a`b " + w("мир"), "a`b mir", ""},
      {{"w", "t"}, w("мир, world"), "`mir`, world", ""},
      {{"w", "t"}, "", "", ""},
      {{"t", "w"}, "a`b``", "a" + w("б"), ""},
      {{"w", "k"}, "a`b", "a`b", ""},
  };
  for (const Case& k : cases) {
    const Outcome r = run_murtav(k.args, k.in);
    EXPECT_EQ(r.out, k.out) << k.args.size() << " " << k.in;
    EXPECT_EQ(r.err, k.err) << k.in;
    EXPECT_EQ(r.status, 0);
  }
}

// A page of text as the shell gives it: what cmd writes.
std::string output_of(const std::string& cmd) {
  std::string got;
  FILE* f = popen(cmd.c_str(), "r");
  if (!f) return got;
  char buf[65536];
  for (std::size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) got.append(buf, n);
  pclose(f);
  return got;
}

// The toggle that a warning's "try murtav w t ..." names, as the shell reads
// it: '^' or $'\x01'; 0 where it names none.
char suggested_in(const std::string& err) {
  const std::string try_ = "try murtav w t ";
  const std::size_t at = err.find(try_);
  if (at == std::string::npos) return 0;
  const std::string arg = err.substr(at + try_.size(), err.find('\n', at) - at - try_.size());
  if (arg.size() == 3 && arg[0] == '\'' && arg[2] == '\'') return arg[1];
  if (arg.size() == 7 && arg.compare(0, 4, "$'\\x") == 0 && arg[6] == '\'')
    return static_cast<char>(std::stoi(arg.substr(4, 2), nullptr, 16));
  return 0;
}

// The Russian manual pages together have every printable toggle the warning
// used to suggest: what it suggests now, given as the toggle, reads back, on
// each page and on all of them at once; a page without the grave accent has
// no stray toggle and no warning.
TEST(ReadBack, TheSuggestedToggleReadsBackOnTheRussianManualPages) {
  const std::filesystem::path dir = "/usr/share/man/ru";
  if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << "no Russian manual pages (manpages-ru)";
  std::vector<std::pair<std::string, std::string>> pages;
  std::string all;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
    if (!e.is_regular_file() || e.path().extension() != ".gz") continue;
    std::string page = output_of("zcat '" + e.path().string() + "' | iconv -c -f UTF-8 -t CP1251 2>/dev/null");
    ASSERT_FALSE(page.empty()) << e.path();
    all += page;
    pages.emplace_back(e.path().filename().string(), std::move(page));
  }
  if (pages.empty()) GTEST_SKIP() << "no Russian manual pages (manpages-ru)";
  pages.emplace_back("all pages", all);
  int warned = 0, controls = 0;
  for (const auto& [name, page] : pages) {
    const Outcome first = run_murtav({"w", "t"}, page);
    ASSERT_EQ(first.status, 0) << name;
    if (page.find('`') == std::string::npos) {
      EXPECT_EQ(first.err, "") << name;
      continue;
    }
    ++warned;
    const char t = suggested_in(first.err);
    ASSERT_NE(t, 0) << name << ": " << first.err;
    ASSERT_EQ(page.find(t), std::string::npos) << name;
    controls += static_cast<unsigned char>(t) < 0x20;
    const std::string toggle(1, t);
    const Outcome there = run_murtav({"w", "t", toggle}, page);
    EXPECT_EQ(there.err, "") << name;
    const Outcome back = run_murtav({"t", "w", toggle}, there.out);
    EXPECT_TRUE(test::same_bytes(back.out, page)) << name;
    EXPECT_EQ(back.status, 0) << name;
  }
  // As the pages are: some have the grave accent, and together they have every printable candidate.
  EXPECT_GT(warned, 1);
  EXPECT_GT(controls, 0);
}

// The program converts each block where it read it: every recoding, the
// same page both sides, and transliteration both ways, around the sizes of its
// reads (twice as large for a recoding), from a file (whole reads) and from a
// pipe fed in pieces of any size (short reads), against the reference.
TEST(Pipes, EveryBlockReadIsConvertedWhereItLies) {
  std::mt19937 rng(17);
  const std::string text = test::russian_texts().front();
  std::vector<std::string> pages;
  for (const int e : test::PAGES) pages.push_back(test::name_of(e));
  std::vector<std::vector<std::string>> ways;
  for (const std::string& a : pages)
    for (const std::string& b : pages) ways.push_back({a, b});
  for (const std::string& a : pages) {
    ways.push_back({a, "t"});
    ways.push_back({"t", a});
  }
  const std::string fifo = std::filesystem::temp_directory_path() / ("murtav-fifo-" + std::to_string(getpid()));
  for (std::size_t n : test::around({STREAM_BLOCK, RECODE_BLOCK})) {
    std::string win;
    while (win.size() < n) {
      win += text;
      for (int i = 0; i < 200; ++i) win += static_cast<char>(rng());
    }
    for (const auto& args : ways) {
      const Settings s = test::settings_of(args);
      std::string in = s.encinp == ENC_TRA ? test::convert(test::settings(ENC_WIN, ENC_TRA), win)
                                           : test::convert(test::settings(ENC_WIN, s.encinp), win);
      in.resize(n);
      const std::string want = test::convert(s, in, true);
      const Outcome whole = run_murtav(args, in);
      EXPECT_TRUE(test::same_bytes(whole.out, want)) << args[0] << " " << args[1] << ", " << n << " bytes";
      EXPECT_EQ(whole.status, 0);
      ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
      std::thread feed([&] {
        const int fd = open(fifo.c_str(), O_WRONLY);
        for (std::size_t at = 0; fd >= 0 && at < in.size();) {
          const std::size_t k = std::min<std::size_t>(in.size() - at, 1 + rng() % (rng() % 2 ? 70000 : 3000));
          const ssize_t w = write(fd, in.data() + at, k);
          if (w <= 0) break;
          at += static_cast<std::size_t>(w);
        }
        if (fd >= 0) close(fd);
      });
      const Outcome piped = run_murtav(args, "", stdin_from(fifo.c_str()));
      feed.join();
      unlink(fifo.c_str());
      EXPECT_TRUE(test::same_bytes(piped.out, want)) << args[0] << " " << args[1] << ", " << n << " bytes, piped";
      EXPECT_EQ(piped.status, 0);
    }
  }
}

}  // namespace
}  // namespace murtav
