// Paths the user typed, and the user's own folders. Every path is made
// absolute against the folder it was typed in, before the program moves
// to its data folder. Outputs are checked before a run starts and made,
// with their parent folders, only when the first byte is written.
#pragma once
#include <optional>
#include <string>

#include "host/util/port_folders.h"  // the user's own folders

namespace vpc {

// Absolute against the current folder; empty stays empty.
std::string absolute_path(const std::string& path);

// Why a file could not be written there, or nothing when it can (the file
// need not exist; missing parent folders are made at the first write).
std::optional<std::string> output_file_problem(const std::string& path);
// The same for a folder that files are written into.
std::optional<std::string> output_folder_problem(const std::string& path);

// Makes the folders above `path`, or says why not.
std::optional<std::string> make_parent_folders(const std::string& path);

}  // namespace vpc
