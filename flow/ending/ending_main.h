#pragma once

// The entry of ending: launch arguments only (port options are gone).
int ending_main(int argc, char** argv);
