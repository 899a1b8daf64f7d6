#include "host/video/caption_overlay.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>

#include "host/video/caption_font.h"

namespace vpc {

namespace {

constexpr int kPad = 4;      // font pixels around a line's text, left and right
constexpr int kRow = kCaptionFontHeight + 2;  // a line's band: the glyphs and an edge above and below
constexpr std::uint32_t kInk = 0xFFFFFFFFu, kEdge = 0xFF000000u, kBand = 0xB0000000u;

}  // namespace

std::vector<std::string> caption_texts(const std::vector<CaptionLine>& lines) {
  constexpr std::size_t kMost = 3;
  std::vector<std::string> out;
  for (std::size_t i = lines.size() > kMost ? lines.size() - kMost : 0; i < lines.size(); ++i) out.push_back(lines[i].text);
  return out;
}

CaptionOverlay::~CaptionOverlay() { drop(); }

void CaptionOverlay::drop() {
  if (texture_) SDL_DestroyTexture(texture_);
  texture_ = nullptr;
  stale_ = true;
}

bool CaptionOverlay::set_lines(const std::vector<std::string>& lines) {
  if (lines == lines_) return false;
  lines_ = lines;
  stale_ = true;
  return true;
}

// One band a line, each as wide as its text and centred, the newest at the
// bottom; the pixels round the ink are the edge.
void CaptionOverlay::build(SDL_Renderer* renderer) {
  stale_ = false;
  if (texture_) SDL_DestroyTexture(texture_);
  texture_ = nullptr;
  if (lines_.empty()) return;
  std::vector<TextMask> masks;
  width_ = 0;
  for (const std::string& line : lines_) {
    masks.push_back(caption_font_draw(line));
    width_ = std::max(width_, masks.back().width + 2 * kPad);
  }
  height_ = kRow * static_cast<int>(masks.size());
  std::vector<std::uint32_t> argb(static_cast<std::size_t>(width_) * height_, 0);
  for (std::size_t n = 0; n < masks.size(); ++n) {
    const TextMask& m = masks[n];
    const int left = (width_ - m.width) / 2, top = static_cast<int>(n) * kRow;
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
// height a line, narrower when the lines would not fit across.
void CaptionOverlay::draw(SDL_Renderer* renderer, const SDL_Rect& picture) {
  if (stale_) build(renderer);
  if (!texture_ || picture.w <= 0 || picture.h <= 0) return;
  int k = std::max(1, picture.h / (20 * kRow));
  while (k > 1 && width_ * k > picture.w) --k;
  const int margin = picture.h / 40;
  const SDL_Rect dst{picture.x + (picture.w - width_ * k) / 2, picture.y + picture.h - margin - height_ * k,
                     width_ * k, height_ * k};
  SDL_RenderSetClipRect(renderer, &picture);
  SDL_RenderCopy(renderer, texture_, nullptr, &dst);
  SDL_RenderSetClipRect(renderer, nullptr);
}

}  // namespace vpc
