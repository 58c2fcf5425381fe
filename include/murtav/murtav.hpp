#pragma once
// murtav as a library: recoding between the Russian 8-bit code pages, UTF-8
// and the reversible ASCII transliteration, in both directions, one piece of
// input at a time. Each Converter is independent; any number may be alive at once.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace murtav {

// Every value from tra to utf8 is an encoding; the values stay as they are
// when encodings are added, after the last.
enum class Encoding : int {
  tra = 0,    // the transliteration
  win = 1,    // MS-Windows CP1251
  dos = 2,    // MS-DOS CP866
  koi = 3,    // KOI8-R
  iso = 4,    // ISO-8859-5
  mac = 5,    // MacCyrillic
  koi8u = 6,  // KOI8-U: KOI8-R with the Ukrainian letters
  utf8 = 7,   // UTF-8
};

// What an encoding name of the command line stands for. A three-letter name
// ("win") may be shortened, down to its first letter, but not lengthened: "w"
// and "wz" are "win", "winx" is nothing, and case matters. After "t", "tr" or
// "tra" a version may follow, 10 to 15, as all the rest ("t12"). Charset names
// ("cp1251", "UTF-8") are taken whole and in any case. Anything from a ':' on
// is ignored. The names of Unicode ("u", "uni") are known, and refused: UTF-8
// goes by its own.
struct Named {
  enum Kind { unknown, known, unicode };
  Kind kind = unknown;
  Encoding encoding = Encoding::tra;  // for an encoding
  int version = 0;                    // the version a name chose, or 0
};
Named parse(std::string_view name);

// The names of each encoding, and of Unicode: what parse takes and what a
// program shows of it.
struct EncodingNames {
  Named::Kind kind;   // known, or unicode
  Encoding encoding;  // for an encoding
  const char* name;   // in messages: "CP1251", "KOI8-U", "UTF-8"
  const char* description;
  const char* short_name;                           // the three letters, or null for none
  std::span<const std::string_view> charset_names;  // each taken whole; may be none
};
// The encodings in the order of their values, then Unicode.
std::span<const EncodingNames> encodings();
// Throws std::invalid_argument for a value that is not an enumerator.
const char* name(Encoding e);

// The toggle text that writes no markers, as a LanguageToggle of blanks does on
// the command line: a toggle text of blanks only means the same.
inline constexpr const char* no_toggle = "";

// The versions of the transliteration.
inline constexpr int first_version = 10;
inline constexpr int last_version = 15;

struct Options {
  int version = last_version;  // of the transliteration, first_version to last_version
  // Written around each Cyrillic stretch; its first byte is what the reader
  // switches on. With no_toggle (or blanks) the encoder writes no markers and
  // the reader switches on the NUL byte.
  std::string toggle = "`";
};

// Where a Converter puts its output, for callers that write it on at once. A
// writer takes all the bytes of a call, or throws having taken none of them.
// It is never called with no bytes: a call with nothing to hand on, one of an
// empty piece with nothing kept from before say, makes no call.
class Writer {
 public:
  virtual ~Writer() = default;
  virtual void write(const char* p, std::size_t n) = 0;
};

// Toggle characters to suggest, in order of preference: punctuation that no
// transliteration writes, the rarest in Russian prose and manual pages first;
// then, for text that has all of those (manual pages often do), control
// characters that text does not use. Backspace, SUB and ESC are left out, as
// overstruck manual pages, DOS files and terminal colours have them.
inline constexpr char suggested_toggles[] = "^{}|~@#`\x01\x02\x04\x05\x06\x18\x19\x1F";

// Whether the transliteration just finished will read back as it was written.
// Only a conversion to the transliteration with a toggle text finds anything.
struct ReadBack {
  // Times the toggle character (the first byte of the toggle text) was written
  // other than as part of a toggle text: copied from the input, or written by
  // the transliteration when the toggle is a letter. Each switches the reader.
  std::size_t stray_toggles = 0;
  // The toggle text has more than one byte and a stretch was written: the
  // reader switches on each of its first bytes only.
  bool long_toggle = false;
  // The first of suggested_toggles that the input lacks, other than the toggle
  // character itself, or 0 when it has them all.
  char free_toggle = 0;

  bool ok() const { return stray_toggles == 0 && !long_toggle; }
};

// What a conversion from UTF-8 into a code page could not write: each such
// character, and each ill-formed sequence, is written as one '?'. Every other
// conversion loses nothing and leaves this empty.
struct Losses {
  // Characters that the code page lacks.
  std::size_t lacked = 0;
  // Maximal ill-formed subsequences of the input, as Unicode counts them: an
  // overlong form, a surrogate, a code point past U+10FFFF, a sequence cut
  // short (also by the end of the input), a stray continuation byte. A byte
  // that begins no sequence, or that a sequence cannot go on with, is one;
  // the valid beginning of a sequence with all it has before that is one.
  std::size_t ill_formed = 0;

  // The first character lacked, where its first byte is in the input (from
  // 0), and its line (from 1: the LF bytes before it, plus one).
  char32_t first_lacked = 0;
  std::uint64_t first_lacked_offset = 0;
  std::uint64_t first_lacked_line = 0;
  // The bytes of the first ill-formed sequence (1 to 3), where, and its line.
  std::string first_ill_formed;
  std::uint64_t first_ill_formed_offset = 0;
  std::uint64_t first_ill_formed_line = 0;

  bool ok() const { return lacked == 0 && ill_formed == 0; }
};

namespace detail {
struct ConverterAccess;
}

class Converter {
 public:
  // Throws std::invalid_argument for a value that is not one of the
  // enumerators, or a version outside 10 to 15. A converter that was moved
  // from throws std::logic_error from every call but assignment and destruction.
  Converter(Encoding from, Encoding to, Options options = {});
  ~Converter();
  Converter(Converter&&) noexcept;
  Converter& operator=(Converter&&) noexcept;

  // Converts the next piece of input and appends to out what is settled; a
  // letter or a run of other bytes whose rewrite depends on what follows waits.
  void convert(std::string_view in, std::string& out);
  void convert(std::span<const unsigned char> in, std::string& out);
  // The end of the input: appends what was held back. The converter can then
  // take a new input from its start.
  void finish(std::string& out);

  // The same, handing the output to a writer before they return. Each call
  // first hands its writer what earlier writers did not take. When the writer
  // throws, at that point or later, the piece is still converted whole and
  // what the writer did not take is kept, in order, for the next call; the
  // exception then leaves the call. So no byte is written twice or lost. (The
  // string overloads' writer throws std::bad_alloc when the string cannot grow.)
  //
  // Should memory run out for the converter itself, keeping that output or
  // for its own work, the rest of the piece is lost: the call throws
  // std::runtime_error, with the std::bad_alloc nested in it, and every later
  // convert, convert_overwriting and finish throws the same error, so that
  // none seems to succeed with part of the output gone. The input must then
  // be converted again by a new converter.
  void convert(std::string_view in, Writer& out);
  void convert(std::span<const unsigned char> in, Writer& out);
  // The same, free to overwrite in, which holds anything on return: a
  // recoding between code pages then writes where it reads, which is faster.
  // The writer may be handed bytes within in.
  void convert_overwriting(std::span<unsigned char> in, Writer& out);
  void finish(Writer& out);

  // The most bytes that converting a piece of n bytes (n = 0: finish) can
  // append, with whatever the converter holds from earlier pieces.
  std::size_t max_output(std::size_t n) const;

  // The size of the pieces worth reading and converting at once: 256 KiB for a
  // recoding between code pages, which can work in place and so reads more
  // without more bytes in the caches; 128 KiB for the transliterations, which
  // write into a buffer of that size. Any size converts the same.
  std::size_t piece_size() const;

  // What the last finish found about the input it ended; a finish tried again
  // after its writer threw, with no piece between, keeps it. Nothing is written
  // anywhere about it: telling the user is the caller's choice.
  const ReadBack& read_back() const;
  // What the last finish found that could not be written, as read_back.
  const Losses& losses() const;
  // Whether the input the last finish ended, read as a code page, was
  // well-formed UTF-8 throughout and held Russian letters in UTF-8: text
  // that was most likely meant to be read as Encoding::utf8. Always false
  // when the input is not read as a code page, or is copied as it is.
  bool input_looks_like_utf8() const;

 private:
  friend struct detail::ConverterAccess;
  struct State;
  explicit Converter(std::unique_ptr<State> state);
  State& state() const;
  std::unique_ptr<State> state_;
};

// Where the input of convert_overwriting is best placed: input_offset bytes
// past a multiple of input_alignment. The converter's own output buffer starts
// a page, and a loop that loads at the same place modulo 4 KiB as it stores
// runs at less than half speed, since the processor takes each load for a
// reload of a store just made; half a page away, the loads stay clear.
inline constexpr std::size_t input_alignment = 4096;
inline constexpr std::size_t input_offset = input_alignment / 2;

// A whole text at once.
std::string convert(Encoding from, Encoding to, std::string_view text, Options options = {});

}  // namespace murtav
