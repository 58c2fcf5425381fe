#pragma once
#include <string>

namespace murtav {

// What one conversion is asked to do: encoding numbers, scheme versions and the
// LanguageToggle text, whose first byte (NUL for the empty text) is the toggle character.
struct Settings {
  int encinp = -1;
  int encout = -1;
  int verinp = 15;
  int verout = 15;
  std::string toggle = "`";

  unsigned char togglech() const { return toggle.empty() ? 0 : static_cast<unsigned char>(toggle[0]); }
};

}  // namespace murtav
