#include "cli/convmain.hpp"

#include <cstring>
#include <memory>
#include <string>

#include "cli/args.hpp"
#include "cli/heap.hpp"
#include "cli/usage.hpp"
#include "conv/settings.hpp"
#include "conv/watch.hpp"
#include "murtav/murtav.hpp"

namespace murtav {

namespace {

constexpr const char* DEFAULT_TOGGLE = "`";

const char* judge(int argc, const Settings& s) {
  if (argc < 3) return "Error: Insufficient number of arguments\n";
  if (s.encinp < 0) return "Error: Unknown input encoding\n";
  if (s.encout < 0) return "Error: Unknown output encoding\n";
  if (s.encinp == 6 || s.encout == 6) return "Error: Unicode is not supported yet\n";
  if (s.encinp == 0 && s.encout == 0 && s.verinp != s.verout)
    return "Error: tra-to-tra conversion is not fully supported yet\n";
  return nullptr;
}

class StreamWriter final : public Writer {
 public:
  explicit StreamWriter(OutStream& out) : out(out) {}
  void write(const char* p, std::size_t n) override { out.write_through(reinterpret_cast<const std::uint8_t*>(p), n); }

 private:
  OutStream& out;
};

// A byte as the user would type it: printable ASCII as itself, the rest in hexadecimal.
std::string shown(unsigned char c) {
  if (c >= 0x20 && c < 0x7F) return std::string(1, static_cast<char>(c));
  static const char* digits = "0123456789ABCDEF";
  return std::string("\\x") + digits[c >> 4] + digits[c & 15];
}

// The warnings about a transliteration that will not read back, one line each.
std::string read_back_warnings(const ReadBack& rb, const std::string& toggle, const char* inp, const char* out) {
  std::string w;
  if (rb.stray_toggles > 0) {
    const unsigned char t = static_cast<unsigned char>(toggle[0]);
    w += "Warning: the toggle character '" + shown(t) + "' was written " + std::to_string(rb.stray_toggles) +
         (rb.stray_toggles == 1 ? " time" : " times") + " outside a toggle text, so the output will not read back; ";
    if (rb.free_toggle) {
      w += std::string("the input has no '") + rb.free_toggle + "': try " + PROGNAME + " " + inp + " " + out + " '" +
           rb.free_toggle + "'\n";
    } else {
      w += "the input has each of";
      for (const char* c = toggle_candidates; *c; ++c) w += std::string(" ") + *c;
      w += ": choose a toggle character it lacks\n";
    }
  }
  if (rb.long_toggle) {
    std::string text;
    for (unsigned char c : toggle) text += shown(c);
    w += "Warning: only the first byte of the toggle text '" + text +
         "' switches the reader, so the output will not read back; give a toggle of one character\n";
  }
  return w;
}

std::string reason(const char* what, int err) {
  return std::string("Error: ") + what + ": " + std::strerror(err) + "\n";
}

}  // namespace

int convmain(int argc, const char* const* argv, Io& io) {
  const OutOfMemoryExit oom(io.out);
  Settings s;
  int status = 0;
  std::string warnings;
  int verarg;
  if (argc > 1) {
    s.encinp = getenc(argv[1], verarg);
    if (s.encinp == 0 && verarg >= 0) s.verinp = verarg;
  }
  if (argc > 2) {
    s.encout = getenc(argv[2], verarg);
    if (s.encout == 0 && verarg >= 0) s.verout = verarg;
  }
  // Blanks alone mean no toggle at all; anything else is taken byte for byte.
  char* const toggle = dupstr(argc > 3 ? (nonblank(argv[3]) > 0 ? argv[3] : "") : DEFAULT_TOGGLE, io.out);
  s.toggle = std::string(toggle);

  if (argc <= 1) {
    usage(io.out, toggle);
  } else if (const char* msg = judge(argc, s)) {
    io.out.write(msg);
    status = 1;
  } else {
    Options o;
    o.version = s.encinp == 0 ? s.verinp : s.verout;
    o.toggle = s.toggle;
    Converter conv(static_cast<Encoding>(s.encinp), static_cast<Encoding>(s.encout), std::move(o));
    // The converter buffers its own output; it goes on to the stream unbuffered.
    io.out.flush();
    StreamWriter w(io.out);
    std::size_t n;
    while (!io.out.failed()) {
      const std::uint8_t* p = io.in.peek(n);
      if (!p) break;
      conv.convert(std::span(p, n), w);
      io.in.skip(n);
    }
    conv.finish(w);
    warnings = read_back_warnings(conv.read_back(), s.toggle, argv[1], argv[2]);
  }
  freemem(toggle);

  // What was read is converted and written before a failure is reported.
  io.out.flush();
  if (!warnings.empty()) write_stderr(warnings);
  if (io.in.failed()) {
    write_stderr(reason("standard input", io.in.error()));
    status = 1;
  }
  if (io.out.failed()) {
    write_stderr(reason("standard output", io.out.error()));
    status = 1;
  }
  return status;
}

}  // namespace murtav
