// The captions over the bottom of the window's picture: the caption frame
// shown now (a crawl's three newest lines, or a still screen's block whole,
// in two columns when it is long), white with a dark edge on a dark band,
// in the font kit's glyphs scaled with the window, smaller where they
// must be, and never cut. Drawn by the renderer over the picture, never into the 320x200
// screen the machine made.
#pragma once
#include <string>
#include <vector>

#include "host/video/caption_font.h"
#include "host/video/caption_lines.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Rect;

namespace vpc {

class CaptionOverlay {
 public:
  CaptionOverlay() = default;
  ~CaptionOverlay();
  CaptionOverlay(const CaptionOverlay&) = delete;
  CaptionOverlay& operator=(const CaptionOverlay&) = delete;

  // True when it differs from the one drawn last.
  bool set_view(const CaptionView& view);
  // Over `picture` (where the picture is on the window); nothing without lines.
  void draw(SDL_Renderer* renderer, const SDL_Rect& picture);
  // The renderer is going: its texture goes first.
  void drop();

 private:
  void build(SDL_Renderer* renderer, int columns);

  std::vector<std::string> lines_;
  std::vector<TextMask> masks_;  // the lines drawn in the font
  int column_ = 0;               // the widest line's band, in font pixels
  int columns_ = 0;              // of the texture
  bool block_ = false;
  bool stale_ = true;
  SDL_Texture* texture_ = nullptr;
  int width_ = 0, height_ = 0;  // of the texture, in font pixels
};

}  // namespace vpc
