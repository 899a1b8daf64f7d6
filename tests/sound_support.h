// What the sound tests share: a recorder on the AdLib card's ports and a
// builder of Standard MIDI Files.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "pc/machine.h"

// Sits on 0x388/0x389 in front of the card (or of nothing) and records
// each register write and the status reads after each port write.
class OplRecorder : public vpc::PortDevice {
 public:
  OplRecorder(vpc::Machine& m, bool card) : m_(m), card_(card) { m.map_ports(0x388, 0x389, this); }
  ~OplRecorder() override { m_.set_opl_card(card_); }
  std::uint8_t port_read(std::uint16_t port) override {
    ++reads_since_write;
    return card_ ? m_.opl_card.port_read(port) : 0xFF;
  }
  void port_write(std::uint16_t port, std::uint8_t value) override {
    read_counts.push_back(reads_since_write);
    reads_since_write = 0;
    if (port == 0x388) {
      reg_ = value;
    } else {
      writes.emplace_back(reg_, value);
    }
    if (card_) m_.opl_card.port_write(port, value);
  }
  std::vector<std::pair<int, int>> writes;  // (register, value)
  std::vector<int> read_counts;             // status reads before each port write
  int reads_since_write = 0;
  // The last value written to a register, or -1.
  int last(int reg) const {
    for (auto it = writes.rbegin(); it != writes.rend(); ++it) {
      if (it->first == reg) return it->second;
    }
    return -1;
  }
  int count(int reg) const {
    int n = 0;
    for (const auto& w : writes) n += w.first == reg;
    return n;
  }

 private:
  vpc::Machine& m_;
  bool card_;
  std::uint8_t reg_ = 0;
};

// A Standard MIDI File, track by track.
class Smf {
 public:
  explicit Smf(int division = 96) : division_(division) {}
  Smf& track() {
    tracks_.emplace_back();
    return *this;
  }
  // An event after `delta` ticks: raw bytes after the delta.
  Smf& event(std::uint32_t delta, std::vector<std::uint8_t> bytes) {
    auto& t = tracks_.back();
    vlq(t, delta);
    t.insert(t.end(), bytes.begin(), bytes.end());
    return *this;
  }
  Smf& tempo(std::uint32_t delta, std::uint32_t us) {
    return event(delta, {0xFF, 0x51, 0x03, std::uint8_t(us >> 16), std::uint8_t(us >> 8), std::uint8_t(us)});
  }
  Smf& end(std::uint32_t delta = 0) { return event(delta, {0xFF, 0x2F, 0x00}); }
  std::vector<std::uint8_t> bytes(int claimed_tracks = -1) const {
    std::vector<std::uint8_t> out = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1};
    const int n = claimed_tracks >= 0 ? claimed_tracks : static_cast<int>(tracks_.size());
    out.push_back(std::uint8_t(n >> 8));
    out.push_back(std::uint8_t(n));
    out.push_back(std::uint8_t(division_ >> 8));
    out.push_back(std::uint8_t(division_));
    for (const auto& t : tracks_) {
      const std::uint32_t len = static_cast<std::uint32_t>(t.size());
      for (std::uint8_t b : {std::uint8_t('M'), std::uint8_t('T'), std::uint8_t('r'), std::uint8_t('k'),
                             std::uint8_t(len >> 24), std::uint8_t(len >> 16), std::uint8_t(len >> 8), std::uint8_t(len)})
        out.push_back(b);
      out.insert(out.end(), t.begin(), t.end());
    }
    return out;
  }

 private:
  static void vlq(std::vector<std::uint8_t>& t, std::uint32_t v) {
    std::uint8_t buf[5];
    int n = 0;
    buf[n++] = v & 0x7F;
    while (v >>= 7) buf[n++] = 0x80 | (v & 0x7F);
    while (n) t.push_back(buf[--n]);
  }
  int division_;
  std::vector<std::vector<std::uint8_t>> tracks_;
};
