#include "flow/common/startup.h"
#include "flow/ending/ending_main.h"
#include "host/session/run.h"

int main(int argc, char** argv) {
  return vpc::host_main(argc, argv, {"ending", ending_main, quit_program, kLaunchUsage});
}
