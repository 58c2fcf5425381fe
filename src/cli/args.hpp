#pragma once
// The command line's encoding arguments: the names, their abbreviations and
// the version suffixes of the transliteration.
#include <array>
#include <cstddef>
#include <optional>

#include "murtav/murtav.hpp"

namespace murtav {

// In the order of the usage text; the library knows all but the last, which
// the program names only to refuse. UTF-8, which the usage text does not
// show, is named apart (names_utf8).
inline constexpr std::array<const char*, 7> encoding_names = {"tra", "win", "dos", "koi", "iso", "mac", "uni"};

// What one encoding argument names.
struct EncodingArgument {
  enum Kind { unknown, known, unicode };
  Kind kind = unknown;
  Encoding encoding = Encoding::tra;  // when known
  // 10 to 15, written straight after "t", "tr" or "tra" with nothing after it.
  std::optional<int> version_suffix;
};

// The bytes of s before the first delim, or before its end.
std::size_t length_before(const char* s, char delim);
// Whether arg, up to delim, abbreviates name: it begins with the name's first
// byte and is no longer than the name. The later bytes need not agree, so
// "wz" stands for "win" and "winx" for nothing.
bool abbreviates(const char* arg, const char* name, char delim);
// Whether arg, up to delim, is "utf8" or "utf-8", in any case.
bool names_utf8(const char* arg, char delim);

// The charset names that iconv and the IANA registry give the encodings, taken
// whole and in any case; "utf8" and "utf-8" among them.
struct CharsetName {
  const char* name;
  Encoding encoding;
};
inline constexpr CharsetName charset_names[] = {
    {"cp1251", Encoding::win},         {"windows-1251", Encoding::win}, {"cp866", Encoding::dos},
    {"ibm866", Encoding::dos},         {"866", Encoding::dos},          {"koi8-r", Encoding::koi},
    {"iso-8859-5", Encoding::iso},     {"iso8859-5", Encoding::iso},    {"maccyrillic", Encoding::mac},
    {"x-mac-cyrillic", Encoding::mac}, {"mac-cyrillic", Encoding::mac}, {"utf8", Encoding::utf8},
    {"utf-8", Encoding::utf8},
};
// The charset name that arg, up to delim, is in some case, or null.
const CharsetName* charset_named(const char* arg, char delim);
// A ':' ends the name; what follows it is taken and ignored.
EncodingArgument parse_encoding(const char* arg);

// What a user who typed arg, which names nothing, probably meant: a name the
// program takes, or an empty text when none is near enough to guess. Without
// the heap, as every argument error is reported.
struct Guess {
  char text[24] = {};
};
Guess likely_name(const char* arg);
// Whether arg names the transliteration with something after "t", "tr" or
// "tra" that reads as a version, though none of 10 to 15 ("t9", "t16").
bool asks_missing_version(const char* arg);

}  // namespace murtav
