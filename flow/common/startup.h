// What both programs share around their scenes: the launch guard,
// start-up, shutdown, the sound configuration and the credits.
#pragma once
#include <cstdint>
#include <string_view>

// The suite's launcher starts the programs with these arguments, and
// intro hands the same list on to the game and the demo.
inline constexpr const char* kLaunchArguments[] = {"QZ"};
inline constexpr int kLaunchArgumentCount = 1;
inline constexpr const char* kLaunchUsage = "QZ (as the suite's launcher passes it)";

// QZ.CFG: music on, volume percent, FM (nonzero) or speaker (0).
struct SoundConfig {
  std::int16_t cfg_music = 0;
  std::int16_t cfg_volume = 100;
  std::int16_t cfg_fm = 0;
};
extern SoundConfig sound_config;

extern bool ending_program;       // ending's shutdown goes back to text mode

// What the program's load does before its main runs: the variables of the
// programs and of the engine's drivers at their initial values, so a
// program run after another in the same process starts as if alone.
void program_load();
// Only the count is compared, not the text.
bool launch_guard_passes(int argc);
// QZ.FNT and QZ.PAL are there and long enough; otherwise one line on
// standard error naming the file, before anything changes on the screen.
bool required_files_present();
void startup();
void shutdown();
bool file_exists(const char* name);
void print_credits();
// ESC: music off, shutdown, text mode, credits.
void esc_exit();
// A quit request (window closed, signal) ends the program through its
// shutdown, once.
void quit_program();

// "%d %d %d" over the file's text: numbers until the first mismatch.
SoundConfig parse_sound_config(std::string_view text);
