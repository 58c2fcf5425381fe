#pragma once
// The command line: encoding names, their abbreviations and version suffixes,
// and the heap helpers of the front end.
#include <array>
#include <cstddef>

#include "conv/stream.hpp"

namespace murtav {

inline constexpr std::array<const char*, 7> encnames = {"tra", "win", "dos", "koi", "iso", "mac", "uni"};

int lenupto(const char* s, char delim);
int abbrcmp(const char* arg, const char* name, char delim);
int nonblank(const char* s);
// Encoding number 0..6 or -1; verarg gets the version suffix 10..15, or -1.
int getenc(const char* arg, int& verarg);

// A fresh block of n bytes; never null (chknullp ends the process instead).
void* getmem(std::size_t n, OutStream& fout);
void freemem(void* p);
// A heap copy of s, from getmem.
char* dupstr(const char* s, OutStream& fout);
void chknullp(const void* p, OutStream& fout);

}  // namespace murtav
