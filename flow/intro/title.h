// The title screen and the start of the game or the demo.
#pragma once

enum class TitleEnd {
  ran_out,       // 160 frames without a key
  esc,           // ESC: the caller takes the ESC way out
  no_game,       // a key, but no QZ.GAM: shutdown has run, the demo follows
  game_failed,   // QZ.GAM there but it would not start: shutdown has run
};

TitleEnd title_screen();
// Starts the program in overlay mode with argument 0 its name and the
// launch arguments; returns only when it could not be started.
void start_program(const char* name);
