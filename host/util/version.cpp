/*
 * Joins the program name and build_info.h's macros into one string, with no newline after the last
 * line.
 */
#include "host/util/version.h"

#include "build_info.h"

namespace vpc {

std::string version_text(const char* program) {
  return std::string(program) + " (Tolvane) " + QZ_VERSION + "\ncommit " + QZ_COMMIT +
         "\nOPL emulators: nuked (Nuked OPL3), mame (MAME fmopl), woody (Woody's OPL), ken (Ken Silverman's), "
         "from AdPlug " + QZ_ADPLUG_VERSION;
}

}  // namespace vpc
