// Single Images in files of their own: the Image's bytes exactly, or at an
// offset inside a larger file, or behind two 16-bit values of the caller's.
#pragma once
#include <cstdint>

#include "engine/video/image.h"

// W x H + 4 from the file's first four bytes, in 16 bits; 0 when missing.
std::uint16_t image_file_size(const char* name);
// The loaders give null when the file is missing, shorter than its header
// promises, or holds an Image too large for one 64 KiB block.
ImagePtr image_load(const char* name);
ImagePtr image_load_at(const char* name, std::uint32_t offset);
// The block keeps the file's layout: the Image begins 4 bytes in.
BlockPtr image_load_prefixed(const char* name);
