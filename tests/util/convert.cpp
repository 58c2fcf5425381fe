#include "util/convert.hpp"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <new>
#include <string_view>
#include <tuple>
#include <vector>

#include "api/tiered.hpp"
#include "murtav/murtav.hpp"
#include "reference/reference.hpp"

namespace murtav::test {

std::string reference_convert(const Settings& s, const std::string& input, Losses& lost, std::size_t readsize) {
  // The reference engines take the toggle text as the front end leaves it,
  // after a toggle of blanks has become none; the library does that itself.
  Settings set = s;
  if (set.toggle.find_first_not_of(' ') == std::string::npos) set.toggle.clear();
  reference::MemSource src(input, readsize);
  reference::StringWriter sink;
  // Tests convert millions of short inputs; the stream buffers are made once.
  alignas(reference::Io) static thread_local unsigned char storage[sizeof(reference::Io)];
  static thread_local std::vector<std::uint8_t> bufi(reference::LBUFI_MAX), bufo(reference::LBUFO_MAX);
  auto* io = new (storage) reference::Io(src, sink);
  reference::Conv cv{set, {}, *io};
  cv.ch.bufi = bufi.data();
  cv.ch.bufo = bufo.data();
  reference::dispatch(cv, lost);
  io->out.flush();
  io->~Io();
  return sink.data;
}

std::string convert(const Settings& s, const std::string& input, bool ref, std::size_t readsize) {
  if (!ref) return convert(s, input, simd::best_tier(), readsize);
  Losses lost;
  return reference_convert(s, input, lost, readsize);
}

std::string convert(const Settings& s, const std::string& input, Tier tier, std::size_t readsize) {
  // The product, as the program runs it: one converter per settings, kept, since
  // a converter starts afresh after finish.
  using Key = std::tuple<int, int, int, std::string, Tier>;
  static thread_local std::map<Key, std::unique_ptr<Converter>> converters;
  static thread_local const Key* last_key = nullptr;
  static thread_local Converter* last = nullptr;
  const int version = s.encinp == 0 ? s.verinp : s.verout;
  const auto same = [&](const Key& k) {
    return std::get<0>(k) == s.encinp && std::get<1>(k) == s.encout && std::get<2>(k) == version &&
           std::get<3>(k) == s.toggle && std::get<4>(k) == tier;
  };
  if (!last_key || !same(*last_key)) {
    // Fuzzers make a new toggle text at every turn: keep the cache small.
    if (converters.size() >= 64) converters.clear();
    auto [at, fresh] = converters.try_emplace(Key{s.encinp, s.encout, version, s.toggle, tier});
    if (fresh) at->second = std::make_unique<Converter>(converter(s, tier));
    last_key = &at->first;
    last = at->second.get();
  }
  Converter* const c = last;
  std::string out;
  Appender appender(out);
  // The program reads no more at once.
  const std::size_t piece = std::min(readsize, c->piece_size());
  // Every other piece as the program gives it, in a buffer the converter may
  // overwrite; the others as a library caller would.
  std::vector<unsigned char> scratch;
  for (std::size_t at = 0, i = 0; at < input.size(); at += piece, ++i) {
    const std::string_view p = std::string_view(input).substr(at, piece);
    if (i % 2) {
      c->convert(p, out);
    } else {
      scratch.assign(p.begin(), p.end());
      c->convert_overwriting(scratch, appender);
    }
  }
  c->finish(out);
  return out;
}

Converter converter(const Settings& s, Tier tier) {
  const int version = s.encinp == 0 ? s.verinp : s.verout;
  return detail::ConverterAccess::make(static_cast<Encoding>(s.encinp), static_cast<Encoding>(s.encout),
                                       Options{version, s.toggle}, tier);
}

Converter converter(const Settings& s) { return converter(s, simd::best_tier()); }

Settings settings(int from, int to, int version, std::string toggle) {
  Settings s;
  s.encinp = from;
  s.encout = to;
  s.verinp = s.verout = version;
  s.toggle = std::move(toggle);
  return s;
}

std::string hex(const std::string& bytes) {
  std::string out;
  char b[4];
  for (unsigned char c : bytes) {
    std::snprintf(b, sizeof b, out.empty() ? "%02X" : " %02X", c);
    out += b;
  }
  return out;
}

std::string unhex(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    out += static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16));
    i += 2;
  }
  return out;
}

std::string name_of(int enc) {
  const EncodingNames& e = encodings()[static_cast<std::size_t>(enc)];
  if (e.short_name) return e.short_name;
  return std::string(e.charset_names.front());
}

}  // namespace murtav::test

#include "util/cases.hpp"

namespace murtav::test {

// The command line's own parse of the names, then the reference's settings.
Settings settings_of(const std::vector<std::string>& args) {
  Settings s;
  const auto side = [](const std::string& arg, int& enc, int& version) {
    const Named a = parse(arg);
    enc = a.kind == Named::unicode ? ENC_UNI : a.kind == Named::unknown ? -1 : static_cast<int>(a.encoding);
    if (a.version) version = a.version;
  };
  side(args.at(0), s.encinp, s.verinp);
  side(args.at(1), s.encout, s.verout);
  if (args.size() > 2) s.toggle = args[2];
  return s;
}

}  // namespace murtav::test
