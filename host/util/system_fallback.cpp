// Linked into a program that reads real files with no host attached (the
// tools' loaders, the tests on a bare machine, the fuzz targets, the
// benchmarks): DOS finds them on this system. Linking it in is what
// installs it; the programs that run a session never need it.
#include "host/util/system_host.h"

namespace {

vpc::SystemHost g_system;
const bool g_installed = (vpc::set_fallback_system(&g_system), true);

}  // namespace
