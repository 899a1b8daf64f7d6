/*
 * The version without a compositor to ask: callers get null.
 */
#include "host/video/compositor_refreshes.h"

namespace vpc {

std::unique_ptr<RefreshSource> open_compositor_refreshes() { return nullptr; }

}  // namespace vpc
