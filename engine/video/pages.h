// Graphics mode, the frame buffers and where drawing goes.
#pragma once
#include <cstdint>

constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 200;
constexpr int kPageBytes = kScreenWidth * kScreenHeight;

// 200 rows of 320 palette indices, top row first; no header.
struct Page {
  std::uint8_t pixels[kPageBytes];
};

// [0] the screen, [1] the back buffer that present() shows, [2] and [3]
// further off-screen pages.
extern Page* pages[4];
// Where every drawing operation writes; the screen until pages_init.
extern Page* draw_target;

Page* screen_page();  // the mode 13h window at A000h

void set_video_mode(std::uint16_t mode);
void spin_delay(std::uint16_t ms);
void pages_init();
void pages_free();
void pages_init_unbuffered();
void page_copy(Page* dst, const Page* src);
void copy_words(void* dst, const void* src, std::uint16_t n);
void page_fill(Page* page, std::uint8_t colour);
void fill_words(void* dst, std::uint8_t colour, std::uint16_t n);
void page_fill_rect(Page* page, std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                    std::uint8_t colour);
void present();
void wait_display_active();
