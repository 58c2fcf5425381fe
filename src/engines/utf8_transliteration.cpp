#include "engines/engines.hpp"

namespace murtav {

// Not yet: the bytes pass as they are.
std::unique_ptr<Engine> make_utf8_encoder(const Job&, OutputBuffer& out, std::uint8_t*, const simd::Kernels&) {
  return make_copier(out);
}
std::unique_ptr<Engine> make_utf8_decoder(const Job&, OutputBuffer& out, const simd::Kernels&) {
  return make_copier(out);
}

}  // namespace murtav
