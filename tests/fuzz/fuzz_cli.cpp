// Any argument vector and input through the front end: one of its messages with
// status 1, the usage text, or the conversion the names ask for, with status 0
// (or 1 where UTF-8 lost a character on its way into a page).
#include <cstdint>
#include <cstring>
#include <vector>

#include "cli/run.hpp"
#include "cli/usage.hpp"
#include "fuzz_common.hpp"
#include "util/streams.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace murtav;
  // Arguments are the NUL-separated pieces before the first 0xFF byte; the input follows it.
  const char* begin = reinterpret_cast<const char*>(data);
  const void* sep = size ? std::memchr(data, 0xFF, size) : nullptr;
  const std::size_t alen = sep ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(sep) - data) : size;
  const std::string input = sep ? std::string(begin + alen + 1, size - alen - 1) : std::string();
  std::vector<std::string> args = {"murtav"};
  for (std::size_t i = 0, j = 0; i <= alen; ++i)
    if (i == alen || begin[i] == '\0') {
      args.emplace_back(begin + j, i - j);
      j = i + 1;
    }
  if (alen == 0) args.pop_back();
  if (args.size() > 6) args.resize(6);
  std::vector<const char*> argv;
  for (const auto& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);

  test::StringInput src(input);
  test::StringOutput sink;
  const int status = run_program(static_cast<int>(args.size()), argv.data(), src, sink);
  const std::string& out = sink.data;
  static const char* const messages[] = {"Error: Insufficient number of arguments\n", "Error: Unknown input encoding\n",
                                         "Error: Unknown output encoding\n", "Error: Unicode is not supported yet\n",
                                         "Error: tra-to-tra conversion is not fully supported yet\n"};
  if (status == 1) {
    bool known = false;
    for (const char* m : messages) known = known || out == m;
    if (!known) {
      // A conversion from UTF-8 into a page that lacked a character or met
      // ill-formed UTF-8: written whole, each such as '?', and a failure.
      FUZZ_CHECK(args.size() >= 3);
      std::vector<std::string> named(args.begin() + 1, args.end());
      const Settings s = test::settings_of(named);
      FUZZ_CHECK(s.encinp == static_cast<int>(Encoding::utf8) && s.encout != ENC_TRA &&
                 s.encout != static_cast<int>(Encoding::utf8));
      FUZZ_CHECK(out == test::convert(s, input));
    }
    return 0;
  }
  FUZZ_CHECK(status == 0);
  if (args.size() == 1) {
    FUZZ_CHECK(out.rfind(RIGHTS, 0) == 0);
    return 0;
  }
  FUZZ_CHECK(args.size() >= 3);
  std::vector<std::string> named(args.begin() + 1, args.end());
  FUZZ_CHECK(out == test::convert(test::settings_of(named), input));
  return 0;
}
