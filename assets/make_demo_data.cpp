// Writes the demo data set into a folder: for now the palette (the font
// comes from the font kit).
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Success needs both the full byte count and a clean close, since buffered bytes may reach the
// disk only in fclose. The close comes first in the test so that it runs even after a short write.
bool write_file(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

// Sixteen bands of sixteen steps, three bytes a colour; the band's low three bits choose which
// channels are bright. Index 37 is band 2, step 5: level 124, giving 20, 124, 36.
std::vector<unsigned char> palette() {
  std::vector<unsigned char> p(768);
  for (int i = 0; i < 256; ++i) {
    const int band = i / 16, step = i % 16;
    const int level = 64 + step * 12;
    p[i * 3] = static_cast<unsigned char>((band & 1) ? level : step * 4);
    p[i * 3 + 1] = static_cast<unsigned char>((band & 2) ? level : step * 4);
    p[i * 3 + 2] = static_cast<unsigned char>((band & 4) ? level : step * 4 + band * 8);
  }
  p[0] = p[1] = p[2] = 0;
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_demo_data FOLDER\n");
    return 2;
  }
  const std::string dir = argv[1];
  if (!write_file(dir + "/QZ.PAL", palette())) {
    std::fprintf(stderr, "make_demo_data: cannot write into %s\n", dir.c_str());
    return 1;
  }
  return 0;
}
