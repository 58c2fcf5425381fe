#include "run.hpp"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "args.hpp"
#include "heap.hpp"
#include "murtav/murtav.hpp"
#include "usage.hpp"
#include "version.hpp"

namespace murtav {

namespace {

// The first check that the arguments fail, as its line, or null.
const char* refusal(int argc, const Named& from, const Named& to) {
  if (argc < 3) return "Error: Insufficient number of arguments\n";
  if (from.kind == Named::unknown) return "Error: Unknown input encoding\n";
  if (to.kind == Named::unknown) return "Error: Unknown output encoding\n";
  if (from.kind == Named::unicode || to.kind == Named::unicode) return "Error: Unicode is not supported yet\n";
  const auto version = [](const Named& n) { return n.version ? n.version : Options{}.version; };
  if (from.encoding == Encoding::tra && to.encoding == Encoding::tra && version(from) != version(to))
    return "Error: tra-to-tra conversion is not fully supported yet\n";
  return nullptr;
}

// One line for standard error, put together on the stack: an argument error
// is reported without the heap. What does not fit is cut off.
class StackLine {
 public:
  StackLine& operator<<(std::string_view s) {
    const std::size_t k = std::min(s.size(), sizeof text_ - 1 - n_);
    std::memcpy(text_ + n_, s.data(), k);
    n_ += k;
    return *this;
  }
  // An argument quoted as the shell would take it back, a long one shortened.
  StackLine& arg(const char* a) { return quote(a, true); }
  // The same, in a command to copy: quoted only where it is not plain.
  StackLine& word(const char* a) { return quote(a, false); }

  std::string_view done() {
    text_[n_++] = '\n';
    return {text_, n_};
  }

 private:
  StackLine& quote(const char* a, bool always) {
    std::string_view v(a);
    if (!always && !v.empty() &&
        v.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_.:/=+,") ==
            std::string_view::npos)
      return *this << v;
    const bool cut = v.size() > 60;
    if (cut) v = v.substr(0, 60);
    *this << "'";
    for (char c : v) *this << (c == '\'' ? std::string_view("'\\''") : std::string_view(&c, 1));
    return *this << (cut ? "...'" : "'");
  }

  char text_[1024];
  std::size_t n_ = 0;  // below sizeof text_, room kept for the newline
};

// The names that are right, as a user may type them.
void list_names(StackLine& l) {
  const char* sep = "the names are ";
  for (const EncodingNames& e : encodings()) {
    if (e.kind != Named::known || !e.short_name) continue;
    l << sep << std::string_view(e.short_name, 1) << " or " << e.short_name;
    if (e.encoding == Encoding::tra) l << " (t10 to t15 for a version of the transliteration)";
    sep = ", ";
  }
  for (const EncodingNames& e : encodings())
    if (e.kind == Named::known)
      for (const std::string_view n : e.charset_names) l << ", " << n;
  l << " (a short name may be shortened, not lengthened: wi, not winx)";
}

// Options{}.version, which the tests hold it to.
constexpr const char* DEFAULT_VERSION = "15";

constexpr const char* USAGE_HINT =
    "usage: murtav InpEncoding OutEncoding [LanguageToggle] <From >To; run murtav without arguments for the full "
    "usage, or see murtav(1)";

// The line of help that follows a refusal on standard error.
std::string_view help(StackLine& l, int argc, const char* const* argv, const Named& from, const Named& to) {
  l << "Note: ";
  if (argc < 3) {
    const std::string_view a = argv[1];
    if (a == "--version")
      l << PROGNAME << " " << MURTAV_VERSION << " " << DATE << " takes no options; ";
    else if (a == "-h" || a == "--help")
      l << PROGNAME << " takes no options; ";
    else
      l.arg(argv[1]) << " is one argument, and two encodings are needed; ";
    return (l << USAGE_HINT).done();
  }
  const bool input_unknown = from.kind == Named::unknown;
  if (input_unknown || to.kind == Named::unknown) {
    const char* a = input_unknown ? argv[1] : argv[2];
    l.arg(a) << " names no " << (input_unknown ? "input" : "output") << " encoding";
    if (asks_missing_version(a)) l << " (the transliteration's versions are 10 to 15)";
    l << "; ";
    list_names(l);
    const Guess g = likely_name(a);
    if (g.text[0]) l << "; did you mean " << g.text << "?";
    return l.done();
  }
  if (from.kind == Named::unicode || to.kind == Named::unicode) {
    l.arg(from.kind == Named::unicode ? argv[1] : argv[2]);
    return (l << " names Unicode; UTF-8 is read and written under the name utf8").done();
  }
  // Two versions of the transliteration: through a code page, each with its own.
  l.arg(argv[1]) << " and ";
  l.arg(argv[2]) << " are two versions of the transliteration; convert through a code page: " << PROGNAME << " ";
  l.word(argv[1]) << " w";
  if (argc > 3) l << " ", l.word(argv[3]);
  l << " | " << PROGNAME << " w ";
  l.word(argv[2]);
  if (argc > 3) l << " ", l.word(argv[3]);
  return l.done();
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
      const auto f = static_cast<unsigned char>(rb.free_toggle);
      // A control character is typed as the shell's $'...' writes it.
      std::string typed = f < 0x20 ? "$'" : "'";
      typed.append(shown(f)).append("'");
      w.append("the input has no '").append(shown(f)).append("': try ").append(PROGNAME);
      w.append(" ").append(inp).append(" ").append(out).append(" ").append(typed).append("\n");
    } else {
      w += "the input has each of";
      for (const char* c = suggested_toggles; *c; ++c) w.append(" ").append(shown(static_cast<unsigned char>(*c)));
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

std::string hex_digits(unsigned long long v, int width) {
  static const char* digits = "0123456789ABCDEF";
  std::string s;
  do {
    s.insert(s.begin(), digits[v & 15]);
    v >>= 4;
  } while (v != 0 || static_cast<int>(s.size()) < width);
  return s;
}

// GCC 12 takes some concatenations of temporaries for overlapping copies, so
// these lines are built by appending.
void counted(std::string& s, std::size_t n, const char* one, const char* many) {
  s += std::to_string(n);
  s += ' ';
  s += n == 1 ? one : many;
}

// What the page could not be given, in one line: how many of each kind were
// written as '?', and where the first of each was.
std::string losses_error(const Losses& l, Encoding to) {
  std::string what, where;
  if (l.lacked > 0) {
    counted(what, l.lacked, "character", "characters");
    what += " that ";
    what += name(to);
    what += l.lacked == 1 ? " lacks" : " lack";
    where += l.lacked == 1 ? "U+" : "the first U+";
    where += hex_digits(l.first_lacked, 4);
    where += " on line ";
    where += std::to_string(l.first_lacked_line);
  }
  if (l.ill_formed > 0) {
    if (!what.empty()) what += " and ";
    counted(what, l.ill_formed, "ill-formed UTF-8 sequence", "ill-formed UTF-8 sequences");
    if (!where.empty()) where += ", ";
    where += l.ill_formed == 1 ? "bytes" : "the first bytes";
    for (unsigned char c : l.first_ill_formed) {
      where += ' ';
      where += hex_digits(c, 2);
    }
    where += " on line ";
    where += std::to_string(l.first_ill_formed_line);
  }
  std::string line = "Error: ";
  line += what;
  line += l.lacked + l.ill_formed == 1 ? " was" : " were";
  line += " written as '?': ";
  line += where;
  line += '\n';
  return line;
}

// An argument as the shell would take it back: quoted where it is not plain.
std::string quoted(const char* arg) {
  const std::string a = arg;
  if (!a.empty() && a.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_.:/=+,") ==
                        std::string::npos)
    return a;
  std::string q = "'";
  for (char c : a) {
    if (c == '\'')
      q += "'\\''";
    else
      q += c;
  }
  q += '\'';
  return q;
}

std::string utf8_warning(Encoding from, int argc, const char* const* argv) {
  std::string w = "Warning: the input looks like UTF-8, not ";
  w += name(from);
  w += ": try ";
  w += PROGNAME;
  w += " utf8 ";
  w += quoted(argv[2]);
  if (argc > 3) {
    w += ' ';
    w += quoted(argv[3]);
  }
  w += '\n';
  return w;
}

std::string reason(const char* what, int err) {
  return std::string("Error: ") + what + ": " + std::strerror(err) + "\n";
}

// Converts the whole input as the arguments ask, then says on standard error
// what will not read back and whether the input failed: the status so far.
int convert_input(const Named& from, const Named& to, int argc, const char* const* argv, Input& in, Output& out) {
  Options options;
  // The version of whichever side is the transliteration.
  const Named& tra = from.encoding == Encoding::tra ? from : to;
  if (tra.version) options.version = tra.version;
  // As given: the library takes a toggle of blanks for none.
  if (argc > 3) options.toggle = argv[3];
  Converter conv(from.encoding, to.encoding, options);
  // On the heap, placed where the recoder's loads stay clear of its stores
  // (see input_alignment); the stack would place it anew in every run.
  const std::size_t piece = conv.piece_size();
  void* const area = allocate(piece + 2 * input_alignment, out);
  std::uint8_t* const buf = static_cast<std::uint8_t*>(area) + input_offset +
                            (input_alignment - reinterpret_cast<std::uintptr_t>(area) % input_alignment);
  int read_error = 0;
  // The only loop that feeds a converter: each piece read goes out converted
  // before the next read waits, so a user typing into the filter sees each
  // line's result; after a failed write nothing more is read.
  while (out.error() == 0) {
    const long n = in.read(buf, piece);
    if (n <= 0) {
      if (n < 0) read_error = errno ? errno : EIO;
      break;
    }
    conv.convert_overwriting(std::span(buf, static_cast<std::size_t>(n)), out);
  }
  release(area);
  conv.finish(out);

  // What was read is converted and written before a failure is reported.
  // Output that was not written cannot fail to read back.
  if (out.error() == 0) {
    const std::string warnings = read_back_warnings(conv.read_back(), options.toggle, argv[1], argv[2]);
    if (!warnings.empty()) write_stderr(warnings);
    if (conv.input_looks_like_utf8()) write_stderr(utf8_warning(from.encoding, argc, argv));
  }
  int status = 0;
  if (out.error() == 0 && !conv.losses().ok()) {
    write_stderr(losses_error(conv.losses(), to.encoding));
    status = 1;
  }
  if (read_error) {
    write_stderr(reason("standard input", read_error));
    return 1;
  }
  return status;
}

}  // namespace

int run_program(int argc, const char* const* argv, Input& in, Output& out) {
  const ExitWhenMemoryRunsOut exit_when_memory_runs_out(out);
  int status = 0;
  if (argc <= 1) {
    // Without arguments there is no toggle but the default to show.
    usage(out, Options{}.toggle.c_str());
  } else {
    // Both names are parsed before either is judged.
    const Named from = parse(argv[1]);
    const Named to = argc > 2 ? parse(argv[2]) : Named{};
    if (const char* msg = refusal(argc, from, to)) {
      out.write(msg, std::strlen(msg));
      if (!out.shares_file_with_stderr()) {
        write_stderr(msg);
        StackLine l;
        write_stderr(help(l, argc, argv, from, to));
      }
      status = 1;
    } else {
      for (int k = 1; k <= 2; ++k)
        if (asks_missing_version(argv[k])) {
          StackLine l;
          l << "Warning: ";
          l.arg(argv[k]) << " asks for a version of the transliteration that there is not (10 to 15): version "
                         << DEFAULT_VERSION << " is used";
          write_stderr_apart(out, l.done());
        }
      status = convert_input(from, to, argc, argv, in, out);
    }
  }
  if (out.error()) {
    write_stderr(reason("standard output", out.error()));
    status = 1;
  }
  return status;
}

}  // namespace murtav
