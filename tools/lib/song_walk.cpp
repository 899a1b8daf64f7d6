/*
 * Plays a song through the engine's sequencer on a machine made for that walk, and reports what
 * happened. walk_song starts the music, then the song, and gives run_song a callback that samples
 * the sequencer's globals on each idle pass until song_playing is 0.
 */
#include "tools/lib/song_walk.h"

#include <chrono>
#include <memory>

#include "engine/sound/timer.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "pc/program_run.h"

namespace qz {

namespace {

vpc::Time wall_now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Asks the machine to quit once the host's clock passes a deadline: looked
// at every 10 ms of machine time, inside handlers as well.
class WallDeadline : public vpc::TimedDevice {
 public:
  // The host's time counts from construction. The sum needs vpc::kSecond to be in nanoseconds, as
  // wall_now is.
  WallDeadline(vpc::Machine& machine, double seconds)
      : machine_(machine), deadline_(wall_now() + static_cast<vpc::Time>(seconds * vpc::kSecond)) {}
  vpc::Time next_event() const override { return next_; }
  void on_event(vpc::Time now) override {
    if (wall_now() >= deadline_) machine_.request_quit();
    next_ = now + kEvery;
  }

 private:
  static constexpr vpc::Time kEvery = 10 * vpc::kMillisecond;
  vpc::Machine& machine_;
  vpc::Time deadline_;
  vpc::Time next_ = kEvery;
};

}  // namespace

void run_song(vpc::ProgramRun& run, vpc::Time song_limit, double wall_seconds, const std::function<bool()>& go_on) {
  vpc::Machine& machine = run.machine();
  WallDeadline deadline(machine, wall_seconds);
  machine.set_time_limit(song_limit);
  if (wall_seconds > 0) machine.add_timed(&deadline);
  // go_on is asked before the time is compared, so it also sees the state at the limit.
  run.run([&] {
    while (go_on() && machine.now() < song_limit) cpu_idle();
    return 0;
  });
  // The limits end the walk, not the song's stop after it.
  machine.set_time_limit(vpc::kNever);
  // The machine holds the address of a local, which must be taken back before this function
  // returns.
  machine.remove_timed(&deadline);
}

double ticks_per_second(std::uint16_t divisor) { return 1193182.0 / (divisor ? divisor : 65536); }

SongWalk walk_song(const Block& song, double song_seconds, double wall_seconds) {
  SongWalk w;
  // Gives 0 for a field past the end, so a block too short for a header can still be asked.
  auto be16 = [&song](std::size_t at) { return at + 2 <= song.size() ? (song[at] << 8) | song[at + 1] : 0; };
  w.smf = song.size() >= 4 && song[0] == 'M' && song[1] == 'T' && song[2] == 'h' && song[3] == 'd';
  w.format = be16(8);
  w.header_tracks = be16(10);

  vpc::Machine machine(vpc::ClockMode::virtual_time);
  vpc::ProgramRun run(machine);
  machine.set_opl_card(true);
  music_running = 0;
  music_init();
  w.playable = start_song(std::make_unique<Block>(song), 0) != 0;
  if (w.playable) {
    w.tracks = track_count;
    w.division = ticks_per_quarter;
    // Taken after start_song, so divisors lists only later changes, and only those an idle pass
    // sees while the song plays.
    std::uint16_t rate = timer_divisor;
    run_song(run, static_cast<vpc::Time>(song_seconds * vpc::kSecond), wall_seconds, [&] {
      if (w.first_event == 0 && song_counts.events) w.first_event = static_cast<double>(machine.now()) / vpc::kSecond;
      if (timer_divisor != rate) {
        rate = timer_divisor;
        if (song_playing) w.divisors.push_back(rate);
      }
      return song_playing != 0;
    });
    // Copied before stop_song and music_off, so the result keeps the state the walk ended in.
    w.ended = song_ended;
    w.counts = song_counts;
    w.ticks = static_cast<std::uint32_t>(song_time);
    w.seconds = static_cast<double>(machine.now()) / vpc::kSecond;
  }
  stop_song();
  music_off();
  return w;
}

}  // namespace qz
