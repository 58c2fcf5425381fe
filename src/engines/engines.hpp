#pragma once
// The engines, each a plain state machine over blocks of input.
#include <cstddef>
#include <memory>

#include "pipeline/engine.hpp"
#include "pipeline/job.hpp"
#include "simd/kernels.hpp"

namespace murtav {

// Where the engines cut their work, named here so that the tests can put
// their cases right at the cuts rather than at copies of the numbers.
inline constexpr std::size_t DECODE_SLICE = 4096;
inline constexpr std::size_t DECODE_RUN = 16384;
inline constexpr std::size_t ENCODE_SLICE = 3072;

std::unique_ptr<Engine> make_copier(OutputBuffer& out);
std::unique_ptr<Engine> make_recoder(const Job& job, OutputBuffer& out, const simd::Kernels& k);
std::unique_ptr<Engine> make_decoder(const Job& job, OutputBuffer& out, const simd::Kernels& k);
std::unique_ptr<Engine> make_encoder(const Job& job, OutputBuffer& out, const simd::Kernels& k);

// UTF-8 to and from the transliteration (utf8_transliteration.cpp).
std::unique_ptr<Engine> make_utf8_encoder(const Job& job, OutputBuffer& out, const simd::Kernels& k);
std::unique_ptr<Engine> make_utf8_decoder(const Job& job, OutputBuffer& out, const simd::Kernels& k);
// UTF-8 to and from a code page (utf8_pages.cpp).
std::unique_ptr<Engine> make_utf8_to_page(const Job& job, OutputBuffer& out, const simd::Kernels& k);
std::unique_ptr<Engine> make_page_to_utf8(const Job& job, OutputBuffer& out, const simd::Kernels& k);

}  // namespace murtav
