// The programs' editions as the host asks for them: flow's tables chosen
// by --language, and each line of the edition beside the Korean original's
// line in the same slot, for captions in the original.
#pragma once
#include <string>
#include <vector>

#include "host/session/session.h"

std::vector<vpc::EditionLine> intro_edition(const std::string& language);
std::vector<vpc::EditionLine> ending_edition(const std::string& language);
