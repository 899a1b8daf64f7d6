#include "engine/video/pages.h"

#include <algorithm>
#include <cstring>

#include "pc/pc.h"

Page* screen_page() { return reinterpret_cast<Page*>(vga_window()); }

Page* pages[4] = {};
Page* draw_target = nullptr;  // the screen of the machine pages_init finds

void set_video_mode(std::uint16_t mode) { bios_set_video_mode(mode); }

void spin_delay(std::uint16_t ms) {
  // Each count is one full period of the memory-refresh toggle, about
  // 30.5 us, so 32768 counts make a second on any processor.
  std::int32_t count = static_cast<std::int32_t>((static_cast<std::uint32_t>(ms) << 15)) / 1000;
  while (count > 0) {
    while (port_in(0x61) & 0x10) {
    }
    while (!(port_in(0x61) & 0x10)) {
    }
    --count;
  }
}

void pages_init() {
  pages[0] = screen_page();
  for (int i = 1; i < 4; ++i) pages[i] = new Page;
  for (Page* p : pages) page_fill(p, 0);
  draw_target = pages[1];
}

void pages_free() {
  for (int i = 1; i < 4; ++i) {
    if (pages[i] != screen_page()) delete pages[i];
  }
}

void pages_init_unbuffered() {
  for (Page*& p : pages) p = screen_page();
  draw_target = screen_page();
}

void page_copy(Page* dst, const Page* src) { std::memmove(dst->pixels, src->pixels, kPageBytes); }

void copy_words(void* dst, const void* src, std::uint16_t n) {
  // Ascending word moves: an overlap with dst above src repeats the
  // source's start, as the block move does.
  auto* d = static_cast<std::uint8_t*>(dst);
  const auto* s = static_cast<const std::uint8_t*>(src);
  const std::size_t bytes = std::size_t{n} * 2;
  if (d <= s || d >= s + bytes) {
    std::memmove(d, s, bytes);
  } else {
    for (std::size_t i = 0; i < bytes; i += 2) {
      const std::uint8_t lo = s[i], hi = s[i + 1];
      d[i] = lo;
      d[i + 1] = hi;
    }
  }
}

void page_fill(Page* page, std::uint8_t colour) { std::memset(page->pixels, colour, kPageBytes); }

void fill_words(void* dst, std::uint8_t colour, std::uint16_t n) { std::memset(dst, colour, std::size_t{n} * 2); }

void page_fill_rect(Page* page, std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                    std::uint8_t colour) {
  // Outside the contract, but never outside the page: clip once per call.
  const int left = std::max<int>(x1, 0), right = std::min<int>(x2, kScreenWidth - 1);
  const int top = std::max<int>(y1, 0), bottom = std::min<int>(y2, kScreenHeight - 1);
  if (left > right || top > bottom) return;
  for (int y = top; y <= bottom; ++y) std::memset(page->pixels + y * kScreenWidth + left, colour, right - left + 1);
}

void present() { page_copy(pages[0], pages[1]); }

void wait_display_active() {
  while (port_in(0x3DA) & 0x09) {
  }
}
