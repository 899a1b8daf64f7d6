// The intro's three scenes before its title.
#pragma once

void scene_opening();
void scene_space();
void scene_demo02();
