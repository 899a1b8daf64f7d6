// Paths the user typed, and the user's own folders. Every path is made
// absolute against the folder it was typed in, before the program moves
// to its data folder. Outputs are checked before a run starts and made
// only when the first byte is written, in a folder that is there; the
// frames folder alone is made before the run (make_folder), as the check
// that it can be, and the screenshots folder at the first screenshot.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "host/util/port_folders.h"  // the user's own folders
#include "host/util/problem.h"

namespace vpc {

// Absolute against the current folder; empty stays empty.
std::string absolute_path(const std::string& path);

// Why a file could not be written there, or nothing when it can (the file
// need not exist; its folder must). A file written back into (`seeks`)
// may be a character device such as /dev/null, but no pipe or socket.
Problem output_file_problem(const std::string& path, bool seeks = false);
// The same for a folder that files are written into.
Problem output_folder_problem(const std::string& path);

// Makes the folders above `path`, or says why not.
Problem make_parent_folders(const std::string& path);

// Makes the folder `path` and the folders missing above it, or says why
// not (and makes none). `made` gets those it made, outermost first.
Problem make_folder(const std::string& path, std::vector<std::string>& made);
// Removes them again, innermost first, those that are still empty.
void remove_made_folders(const std::vector<std::string>& made);

}  // namespace vpc
