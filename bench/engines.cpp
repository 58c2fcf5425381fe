// The engines on in-memory input, without process start-up or file system noise.
// Build with -DMURTAV_BENCH=ON and run build/bench/bench_engines.
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string_view>
#include <vector>

#include "murtav/murtav.hpp"
#include "reference/reference.hpp"

namespace {

using namespace murtav;
using reference::ENC_KOI;
using reference::ENC_TRA;
using reference::ENC_WIN;
using reference::Settings;

// Yields at least 8 MiB by appending the whole recoded sample again and again, so 3 MiB of it
// would become 9 MiB.
std::string sample_cp1251() {
  std::ifstream f(MURTAV_SAMPLE, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  // CP1251 has one byte per character and UTF-8 at least one, so a buffer of the UTF-8 length is
  // enough.
  std::string utf8 = s.str(), out(utf8.size(), '\0');
  iconv_t cd = iconv_open("CP1251//IGNORE", "UTF-8");
  char* ip = utf8.data();
  char* op = out.data();
  std::size_t il = utf8.size(), ol = out.size();
  iconv(cd, &ip, &il, &op, &ol);
  iconv_close(cd);
  // iconv leaves in ol the bytes it did not fill: 100 with 40 left means 60 written.
  out.resize(out.size() - ol);
  std::string big;
  while (big.size() < (8u << 20)) big += out;
  return big;
}

// Both branches set up their converter and output string afresh, so a timed call includes that
// cost.
std::string run(const Settings& s, const std::string& input, bool ref) {
  if (!ref) {
    // The casts need the reference's encoding numbers to agree with those of Encoding.
    Converter c(static_cast<Encoding>(s.encinp), static_cast<Encoding>(s.encout));
    std::string out;
    out.reserve(input.size() * 2);
    // piece_size is 256 KiB between code pages and 128 KiB for transliterations; substr shortens
    // the last piece.
    for (std::size_t at = 0; at < input.size(); at += c.piece_size())
      c.convert(std::string_view(input).substr(at, c.piece_size()), out);
    // Without this, a letter or run still waiting for its successor would be missing.
    c.finish(out);
    return out;
  }
  reference::MemSource src(input);
  reference::StringWriter sink;
  sink.data.reserve(input.size() * 2);
  auto io = std::make_unique<reference::Io>(src, sink);
  std::vector<std::uint8_t> bufi(reference::LBUFI_MAX), bufo(reference::LBUFO_MAX);
  reference::Conv cv{s, {}, *io};
  cv.ch.bufi = bufi.data();
  cv.ch.bufo = bufo.data();
  reference::dispatch(cv);
  io->out.flush();
  // A member is not moved implicitly on return, so without std::move the whole output would be
  // copied.
  return std::move(sink.data);
}

Settings job(int in, int out) {
  Settings s;
  s.encinp = in;
  s.encout = out;
  return s;
}

const std::string& win() {
  static const std::string text = sample_cp1251();
  return text;
}
// Made by the Converter, never the reference, so both decoders are timed on identical bytes.
const std::string& tra() {
  static const std::string text = run(job(ENC_WIN, ENC_TRA), win(), false);
  return text;
}

// The input is fetched before the loop, which keeps building it on first use out of the timing.
// Throughput counts input bytes, not output.
void engine(benchmark::State& state, int in, int out, bool reference) {
  const std::string& input = in == ENC_TRA ? tra() : win();
  for (auto _ : state) benchmark::DoNotOptimize(run(job(in, out), input, reference));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}

BENCHMARK_CAPTURE(engine, recode_w_k, ENC_WIN, ENC_KOI, false);
BENCHMARK_CAPTURE(engine, encode_w_t, ENC_WIN, ENC_TRA, false);
BENCHMARK_CAPTURE(engine, decode_t_w, ENC_TRA, ENC_WIN, false);
BENCHMARK_CAPTURE(engine, reference_recode_w_k, ENC_WIN, ENC_KOI, true);
BENCHMARK_CAPTURE(engine, reference_encode_w_t, ENC_WIN, ENC_TRA, true);
BENCHMARK_CAPTURE(engine, reference_decode_t_w, ENC_TRA, ENC_WIN, true);

}  // namespace

BENCHMARK_MAIN();
