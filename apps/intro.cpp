#include "flow/common/startup.h"
#include "flow/intro/intro_main.h"
#include "host/session/run.h"

int main(int argc, char** argv) {
  return vpc::host_main(argc, argv, {"intro", intro_main, quit_program, kLaunchUsage});
}
