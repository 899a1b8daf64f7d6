#pragma once

// The entry of intro: launch arguments only (port options are gone).
int intro_main(int argc, char** argv);
