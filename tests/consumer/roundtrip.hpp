#pragma once
// The consumer's own shared library, which has murtav inside.
#include <string>

// The transliteration of a CP1251 text, and whether reading it back gives the text.
std::string transliterate(const std::string& cp1251, bool& comes_back);
