// The reference engines as a filter, with the program's arguments:
// InpEncoding OutEncoding [LanguageToggle]. What it writes is what the program
// must write for the same input, so that a check of the program as a process
// (under an emulated processor, say) needs no second run of the program.
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "reference/reference.hpp"
#include "util/convert.hpp"

namespace {

using namespace murtav;

class FdSource final : public reference::Source {
 public:
  explicit FdSource(int fd) : fd_(fd) {}
  std::size_t read(std::uint8_t* buf, std::size_t cap) override {
    for (;;) {
      const ssize_t n = ::read(fd_, buf, cap);
      if (n >= 0) return static_cast<std::size_t>(n);
      if (errno != EINTR) {
        error = errno;
        return 0;
      }
    }
  }
  int error = 0;

 private:
  int fd_;
};

class FdWriter final : public Writer {
 public:
  explicit FdWriter(int fd) : fd_(fd) {}
  void write(const char* p, std::size_t n) override {
    while (n > 0 && !error) {
      const ssize_t k = ::write(fd_, p, n);
      if (k < 0) {
        if (errno != EINTR) error = errno;
        continue;
      }
      p += k;
      n -= static_cast<std::size_t>(k);
    }
  }
  int error = 0;

 private:
  int fd_;
};

bool known(int enc) { return enc >= reference::ENC_TRA && enc < reference::ENC_UNI; }

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() < 2 || args.size() > 3) {
    std::fprintf(stderr, "usage: %s InpEncoding OutEncoding [LanguageToggle]\n", argv[0]);
    return 2;
  }
  const Settings s = test::settings_of(args);
  // The argument errors are the program's to report; this tool only converts.
  if (!known(s.encinp) || !known(s.encout) || (s.encinp == 0 && s.encout == 0 && s.verinp != s.verout)) {
    std::fprintf(stderr, "%s: no conversion for %s %s\n", argv[0], args[0].c_str(), args[1].c_str());
    return 2;
  }
  FdSource src(STDIN_FILENO);
  FdWriter out(STDOUT_FILENO);
  reference::Io io(src, out);
  std::vector<std::uint8_t> bufi(reference::LBUFI_MAX), bufo(reference::LBUFO_MAX);
  reference::Conv cv{s, {}, io};
  cv.ch.bufi = bufi.data();
  cv.ch.bufo = bufo.data();
  Losses lost;
  reference::dispatch(cv, lost);
  io.out.flush();
  if (src.error) std::fprintf(stderr, "%s: standard input: %s\n", argv[0], std::strerror(src.error));
  if (out.error) std::fprintf(stderr, "%s: standard output: %s\n", argv[0], std::strerror(out.error));
  // A page that lacked characters, or ill-formed UTF-8, ends with the
  // program's status; its message is the program's to word.
  return src.error || out.error || !lost.ok() ? 1 : 0;
}
