#include "cli/args.hpp"

#include <cstdlib>
#include <cstring>

namespace murtav {

namespace {
constexpr const char* TRA = "tra";
constexpr std::array<const char*, 6> versions = {"10", "11", "12", "13", "14", "15"};
}  // namespace

int lenupto(const char* s, char delim) {
  int n = 0;
  while (s[n] != '\0' && s[n] != delim) ++n;
  return n;
}

int abbrcmp(const char* arg, const char* name, char delim) {
  const int la = lenupto(arg, delim);
  const int ln = lenupto(name, delim);
  const int m = la < ln ? la : ln;
  int k = 0;
  while (k < m && arg[k] == name[k]) ++k;
  return k > 0 && la > ln ? -k : k;
}

int nonblank(const char* s) {
  if (!s) return 0;
  int n = 0;
  for (; *s; ++s)
    if (*s != ' ') ++n;
  return n;
}

int getenc(const char* arg, int& verarg) {
  verarg = -1;
  const char delim = std::strchr(arg, ':') ? ':' : '\0';
  int n = 0;
  for (int k = 3; k >= 1; --k)
    if (std::strncmp(arg, TRA, static_cast<std::size_t>(k)) == 0) {
      n = k;
      break;
    }
  const char* text = arg;
  if (n > 0)
    for (const char* v : versions)
      if (std::strcmp(arg + n, v) == 0) {
        verarg = std::atoi(v);
        text = TRA;
        break;
      }
  for (int j = 0; j < static_cast<int>(encnames.size()); ++j)
    if (abbrcmp(text, encnames[j], delim) > 0) return j;
  return -1;
}

}  // namespace murtav
