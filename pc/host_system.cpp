/*
 * Holds the process-wide fallback system; setting null restores the empty one. The pointer is not
 * owned.
 */
#include "pc/host_system.h"

namespace vpc {

namespace {
HostSystem g_nothing;
HostSystem* g_fallback = &g_nothing;
}  // namespace

HostSystem& fallback_system() { return *g_fallback; }
void set_fallback_system(HostSystem* system) { g_fallback = system ? system : &g_nothing; }

}  // namespace vpc
