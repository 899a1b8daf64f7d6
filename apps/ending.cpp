/*
 * Hands the command line to the shared native session as kEndingProgram.
 */
#include "apps/programs.h"
#include "host/session/native_faces.h"

int main(int argc, char** argv) { return vpc::native_main(argc, argv, kEndingProgram); }
