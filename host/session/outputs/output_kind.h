// One kind of output of a run (PNG frames, the hash log, a WAV file, a
// recording, the register log, the captions), as the session meets it:
// the options it adds, the files it names, what it checks before the run
// and how its sink is made. The session walks the family and knows none
// of them by name, so a new output is its own file here, named once in
// the family's list (output_family.cpp).
#pragma once
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/session/options.h"
#include "host/sinks/sink.h"

namespace CLI {
class App;
}

namespace vpc {

class Machine;
class OutputHost;

// What an output refused before the run says, and the exit status: 2 for
// what the user asked, 1 for a broken installation.
struct Refusal {
  std::string line;
  int status = 2;
};

// The sinks of one run as the family makes them, in the family's order,
// each handed to the host as it comes; they live as long as this does.
class RunOutputs {
 public:
  RunOutputs(Machine& machine, PortOptions& options, OutputHost& host)
      : machine(machine), options(options), host_(host) {}
  void add(std::unique_ptr<Sink> sink);
  // Where a sink tells its failure: the run's (Machine::fail: the first
  // one said in one line, the run ended, its status 1), in the sink's
  // words, which name its file.
  OutputFailure fails_the_run() const;
  // The first sink of type T made so far; nothing when there is none.
  template <class T>
  T* find() const {
    for (const auto& s : sinks_) {
      if (auto* t = dynamic_cast<T*>(s.get())) return t;
    }
    return nullptr;
  }
  // The mixer's rate the first sink that takes sound asks for; 0: none does.
  int sound_rate() const;
  // The screen as the program left it, once more to the sinks that keep it.
  void last_frame(const Vga& vga, Time t) const;

  Machine& machine;
  PortOptions& options;  // a kind may tell the screen what its sink offers

 private:
  OutputHost& host_;
  std::vector<std::unique_ptr<Sink>> sinks_;
};

class OutputKind {
 public:
  virtual ~OutputKind() = default;
  // Its options of one run, kept in `choices`.
  virtual void add_options(CLI::App&, OutputChoices&) const {}
  // The files and folders it writes, as the user named them; none when
  // it is not asked for.
  virtual std::vector<OutputPath> paths(const PortOptions&) const { return {}; }
  // What else must hold before the run, once every path can be written.
  virtual std::optional<Refusal> check(const PortOptions&) const { return std::nullopt; }
  // Its sink, when asked for, added to `run`; or why it cannot be (still
  // before the run).
  virtual std::optional<Refusal> make(RunOutputs& run) const = 0;
};

// Every kind, in the order their sinks see each stream.
std::span<const OutputKind* const> output_family();

// Before the run: every path named can be written, no output writes over
// a file the run reads (`data_files`: those of the data folder, the suite's)
// or another output, and each kind's own check.
std::optional<Refusal> refuse_outputs(const PortOptions& o, std::string_view data_files);

}  // namespace vpc
