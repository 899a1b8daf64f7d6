// What a build is: the project's version, the commit it was made from,
// and the OPL emulators it can play on.
#pragma once
#include <string>

namespace vpc {

std::string version_text(const char* program);

}  // namespace vpc
