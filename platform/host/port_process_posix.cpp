#include "platform/host/port_process.h"

namespace vpc {

void install_program_starter() {}  // the DOS layer's execv

}  // namespace vpc
