#include <stdexcept>
#include <vector>

#include "conv/engines.hpp"
#include "murtav/murtav.hpp"

namespace murtav {

namespace {

// Hands what the engine writes to the writer of the current call.
class WriterSink final : public Sink {
 public:
  bool write(const std::uint8_t* buf, std::size_t n) override {
    target->write(reinterpret_cast<const char*>(buf), n);
    return true;
  }
  Writer* target = nullptr;
};

class StringWriter final : public Writer {
 public:
  explicit StringWriter(std::string& s) : s(s) {}
  void write(const char* p, std::size_t n) override { s.append(p, n); }

 private:
  std::string& s;
};

}  // namespace

struct Converter::State {
  State(Encoding from, Encoding to, Options o) : out(sink), held(LBUFI_MAX) {
    if (o.version < 10 || o.version > 15) throw std::invalid_argument("murtav: version must be 10 to 15");
    set.encinp = static_cast<int>(from);
    set.encout = static_cast<int>(to);
    set.verinp = set.verout = o.version;
    set.toggle = std::move(o.toggle);
    engine = make_engine(set, out, held.data());
  }
  Settings set;
  WriterSink sink;
  OutStream out;
  std::vector<std::uint8_t> held;
  std::unique_ptr<Engine> engine;
};

Converter::Converter(Encoding from, Encoding to, Options options)
    : state_(std::make_unique<State>(from, to, std::move(options))) {}
Converter::~Converter() = default;
Converter::Converter(Converter&&) noexcept = default;
Converter& Converter::operator=(Converter&&) noexcept = default;

void Converter::convert(std::string_view in, std::string& out) {
  convert(std::span(reinterpret_cast<const unsigned char*>(in.data()), in.size()), out);
}

void Converter::convert(std::span<const unsigned char> in, std::string& out) {
  StringWriter w(out);
  convert(in, w);
}

void Converter::finish(std::string& out) {
  StringWriter w(out);
  finish(w);
}

void Converter::convert(std::span<const unsigned char> in, Writer& out) {
  state_->sink.target = &out;
  state_->engine->block(in.data(), in.size());
  state_->out.flush();
}

void Converter::finish(Writer& out) {
  state_->sink.target = &out;
  state_->engine->end();
  state_->out.flush();
}

std::string convert(Encoding from, Encoding to, std::string_view text, Options options) {
  Converter c(from, to, std::move(options));
  std::string out;
  c.convert(text, out);
  c.finish(out);
  return out;
}

}  // namespace murtav
