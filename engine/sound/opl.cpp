#include "engine/sound/opl.h"

#include "platform/pc.h"

std::uint16_t opl_init(std::uint16_t) {
  // The card is not on this machine yet: nothing answers at its ports.
  return 0;
}
