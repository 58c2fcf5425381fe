#pragma once
#include <string>
#include <vector>

namespace murtav::test {

// UTF-8 text in one of the code pages 1..5, characters it lacks dropped.
std::string from_utf8(const std::string& utf8, int enc);
std::string to_utf8(const std::string& bytes, int enc);

// Real Russian texts in CP1251: the sample in tests/data and, where the package
// is installed, the Russian fortunes. Their few grave accents, the default
// toggle character, are replaced unless asked for.
std::vector<std::string> russian_texts(bool keep_grave_accents = false);

// The 66 letters in UTF-8, canonical order.
inline const std::string ALPHABET_UTF8 = "абвгдеёжзийклмнопрстуфхцчшщъыьэюяАБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ";

}  // namespace murtav::test
