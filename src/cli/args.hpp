#pragma once
// The command line: encoding names, their abbreviations and version suffixes.
#include <array>

namespace murtav {

inline constexpr std::array<const char*, 7> encnames = {"tra", "win", "dos", "koi", "iso", "mac", "uni"};

int lenupto(const char* s, char delim);
int abbrcmp(const char* arg, const char* name, char delim);
int nonblank(const char* s);
// Encoding number 0..6 or -1; verarg gets the version suffix 10..15, or -1.
int getenc(const char* arg, int& verarg);

}  // namespace murtav
