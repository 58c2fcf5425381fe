#include "engines/engines.hpp"

namespace murtav {

// Not yet: the bytes pass as they are.
std::unique_ptr<Engine> make_utf8_to_page(const Job&, OutputBuffer& out, const simd::Kernels&) {
  return make_copier(out);
}
std::unique_ptr<Engine> make_page_to_utf8(const Job&, OutputBuffer& out, const simd::Kernels&) {
  return make_copier(out);
}

}  // namespace murtav
