#pragma once
// Reference engines: the oracle that the tests, fuzzers and benchmarks compare the product with.
// They run one byte at a time, exactly as their algorithms are written down.
#include "reference/chunk.hpp"

namespace murtav::reference {

void cyrtocyr(Conv& cv);  // code page to code page
void tratotra(Conv& cv);  // transliteration to itself, same version
void tratocyr(Conv& cv);  // transliteration to code page
void cyrtotra(Conv& cv);  // code page to transliteration

void pagetoutf8(Conv& cv);                // code page to UTF-8
void utf8topage(Conv& cv, Losses& lost);  // UTF-8 to code page; lost: what became '?'
void utf8totra(Conv& cv);                 // UTF-8 to transliteration
void tratoutf8(Conv& cv);                 // transliteration to UTF-8

// The one engine for the pair of encodings in cv.set; each is 0..5 or
// ENC_UTF8. lost is what a job from UTF-8 into a code page could not write,
// and empty for every other job.
void dispatch(Conv& cv, Losses& lost);
void dispatch(Conv& cv);

}  // namespace murtav::reference
