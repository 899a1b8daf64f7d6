// The user's own folders, as the host names them.
#pragma once
#include <string>

namespace vpc {

// Where the configuration file lives: $XDG_CONFIG_HOME/tolvane (default
// ~/.config/tolvane), or %APPDATA%\tolvane on Windows.
std::string user_config_folder();
// Where F12 saves: the pictures folder (per user-dirs.dirs, or Windows'
// known folder) with tolvane added.
std::string user_screenshot_folder();
// The folder of the running program's own file; empty when the host
// cannot tell.
std::string program_folder();

}  // namespace vpc
