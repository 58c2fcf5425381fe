#include "util/convert.hpp"

#include <cstdio>
#include <memory>
#include <new>
#include <vector>

#include "conv/engines.hpp"

namespace murtav::test {

std::string convert(const Settings& s, const std::string& input, bool reference, std::size_t readsize) {
  MemSource src(input, readsize);
  MemSink sink;
  // Tests convert millions of short inputs; the stream buffers are made once.
  alignas(Io) static thread_local unsigned char storage[sizeof(Io)];
  static thread_local std::vector<std::uint8_t> bufi(LBUFI_MAX), bufo(LBUFO_MAX);
  Io* io = new (storage) Io(src, sink);
  Conv cv{s, {}, *io, reference};
  cv.ch.bufi = bufi.data();
  cv.ch.bufo = bufo.data();
  dispatch(cv);
  io->out.flush();
  io->~Io();
  return sink.data;
}

Settings settings(int encinp, int encout, int version, std::string toggle) {
  Settings s;
  s.encinp = encinp;
  s.encout = encout;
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

}  // namespace murtav::test

#include "cli/args.hpp"
#include "util/cases.hpp"

namespace murtav::test {

Settings settings_of(const std::vector<std::string>& args) {
  Settings s;
  int verarg;
  s.encinp = getenc(args.at(0).c_str(), verarg);
  if (s.encinp == 0 && verarg >= 0) s.verinp = verarg;
  s.encout = getenc(args.at(1).c_str(), verarg);
  if (s.encout == 0 && verarg >= 0) s.verout = verarg;
  if (args.size() > 2) s.toggle = nonblank(args[2].c_str()) > 0 ? args[2] : "";
  return s;
}

}  // namespace murtav::test
