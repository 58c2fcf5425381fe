#include <algorithm>
#include <exception>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "api/tiered.hpp"
#include "engines/engines.hpp"
#include "murtav/murtav.hpp"
#include "pipeline/job.hpp"
#include "pipeline/sniff.hpp"
#include "pipeline/watch.hpp"
#include "tables/registry.hpp"

namespace murtav {

namespace {

// Hands what the engine writes to the writer of the current call. Once the
// writer has thrown, the rest of the call's output is kept, not written, so
// that the engine can finish the piece it is in; the next call delivers it first.
class WriterSink final : public Writer {
 public:
  void write(const char* buf, std::size_t n) override {
    if (watch) watch->scan(reinterpret_cast<const std::uint8_t*>(buf), n);
    if (!failure) {
      try {
        target->write(buf, n);
        return;
      } catch (...) {
        failure = std::current_exception();
      }
    }
    pending.append(buf, n);
  }

  // Before a call: what an earlier writer did not take goes first. Should this
  // writer throw too, the call still converts its piece, whose output is then
  // kept after those bytes: a piece dropped here could not be asked for again.
  void begin(Writer& w) {
    target = &w;
    failure = nullptr;
    if (pending.empty()) return;
    try {
      w.write(pending.data(), pending.size());
      pending.clear();
    } catch (...) {
      failure = std::current_exception();
    }
  }
  bool failed() const { return failure != nullptr; }
  // After a call: the writer's exception, if it threw.
  void end() {
    if (failure) std::rethrow_exception(std::exchange(failure, nullptr));
  }
  // The output of a call that could not be finished: nothing to keep it for.
  void drop() {
    failure = nullptr;
    std::string().swap(pending);
  }

  ToggleWatch* watch = nullptr;  // where the output is watched

 private:
  Writer* target = nullptr;
  std::exception_ptr failure;
  std::string pending;
};

class StringWriter final : public Writer {
 public:
  explicit StringWriter(std::string& s) : s(s) {}
  void write(const char* p, std::size_t n) override { s.append(p, n); }

 private:
  std::string& s;
};

Encoding checked(Encoding e, const char* side) {
  if (!is_encoding(e))
    throw std::invalid_argument(std::string("murtav: no encoding ") + std::to_string(row(e)) + " (" + side + ")");
  return e;
}

// The engine for the job, writing to out with the given kernels. UTF-8 with a
// code page is recoded; with the transliteration, its letters take the way
// of a code page's through the encoder or the decoder.
std::unique_ptr<Engine> make_engine(const Job& job, OutputBuffer& out, const simd::Kernels& k) {
  if (job.from == job.to) return make_copier(out);
  if (job.from == Encoding::utf8)
    return job.to == Encoding::tra ? make_utf8_encoder(job, out, k) : make_utf8_to_page(job, out, k);
  if (job.to == Encoding::utf8)
    return job.from == Encoding::tra ? make_utf8_decoder(job, out, k) : make_page_to_utf8(job, out, k);
  if (job.decodes()) return make_decoder(job, out, k);
  if (job.encodes()) return make_encoder(job, out, k);
  return make_recoder(job, out, k);
}

}  // namespace

struct Converter::State {
  State(Encoding from, Encoding to, Options o, simd::Tier tier) : out(sink) {
    job.from = checked(from, "from");
    job.to = checked(to, "to");
    if (o.version < first_version || o.version > last_version)
      throw std::invalid_argument("murtav: no transliteration version " + std::to_string(o.version) + " (10 to 15)");
    job.version = o.version;
    // As on the command line: blanks alone mean no toggle.
    if (o.toggle.find_first_not_of(' ') == std::string::npos) o.toggle.clear();
    job.toggle = std::move(o.toggle);
    const simd::Kernels& kernels = simd::kernels(tier);
    engine = make_engine(job, out, kernels);
    // Input named as a code page may be UTF-8 by mistake; a copy changes nothing to warn of.
    if (is_page(job.from) && job.from != job.to) sniffer.emplace();
    // An empty toggle text writes no markers: nothing to read back by.
    if (job.encodes() && !job.toggle.empty()) {
      const WatchPlan plan = plan_watch(job);
      watch.emplace(job.toggle_char(), kernels);
      if (!plan.on_input) {
        sink.watch = &*watch;
        if (plan.candidates_on_input) candidates.emplace(job.toggle_char(), kernels);
      }
    }
  }

  std::size_t max_output(std::size_t n) const {
    if (job.from != job.to) {
      // An upper byte is a character of 2 or 3 bytes.
      if (job.to == Encoding::utf8 && job.from != Encoding::tra) return 3 * n;
      // Each character or ill-formed sequence is one byte, the one held from
      // before too.
      if (job.from == Encoding::utf8 && job.to != Encoding::tra) return n + 1;
    }
    // A decoder may hold one letter back; into UTF-8 each byte is two at most.
    if (job.decodes()) return job.to == Encoding::utf8 ? 2 * (n + 1) : n + 1;
    if (!job.encodes()) return n;
    // A letter writes at most two bytes, after an opening toggle text; a Latin
    // letter one, after a closing one. Held from before: a run of other bytes,
    // a letter (from UTF-8, the first byte of one too), and the closing toggle text.
    const std::size_t t = job.toggle.size();
    return (n + 1) * (2 + t) + CHUNK + 3 + t;
  }

  // A piece of input, which the engine may overwrite where writable is given.
  void feed(const std::uint8_t* p, std::size_t n, std::uint8_t* writable, Writer& w) {
    usable();
    sink.begin(w);
    ended = false;
    if (watch && !sink.watch) watch->scan(p, n);
    if (candidates) candidates->scan(p, n);
    if (sniffer) sniffer->scan(p, n);
    converting([&] {
      if (writable)
        engine->block_overwriting(writable, n);
      else
        engine->block(p, n);
      out.flush();
    });
    sink.end();
  }

  // The end of the input, or, where the last finish ended it and its writer
  // threw, what that one kept.
  void finish(Writer& w) {
    usable();
    sink.begin(w);
    if (!ended)
      converting([&] {
        engine->end();
        out.flush();
        judge();
      });
    ended = sink.failed();
    sink.end();
  }

  // The sink keeps whatever the writer throws, so what leaves the engine is
  // memory running out for the converter itself, keeping that output or for
  // its own work, somewhere within the piece: the rest of the piece is not
  // converted, and the engine stopped where it was. No later call could make
  // up for that, so none may seem to succeed; and it is told apart from the
  // writer's own std::bad_alloc, after which the caller may go on.
  template <typename F>
  void converting(F f) {
    try {
      f();
    } catch (...) {
      spent = true;
      sink.drop();
      std::throw_with_nested(spent_error);
    }
  }
  void usable() const {
    if (spent) throw spent_error;
  }

  // What the input just ended did, measured on its output, or on the input
  // where that tells the same.
  void judge() {
    losses = Losses{};
    engine->take_losses(losses);
    if (sniffer) {
      looks_like_utf8 = sniffer->looks_like_utf8();
      sniffer->reset();
    }
    const std::uint64_t toggles = engine->take_toggles_written();
    if (!watch) return;
    const auto per_toggle = static_cast<std::uint64_t>(std::count(job.toggle.begin(), job.toggle.end(), job.toggle[0]));
    const std::uint64_t written = sink.watch ? toggles * per_toggle : 0;
    read_back.stray_toggles = static_cast<std::size_t>(watch->count() - written);
    read_back.long_toggle = job.toggle.size() > 1 && toggles > 0;
    read_back.free_toggle = (candidates ? *candidates : *watch).free_candidate();
    watch->reset();
    if (candidates) candidates->reset();
  }
  Job job;
  std::optional<ToggleWatch> watch;
  std::optional<ToggleWatch> candidates;  // the input's, where the output's would mislead
  WriterSink sink;
  OutputBuffer out;
  std::unique_ptr<Engine> engine;
  ReadBack read_back;
  std::optional<Utf8Sniffer> sniffer;  // where the input is read as a code page
  Losses losses;
  bool looks_like_utf8 = false;
  // The last finish ended and judged its input but its writer threw: a finish
  // before the next piece is that one tried again, and only delivers.
  bool ended = false;
  // Memory ran out within a call and output was lost.
  bool spent = false;
  // Made beforehand, as there may be no memory for its text when it is
  // thrown; its copies share the text.
  const std::runtime_error spent_error{"murtav::Converter: memory ran out and output was lost; use a new converter"};
};

Converter::Converter(Encoding from, Encoding to, Options options)
    : state_(std::make_unique<State>(from, to, std::move(options), simd::best_tier())) {}
Converter::Converter(std::unique_ptr<State> state) : state_(std::move(state)) {}

Converter detail::ConverterAccess::make(Encoding from, Encoding to, Options options, simd::Tier tier) {
  if (!simd::can_run(tier)) throw std::invalid_argument("murtav: this processor cannot run that tier");
  return Converter(std::make_unique<Converter::State>(from, to, std::move(options), tier));
}
Converter::~Converter() = default;
Converter::Converter(Converter&&) noexcept = default;
Converter& Converter::operator=(Converter&&) noexcept = default;

Converter::State& Converter::state() const {
  if (!state_) throw std::logic_error("murtav::Converter: used after it was moved from");
  return *state_;
}

void Converter::convert(std::string_view in, std::string& out) {
  StringWriter w(out);
  convert(in, w);
}

void Converter::convert(std::span<const unsigned char> in, std::string& out) {
  StringWriter w(out);
  convert(in, w);
}

void Converter::finish(std::string& out) {
  StringWriter w(out);
  finish(w);
}

void Converter::convert(std::string_view in, Writer& out) {
  convert(std::span(reinterpret_cast<const unsigned char*>(in.data()), in.size()), out);
}

void Converter::convert(std::span<const unsigned char> in, Writer& out) {
  state().feed(in.data(), in.size(), nullptr, out);
}

void Converter::convert_overwriting(std::span<unsigned char> in, Writer& out) {
  state().feed(in.data(), in.size(), in.data(), out);
}

void Converter::finish(Writer& out) { state().finish(out); }

const ReadBack& Converter::read_back() const { return state().read_back; }

const Losses& Converter::losses() const { return state().losses; }

bool Converter::input_looks_like_utf8() const { return state().looks_like_utf8; }

std::size_t Converter::max_output(std::size_t n) const { return state().max_output(n); }

std::size_t Converter::piece_size() const { return read_block(state().job); }

std::string convert(Encoding from, Encoding to, std::string_view text, Options options) {
  Converter c(from, to, std::move(options));
  std::string out;
  c.convert(text, out);
  c.finish(out);
  return out;
}

}  // namespace murtav
