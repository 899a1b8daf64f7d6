// The mouse through the DOS driver, and a pointer of our own drawn with a
// save-under at the mouse position.
#pragma once
#include <cstdint>

#include "engine/video/image.h"

extern std::uint16_t mouse_present;
extern std::int16_t mouse_x, mouse_y;
extern std::int16_t mouse_prev_x, mouse_prev_y;
extern std::uint16_t mouse_buttons;
extern std::uint16_t mouse_left, mouse_right;
extern std::uint16_t mouse_prev_left, mouse_prev_right;
extern const Image* pointer_image;
extern std::int16_t pointer_hot_x, pointer_hot_y;
extern ImagePtr pointer_saved;
extern std::uint16_t pointer_drawn;

extern const Image& arrow_pointer;
extern const Image& hand_pointer;
extern const Image& small_arrow_pointer;

std::uint16_t mouse_init();
void mouse_show_cursor();
void mouse_hide_cursor();
void mouse_poll();
void mouse_move_to(std::int16_t x, std::int16_t y);
void mouse_set_range(std::int16_t max_x, std::int16_t max_y);
void mouse_set_cursor_shape(const std::uint8_t* mask, std::int16_t hot_x, std::int16_t hot_y);
// A missing or short file sets nothing.
void mouse_load_cursor_shape(const char* name, std::int16_t hot_x, std::int16_t hot_y);
void pointer_paint();
void pointer_draw();
void pointer_erase();
void pointer_set_image(const Image* image, std::int16_t hot_x, std::int16_t hot_y);
void pointer_update();
void wait_press_or_key();
void wait_release_or_key();
