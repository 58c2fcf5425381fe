#pragma once
// The four conversions. Each reads cv.io to the end of input and writes cv.io;
// the transliteration engines need cv.ch.bufi and cv.ch.bufo in place.
#include "conv/chunk.hpp"

namespace murtav {

void cyrtocyr(Conv& cv);  // code page to code page
void tratotra(Conv& cv);  // transliteration to itself, same version
void tratocyr(Conv& cv);  // transliteration to code page
void cyrtotra(Conv& cv);  // code page to transliteration

// The one engine for the pair of encodings in cv.set; both must be 0..5.
void dispatch(Conv& cv);

}  // namespace murtav
