#pragma once
// Reference engines: the oracle that the tests, fuzzers and benchmarks compare the product with.
// They run one byte at a time, exactly as their algorithms are written down.
#include "reference/chunk.hpp"

namespace murtav::reference {

void cyrtocyr(Conv& cv);  // code page to code page
void tratotra(Conv& cv);  // transliteration to itself, same version
void tratocyr(Conv& cv);  // transliteration to code page
void cyrtotra(Conv& cv);  // code page to transliteration

// The one engine for the pair of encodings in cv.set; both must be 0..5.
void dispatch(Conv& cv);

}  // namespace murtav::reference
