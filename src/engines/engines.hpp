#pragma once
// The engines, each a plain state machine over blocks of input.
#include <memory>

#include "pipeline/job.hpp"

namespace murtav {

std::unique_ptr<Engine> make_copier(OutputBuffer& out);
std::unique_ptr<Engine> make_recoder(const Job& job, OutputBuffer& out, const simd::Kernels& k);
std::unique_ptr<Engine> make_decoder(const Job& job, OutputBuffer& out, const simd::Kernels& k);
std::unique_ptr<Engine> make_encoder(const Job& job, OutputBuffer& out, std::uint8_t* held, const simd::Kernels& k);

}  // namespace murtav
