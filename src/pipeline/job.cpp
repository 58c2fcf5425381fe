#include "pipeline/job.hpp"

#include "engines/engines.hpp"

namespace murtav {

std::unique_ptr<Engine> make_engine(const Job& job, OutputBuffer& out, std::uint8_t* held, const simd::Kernels& k) {
  if (job.from == job.to) return make_copier(out);
  if (job.decodes()) return make_decoder(job, out, k);
  if (job.encodes()) return make_encoder(job, out, held, k);
  return make_recoder(job, out, k);
}

}  // namespace murtav
