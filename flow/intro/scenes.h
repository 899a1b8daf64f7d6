// The intro's three scenes before its title.
#pragma once

void scene_opening();
void scene_space();
void scene_demo02();

// One frame of the prologue into pages[1] (over the picture already
// there), with its top line at `top`.
void draw_prologue_frame(int top);
