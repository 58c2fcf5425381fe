#include "cli/convmain.hpp"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "cli/args.hpp"
#include "cli/heap.hpp"
#include "cli/usage.hpp"
#include "murtav/murtav.hpp"
#include "pipeline/job.hpp"
#include "pipeline/watch.hpp"

namespace murtav {

namespace {

constexpr const char* DEFAULT_TOGGLE = "`";

// What the arguments ask for, as the names give it.
struct Settings {
  int encinp = -1;
  int encout = -1;
  int verinp = 15;
  int verout = 15;
  std::string toggle;
};

const char* judge(int argc, const Settings& s) {
  if (argc < 3) return "Error: Insufficient number of arguments\n";
  if (s.encinp < 0) return "Error: Unknown input encoding\n";
  if (s.encout < 0) return "Error: Unknown output encoding\n";
  if (s.encinp == 6 || s.encout == 6) return "Error: Unicode is not supported yet\n";
  if (s.encinp == 0 && s.encout == 0 && s.verinp != s.verout)
    return "Error: tra-to-tra conversion is not fully supported yet\n";
  return nullptr;
}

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

int convmain(int argc, const char* const* argv, Input& in, Output& out) {
  // Messages of the front end; the converter writes to out itself.
  Output& fout = out;
  const OutOfMemoryExit oom(fout);
  Settings s;
  int status = 0;
  int read_error = 0;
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
  char* const toggle = dupstr(argc > 3 ? (nonblank(argv[3]) > 0 ? argv[3] : "") : DEFAULT_TOGGLE, fout);
  s.toggle = std::string(toggle);

  if (argc <= 1) {
    usage(fout, toggle);
  } else if (const char* msg = judge(argc, s)) {
    fout.write(msg, std::strlen(msg));
    status = 1;
  } else {
    Options o;
    o.version = s.encinp == 0 ? s.verinp : s.verout;
    o.toggle = s.toggle;
    Converter conv(static_cast<Encoding>(s.encinp), static_cast<Encoding>(s.encout), std::move(o));
    // On the heap, where the offset keeps the recoder's loads clear of its
    // stores (see STREAM_ALIGN); the stack would place it anew in every run.
    Job job;
    job.from = static_cast<Encoding>(s.encinp);
    job.to = static_cast<Encoding>(s.encout);
    const std::size_t block = read_block(job);
    void* const area = getmem(block + 2 * STREAM_ALIGN, fout);
    std::uint8_t* const buf = static_cast<std::uint8_t*>(area) + STREAM_INPUT_OFFSET +
                              (STREAM_ALIGN - reinterpret_cast<std::uintptr_t>(area) % STREAM_ALIGN);
    // The only loop that feeds a converter: each block read goes out converted
    // before the next read waits, so a user typing into the filter sees each
    // line's result; after a failed write nothing more is read.
    while (out.error() == 0) {
      const long n = in.read(buf, block);
      if (n <= 0) {
        if (n < 0) read_error = errno ? errno : EIO;
        break;
      }
      conv.convert_overwriting(std::span(buf, static_cast<std::size_t>(n)), out);
    }
    freemem(area);
    conv.finish(out);
    // Output that was not written cannot fail to read back.
    if (out.error() == 0) warnings = read_back_warnings(conv.read_back(), s.toggle, argv[1], argv[2]);
  }
  freemem(toggle);

  // What was read is converted and written before a failure is reported.
  if (!warnings.empty()) write_stderr(warnings);
  if (read_error) {
    write_stderr(reason("standard input", read_error));
    status = 1;
  }
  if (out.error()) {
    write_stderr(reason("standard output", out.error()));
    status = 1;
  }
  return status;
}

}  // namespace murtav
