#include "engines/engines.hpp"

namespace murtav {

namespace {

// Between two sides that are the same code page, or the same transliteration.
class Copier final : public Engine {
 public:
  explicit Copier(OutputBuffer& out) : out_(out) {}
  void block(const std::uint8_t* p, std::size_t n) override { out_.write(p, n); }
  void end() override {}

 private:
  OutputBuffer& out_;
};

}  // namespace

std::unique_ptr<Engine> make_copier(OutputBuffer& out) { return std::make_unique<Copier>(out); }

}  // namespace murtav
