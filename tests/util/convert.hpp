#pragma once
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "murtav/murtav.hpp"
#include "reference/chunk.hpp"
#include "simd/tier.hpp"

namespace murtav {
// The encoding numbers and settings of the reference, which the tests describe their cases in.
using reference::ENC_DOS;
using reference::ENC_ISO;
using reference::ENC_KOI;
using reference::ENC_KOIU;
using reference::ENC_MAC;
using reference::ENC_TRA;
using reference::ENC_UNI;
using reference::ENC_UTF8;
using reference::ENC_WIN;
using reference::Settings;
}  // namespace murtav

namespace murtav::test {

// The encoding numbers of the code pages, in order; the page of a number,
// to go through them all in turn.
inline constexpr const auto& PAGES = PAGE_ROWS;
constexpr int page(std::size_t i) { return PAGES[i % std::size(PAGES)]; }

using simd::Tier;

// A writer that appends to a string, for the calls that take a Writer.
struct Appender final : Writer {
  explicit Appender(std::string& s) : s(s) {}
  void write(const char* p, std::size_t n) override { s.append(p, n); }
  std::string& s;
};

// Converts input in-process for s through the library's converter on a tier,
// as the program does. It reads a toggle of blanks as none, as the program
// does. readsize: the most a single read delivers, to put block edges anywhere.
std::string convert(const Settings& s, const std::string& input, Tier tier, std::size_t readsize = SIZE_MAX);

// The same on the best tier, as a caller of the library gets it, or through
// the reference engines, which also read a toggle of blanks as none.
std::string convert(const Settings& s, const std::string& input, bool reference = false,
                    std::size_t readsize = SIZE_MAX);

// The reference engines' conversion, with what one from UTF-8 into a code page could not write.
std::string reference_convert(const Settings& s, const std::string& input, Losses& lost,
                              std::size_t readsize = SIZE_MAX);

Settings settings(int from, int to, int version = 15, std::string toggle = "`");

// A converter for s on a tier; without one, on the best tier.
Converter converter(const Settings& s, Tier tier);
Converter converter(const Settings& s);

// The settings that the command line InpEncoding OutEncoding [LanguageToggle]
// asks for, the toggle text as given.
Settings settings_of(const std::vector<std::string>& args);

// A name of the encoding that the command line takes.
std::string name_of(int enc);

// Bytes written in hexadecimal ("C9 EE E4") to a byte string, and back.
std::string hex(const std::string& bytes);
std::string unhex(const std::string& text);

}  // namespace murtav::test
