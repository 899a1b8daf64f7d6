// The two programs as every host starts them: their entry points, launch
// arguments, data files and editions, once for the native mains and the
// page.
#pragma once
#include "apps/editions.h"
#include "flow/common/startup.h"
#include "flow/ending/ending_main.h"
#include "flow/intro/intro_main.h"
#include "host/session/session.h"

// Both programs read and start their files in one data folder: an output
// of either may write over none of them.
inline constexpr const char* kSuiteFiles =
    "QZ.FNT QZ.PAL QZ.CFG DEMO.IMG QZ.MUS OPEN1.PCX SPACE.PCX SPACE02.PCX DEMO02.PCX DEMO03.PCX QZ.GAM QZ.DEM";

inline constexpr vpc::ProgramInfo kIntroProgram{
    "intro", intro_main, quit_program, kLaunchUsage, kLaunchArgumentCount,
    "QZ.FNT QZ.PAL QZ.CFG DEMO.IMG QZ.MUS OPEN1.PCX SPACE.PCX DEMO02.PCX DEMO03.PCX QZ.GAM QZ.DEM", kSuiteFiles,
    intro_edition, 76.5};  // the scenes and the title, until it hands over
inline constexpr vpc::ProgramInfo kEndingProgram{
    "ending", ending_main, quit_program, kLaunchUsage, kLaunchArgumentCount,
    "QZ.FNT QZ.PAL QZ.CFG DEMO.IMG QZ.MUS SPACE02.PCX", kSuiteFiles,
    ending_edition, 0};  // the closing picture waits for keys
