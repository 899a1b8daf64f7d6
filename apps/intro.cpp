/*
 * Runs the intro through native_main, passing its entry point, quit function, launch arguments,
 * data file names and edition lines; the result becomes the exit status.
 */
#include "apps/editions.h"
#include "flow/common/startup.h"
#include "flow/intro/intro_main.h"
#include "host/session/native_faces.h"

int main(int argc, char** argv) {
  return vpc::native_main(argc, argv,
                          {"intro", intro_main, quit_program, kLaunchUsage, kLaunchArgumentCount,
                           "QZ.FNT QZ.PAL QZ.CFG DEMO.IMG QZ.MUS OPEN1.PCX SPACE.PCX DEMO02.PCX DEMO03.PCX QZ.GAM QZ.DEM",
                           intro_edition, 76.5});  // the scenes and the title, until it hands over
}
