// Command lines of any words (zero bytes between them) through the port
// options' parser.
#include <string>
#include <vector>

#include "platform/host/options.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> words{"intro"};
  std::string word;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i]) {
      word += static_cast<char>(data[i]);
    } else {
      words.push_back(std::move(word));
      word.clear();
    }
  }
  if (!word.empty()) words.push_back(word);
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  vpc::parse_port_options(static_cast<int>(words.size()), argv.data(), "intro", "QZ");
  return 0;
}
