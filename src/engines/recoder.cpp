#include "engines/engines.hpp"
#include "tables/recode_rows.hpp"

namespace murtav {

namespace {

class Recoder final : public Engine {
 public:
  Recoder(const Job& job, OutputBuffer& out, const simd::Kernels& k)
      : table_(make_recode_table(job.from, job.to)), recode_(k.recode), out_(out) {}
  void block(const std::uint8_t* p, std::size_t n) override {
    while (n > 0) {
      const std::size_t k = n < STREAM_BLOCK ? n : STREAM_BLOCK;
      recode_(table_, p, out_.reserve(k), k);
      out_.commit(k);
      p += k;
      n -= k;
    }
  }
  // In place the map reads and writes the same lines, and the buffer is not touched.
  void block_overwriting(std::uint8_t* p, std::size_t n) override {
    recode_(table_, p, p, n);
    out_.pass(p, n);
  }
  void end() override {}

 private:
  const RecodeTable table_;
  const simd::Recode recode_;
  OutputBuffer& out_;
};

}  // namespace

std::unique_ptr<Engine> make_recoder(const Job& job, OutputBuffer& out, const simd::Kernels& k) {
  return std::make_unique<Recoder>(job, out, k);
}

}  // namespace murtav
