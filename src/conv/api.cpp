/*
 * Drives a conversion engine behind the public Converter. Each call points the sink at the
 * caller's writer, feeds or ends the engine, then flushes the stream while that writer is still
 * alive. finish then judges the output, so read_back describes an input only once it has ended.
 */
#include <algorithm>
#include <optional>
#include <stdexcept>
#include <vector>

#include "conv/engines.hpp"
#include "conv/watch.hpp"
#include "murtav/murtav.hpp"

namespace murtav {

namespace {

// Hands what the engine writes to the writer of the current call.
class WriterSink final : public Sink {
 public:
  bool write(const std::uint8_t* buf, std::size_t n) override {
    if (watch) watch->scan(buf, n);
    target->write(reinterpret_cast<const char*>(buf), n);
    return true;
  }
  // Null until the first convert or finish sets it, so nothing may be flushed before then.
  Writer* target = nullptr;
  std::optional<ToggleWatch> watch;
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
    // The engine is made from the settings, so they must be complete by now.
    engine = make_engine(set, out, held.data());
    // An empty toggle text writes no markers: nothing to read back by.
    if (set.encinp != 0 && set.encout == 0 && !set.toggle.empty()) sink.watch.emplace(set.togglech());
  }

  // What the input just ended did, measured on its output.
  void judge() {
    const std::uint64_t toggles = engine->take_toggles_written();
    if (!sink.watch) return;
    // Markers hold the toggle character themselves, so their share is taken off the count. With
    // the toggle text "##" and 2 markers written, 4 occurrences are their own; a count of 5 leaves
    // 1 stray.
    const auto per_toggle = static_cast<std::uint64_t>(std::count(set.toggle.begin(), set.toggle.end(), set.toggle[0]));
    read_back.stray_toggles = static_cast<std::size_t>(sink.watch->count() - toggles * per_toggle);
    read_back.long_toggle = set.toggle.size() > 1 && toggles > 0;
    read_back.free_toggle = sink.watch->free_candidate();
    sink.watch->reset();
  }
  // The order of these members matters: out is built on sink, and the engine, which works with out
  // and the storage of held, is destroyed before them.
  Settings set;
  WriterSink sink;
  OutStream out;
  std::vector<std::uint8_t> held;
  std::unique_ptr<Engine> engine;
  ReadBack read_back;
};

Converter::Converter(Encoding from, Encoding to, Options options)
    : state_(std::make_unique<State>(from, to, std::move(options))) {}
Converter::~Converter() = default;
// Moving passes on the pointer alone; the state keeps its address, so the references inside it
// stay valid.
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
  state_->judge();
}

const ReadBack& Converter::read_back() const { return state_->read_back; }

std::string convert(Encoding from, Encoding to, std::string_view text, Options options) {
  Converter c(from, to, std::move(options));
  std::string out;
  // finish must follow, since an engine may hold back a last letter until it knows what comes
  // next.
  c.convert(text, out);
  c.finish(out);
  return out;
}

}  // namespace murtav
