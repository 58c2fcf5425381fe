#pragma once
// Shared by the fuzz targets: each checks properties of one engine and aborts
// with a message when one fails, so libFuzzer keeps the input.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "util/convert.hpp"

#define FUZZ_CHECK(cond)                                                               \
  do {                                                                                 \
    if (!(cond)) {                                                                     \
      std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #cond); \
      std::abort();                                                                    \
    }                                                                                  \
  } while (0)
