#include "apps/editions.h"
#include "flow/common/startup.h"
#include "flow/ending/ending_main.h"
#include "host/session/native_faces.h"

int main(int argc, char** argv) {
  return vpc::native_main(argc, argv,
                          {"ending", ending_main, quit_program, kLaunchUsage, kLaunchArgumentCount,
                           "QZ.FNT QZ.PAL QZ.CFG DEMO.IMG QZ.MUS SPACE02.PCX", ending_edition,
                           0});  // the closing picture waits for keys
}
