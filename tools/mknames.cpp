// Writes a document again with its lists of encoding names made from the
// library's own (murtav::encodings), so that the documents follow the code:
// the bash completion's words, the manual page's list and the README's table.
// Each list stands between a line that holds "names: begin" and one that
// holds "names: end"; the kind of list is the file's (by its name).
// Usage: mknames FILE > NEWFILE
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "murtav/murtav.hpp"

namespace {

using namespace murtav;

// The names of each encoding a user types, the short ones first.
std::vector<std::string> typed(const EncodingNames& e) {
  std::vector<std::string> n;
  if (e.short_name) n = {std::string(1, e.short_name[0]), e.short_name};
  for (const std::string_view c : e.charset_names) n.emplace_back(c);
  return n;
}

std::string version_names() {
  std::string s;
  for (int v = first_version; v <= last_version; ++v) s += " t" + std::to_string(v);
  return s;
}

std::string completion() {
  std::string words;
  for (const EncodingNames& e : encodings()) {
    if (e.kind != Named::known) continue;
    for (const std::string& n : typed(e)) words += (words.empty() ? "" : " ") + n;
    if (e.encoding == Encoding::tra) words += version_names();
  }
  return "    local names='" + words + "'\n";
}

// Roff: a hyphen as a minus sign would not be typed.
std::string roff(std::string_view s) {
  std::string r;
  for (const char c : s) r += c == '-' ? std::string("\\-") : std::string(1, c);
  return r;
}

std::string man() {
  std::string page;
  for (const EncodingNames& e : encodings()) {
    if (e.kind != Named::known) continue;
    const std::vector<std::string> n = typed(e);
    page += ".TP\n.B";
    if (n.size() > 1) page += "R";
    for (std::size_t k = 0; k < n.size(); ++k) page += (k ? " \", \" " : " ") + roff(n[k]);
    page += "\n";
    page += e.encoding == Encoding::tra ? std::string("the transliteration, which writes Russian with ASCII letters")
                                        : roff(e.description);
    page += "\n";
  }
  return page;
}

std::string readme() {
  std::string table = "| name | encoding |\n|---|---|\n";
  for (const EncodingNames& e : encodings()) {
    std::string names;
    for (const std::string& n : typed(e)) names += (names.empty() ? "`" : ", `") + n + "`";
    std::string what = e.description;
    if (e.encoding == Encoding::tra && e.kind == Named::known)
      what = "the transliteration, version " + std::to_string(Options{}.version) + "; `t" +
             std::to_string(first_version) + "` … `t" + std::to_string(last_version) +
             "` (also `tr12`, `tra13`) choose a version";
    if (e.kind == Named::unicode) what = "Unicode: named, and refused (`utf` is `uni`)";
    table += "| " + names + " | " + what + " |\n";
  }
  return table;
}

bool ends_with(std::string_view s, std::string_view end) {
  return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: mknames FILE > NEWFILE\n");
    return 2;
  }
  const std::string file = argv[1];
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "mknames: cannot read %s\n", argv[1]);
    return 2;
  }
  const std::string list = ends_with(file, ".bash") ? completion()
                           : ends_with(file, ".1")  ? man()
                           : ends_with(file, ".md") ? readme()
                                                    : std::string();
  if (list.empty()) {
    std::fprintf(stderr, "mknames: no list of names for %s\n", argv[1]);
    return 2;
  }
  bool inside = false, found = false;
  for (std::string line; std::getline(in, line);) {
    if (inside && line.find("names: end") == std::string::npos) continue;
    std::cout << line << '\n';
    if (line.find("names: begin") != std::string::npos) {
      std::cout << list;
      inside = found = true;
    } else if (inside) {
      inside = false;
    }
  }
  if (!found || inside) {
    std::fprintf(stderr, "mknames: %s has no whole list between names: begin and names: end\n", argv[1]);
    return 2;
  }
  return 0;
}
