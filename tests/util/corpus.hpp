#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace murtav::test {

// UTF-8 text in one of the code pages 1..5, characters it lacks dropped.
std::string from_utf8(const std::string& utf8, int enc);
std::string to_utf8(const std::string& bytes, int enc);

// The Unicode code point that the system iconv reads for each byte value of
// code page enc, -1 for a byte it reads as none; nothing where iconv lacks the page.
std::optional<std::array<std::int32_t, 256>> system_chars(int enc);
// The name the system iconv knows code page enc (1..5) by.
const char* iconv_name(int enc);

// Real Russian texts in CP1251: the sample in tests/data and, where the package
// is installed, the Russian fortunes. Their few grave accents, the default
// toggle character, are replaced unless asked for.
std::vector<std::string> russian_texts(bool keep_grave_accents = false);

// The 66 letters in UTF-8, canonical order.
inline const std::string ALPHABET_UTF8 = "абвгдеёжзийклмнопрстуфхцчшщъыьэюяАБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ";

}  // namespace murtav::test
