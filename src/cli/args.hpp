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
// A ':' ends the name; what follows it is taken and ignored.
EncodingArgument parse_encoding(const char* arg);

}  // namespace murtav
