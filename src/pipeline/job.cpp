#include "pipeline/job.hpp"

#include "engines/engines.hpp"

namespace murtav {

std::unique_ptr<Engine> make_engine(const Job& job, OutputBuffer& out, std::uint8_t* held, const simd::Kernels& k) {
  if (job.from == job.to) return make_copier(out);
  // UTF-8 with a code page is recoded; with the transliteration, its letters
  // take the way of a code page's through the encoder or the decoder.
  if (job.from == Encoding::utf8)
    return job.to == Encoding::tra ? make_utf8_encoder(job, out, held, k) : make_utf8_to_page(job, out, k);
  if (job.to == Encoding::utf8)
    return job.from == Encoding::tra ? make_utf8_decoder(job, out, k) : make_page_to_utf8(job, out, k);
  if (job.decodes()) return make_decoder(job, out, k);
  if (job.encodes()) return make_encoder(job, out, held, k);
  return make_recoder(job, out, k);
}

}  // namespace murtav
