#include "conv/engine.hpp"

namespace murtav {

namespace {

// Between two sides that are the same code page, or the same transliteration.
class Copier final : public Engine {
 public:
  explicit Copier(OutStream& out) : out_(out) {}
  void block(const std::uint8_t* p, std::size_t n) override { out_.write(p, n); }
  void end() override {}

 private:
  OutStream& out_;
};

}  // namespace

std::unique_ptr<Engine> make_engine(const Settings& s, OutStream& out, std::uint8_t* held) {
  if (s.encinp == s.encout) return std::make_unique<Copier>(out);
  if (s.encinp == 0) return make_decoder(s, out);
  if (s.encout == 0) return make_encoder(s, out, held);
  return make_recoder(s, out);
}

}  // namespace murtav
