#include "host/video/caption_overlay.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>

#include "host/video/caption_font.h"

namespace vpc {

namespace {

constexpr int kPad = 4;      // font pixels around a line's text, left and right
constexpr int kRow = kCaptionFontHeight + 2;  // a line's band: the glyphs and an edge above and below
constexpr int kGap = 16;     // font pixels between a block's two columns
constexpr std::size_t kOneColumn = 4;  // a block of more lines takes two columns
constexpr std::uint32_t kInk = 0xFFFFFFFFu, kEdge = 0xFF000000u, kBand = 0xB0000000u;

}  // namespace

CaptionOverlay::~CaptionOverlay() { drop(); }

void CaptionOverlay::drop() {
  if (texture_) SDL_DestroyTexture(texture_);
  texture_ = nullptr;
  stale_ = true;
}

bool CaptionOverlay::set_view(const CaptionView& view) {
  std::vector<std::string> lines;
  for (const CaptionLine& l : view.lines) lines.push_back(l.text);
  if (lines == lines_ && view.block == block_) return false;
  lines_ = std::move(lines);
  block_ = view.block;
  masks_.clear();
  column_ = 0;
  for (const std::string& line : lines_) {
    masks_.push_back(caption_font_draw(line));
    column_ = std::max(column_, masks_.back().width + 2 * kPad);
  }
  stale_ = true;
  return true;
}

// One band a line, the pixels round the ink its edge. A crawl's lines are
// each as wide as their text and centred, the newest at the bottom; a
// block's lines go down one column, or down the left and then the right
// one, each starting at its column's left.
void CaptionOverlay::build(SDL_Renderer* renderer, int columns) {
  stale_ = false;
  columns_ = columns;
  if (texture_) SDL_DestroyTexture(texture_);
  texture_ = nullptr;
  if (masks_.empty()) return;
  const std::vector<TextMask>& masks = masks_;
  const int column = column_;
  const int rows = (static_cast<int>(masks.size()) + columns - 1) / columns;
  width_ = columns * column + (columns - 1) * kGap;
  height_ = kRow * rows;
  std::vector<std::uint32_t> argb(static_cast<std::size_t>(width_) * height_, 0);
  for (std::size_t n = 0; n < masks.size(); ++n) {
    const TextMask& m = masks[n];
    const int c = static_cast<int>(n) / rows, r = static_cast<int>(n) % rows;
    const int left = c * (column + kGap) + (block_ ? kPad : (column - m.width) / 2), top = r * kRow;
    auto at = [&](int x, int y) -> std::uint32_t& { return argb[static_cast<std::size_t>(y * width_ + x)]; };
    for (int y = top; y < top + kRow; ++y) {
      for (int x = left - kPad; x < left + m.width + kPad; ++x) at(x, y) = kBand;
    }
    auto ink = [&](int x, int y) {
      return x >= 0 && x < m.width && y >= 0 && y < kCaptionFontHeight && m.ink[static_cast<std::size_t>(y * m.width + x)];
    };
    for (int y = -1; y <= kCaptionFontHeight; ++y) {
      for (int x = -1; x <= m.width; ++x) {
        if (ink(x, y)) {
          at(left + x, top + 1 + y) = kInk;
        } else if (ink(x - 1, y) || ink(x + 1, y) || ink(x, y - 1) || ink(x, y + 1)) {
          at(left + x, top + 1 + y) = kEdge;
        }
      }
    }
  }
  texture_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, width_, height_);
  if (!texture_) return;
  SDL_UpdateTexture(texture_, nullptr, argb.data(), width_ * 4);
  SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
}

// Whole multiples of the font's pixels, about a twentieth of the picture's
// height a line; smaller when the lines would not fit across, or a block
// would take more than a third of the picture's height. A long block goes
// in two columns where they fit across at the font's own size, else in
// one, which may then take more of the picture; only what does not fit
// even at the font's own size is scaled down to fit.
void CaptionOverlay::draw(SDL_Renderer* renderer, const SDL_Rect& picture) {
  if (masks_.empty() || picture.w <= 0 || picture.h <= 0) return;
  const int two = 2 * column_ + kGap;
  const int columns = block_ && masks_.size() > kOneColumn && two <= picture.w ? 2 : 1;
  if (stale_ || columns != columns_) build(renderer, columns);
  if (!texture_) return;
  int k = std::max(1, picture.h / (20 * kRow));
  while (k > 1 && (width_ * k > picture.w || (block_ && height_ * k * 3 > picture.h))) --k;
  int w = width_ * k, h = height_ * k;
  if (w > picture.w || h > picture.h) {
    const double fit = std::min(double(picture.w) / w, double(picture.h) / h);
    w = std::max(1, static_cast<int>(w * fit));
    h = std::max(1, static_cast<int>(h * fit));
  }
  const int margin = std::min(picture.h / 40, picture.h - h);
  const SDL_Rect dst{picture.x + (picture.w - w) / 2, picture.y + picture.h - margin - h, w, h};
  SDL_RenderSetClipRect(renderer, &picture);
  SDL_RenderCopy(renderer, texture_, nullptr, &dst);
  SDL_RenderSetClipRect(renderer, nullptr);
}

}  // namespace vpc
