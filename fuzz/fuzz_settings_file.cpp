// A configuration file of any bytes, read by a run with the launch
// arguments: each line tried alone, then the settings merged with the
// command line. It never writes a file.
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "host/session/options.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string config = std::string("--config=") + input_file(data, size);
  std::vector<std::string> words{"intro", config, "--video=headless", "QZ"};
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  vpc::parse_port_options(static_cast<int>(words.size()), argv.data(), {"intro", "QZ", "fuzz"});
  return 0;
}
