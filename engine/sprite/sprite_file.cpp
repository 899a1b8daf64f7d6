/*
 * Loads images by reading the width and height first, working out the block size from them and
 * accepting the file only if every promised byte arrives. The DosFile is local to each call, and
 * the caller owns the returned block.
 */
#include "engine/sprite/sprite_file.h"

#include "pc/dos/dos.h"

namespace {

constexpr std::uint32_t kBlockLimit = 65535;

std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// Reads an Image whose header starts at `offset`; null as the loaders say.
ImagePtr load_image(vpc::DosFile& f, std::uint32_t offset) {
  std::uint8_t head[4];
  if (!f.seek(offset) || f.read(head, 4) != 4) return nullptr;
  // Computed in 32 bits, where even 65535 x 65535 + 4 fits, so the limit test sees the true size.
  const std::uint32_t size = std::uint32_t{le16(head)} * le16(head + 2) + 4;
  if (size > kBlockLimit) return nullptr;
  auto img = std::make_unique<Image>(size);
  // Back to the start, because the Image includes the four header bytes just read.
  if (!f.seek(offset) || f.read(img->data(), size) != size) return nullptr;
  return img;
}

}  // namespace

std::uint16_t image_file_size(const char* name) {
  vpc::DosFile f;
  std::uint8_t head[4];
  if (!f.open(name) || f.read(head, 4) != 4) return 0;
  // A 256x256 image gives 65540, which comes back as 4.
  return static_cast<std::uint16_t>(std::uint32_t{le16(head)} * le16(head + 2) + 4);  // kept to 16 bits
}

ImagePtr image_load(const char* name) { return image_load_at(name, 0); }

ImagePtr image_load_at(const char* name, std::uint32_t offset) {
  vpc::DosFile f;
  if (!f.open(name)) return nullptr;
  return load_image(f, offset);
}

BlockPtr image_load_prefixed(const char* name) {
  vpc::DosFile f;
  std::uint8_t head[8];
  if (!f.open(name) || f.read(head, 8) != 8) return nullptr;
  const std::uint32_t pixels = std::uint32_t{le16(head + 4)} * le16(head + 6);
  if (pixels + 8 > kBlockLimit) return nullptr;
  auto block = std::make_unique<Block>(pixels + 8);
  std::copy(head, head + 8, block->begin());
  // The file position is already past the eight header bytes, so the pixels follow without a seek.
  if (f.read(block->data() + 8, pixels) != pixels) return nullptr;
  return block;
}
