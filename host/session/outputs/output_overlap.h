// No output over what the run reads or another output writes: two names
// of one file (links, another spelling of a folder) are found by the
// file's identity, a file not made yet by its folder and name, and a file
// the program reads or starts in its data folder by its name as DOS finds
// it, without regard to case and whether it is there or not. Devices and
// pipes (/dev/null, /dev/stdout) are never one file with another.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "host/session/options.h"

namespace vpc {

// A file the run reads, as the refusal names it: "the key script".
struct RunInput {
  std::string what;
  std::string path;
};

// One line naming both, or nothing. `data_files`: the names the program
// reads or starts in `data_folder`, separated by blanks.
Problem overlap_problem(const std::vector<OutputPath>& outputs, const std::vector<RunInput>& inputs,
                        const std::string& data_folder, std::string_view data_files);

}  // namespace vpc
