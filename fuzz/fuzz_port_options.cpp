// Command lines of any words (zero bytes between them) through the port
// options' parser, in a home and working folder of its own (made in the
// current one).
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/session/options.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::string home = std::filesystem::current_path() / "qz-fuzz-home";
  std::filesystem::create_directories(home);
  if (::chdir(home.c_str()) != 0) std::abort();
  ::setenv("HOME", home.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> words{"intro"};
  std::string word;
  for (std::size_t i = 0; i <= size; ++i) {
    if (i < size && data[i]) {
      word += static_cast<char>(data[i]);
    } else if (i < size || !word.empty()) {
      // The one option that writes files stays out of the fuzzer's hands.
      if (word.rfind("--write-config", 0) == 0) return 0;
      words.push_back(std::move(word));
      word.clear();
    }
  }
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  vpc::parse_port_options(static_cast<int>(words.size()), argv.data(), {"intro", "QZ", "fuzz"});
  return 0;
}
