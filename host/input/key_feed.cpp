/*
 * Sends key presses and releases to the machine's keyboard, holding a release back until the key
 * has been down for kMinimumPress and the keyboard has taken the bytes sent up to its press.
 * press() records the key in down_; release() sends the break bytes at once or marks the entry for
 * on_event(), which next_event() times. With exact_ set, nothing is recorded or held.
 */
#include "host/input/key_feed.h"

#include <algorithm>

#include "pc/machine.h"

namespace vpc {

namespace {
bool same_key(const KeyInfo& a, const KeyInfo& b) { return a.code == b.code && a.extended == b.extended; }
}  // namespace

void KeyFeed::send(const std::vector<std::uint8_t>& bytes) {
  for (std::uint8_t b : bytes) machine_.keyboard.send(b);
}

void KeyFeed::press(const KeyInfo& key) {
  auto it = std::find_if(down_.begin(), down_.end(), [&](const Down& d) { return same_key(d.key, key); });
  if (it != down_.end() && it->release_waiting) {
    // Pressed again before its release went out: that release first.
    send(break_bytes(key));
    down_.erase(it);
    // erase() made the iterator invalid; end() makes the code below record a new press with its
    // own time.
    it = down_.end();
  }
  send(make_bytes(key));
  if (exact_) return;
  if (it == down_.end()) {
    down_.push_back({key, machine_.now(), machine_.keyboard.bytes_sent()});
  } else {
    // The press time stays the first one's, but a release now waits for the repeat's bytes too.
    it->taken_after = machine_.keyboard.bytes_sent();  // a repeat
  }
  machine_.reschedule();
}

void KeyFeed::release(const KeyInfo& key) {
  auto it = std::find_if(down_.begin(), down_.end(), [&](const Down& d) { return same_key(d.key, key); });
  if (exact_ || it == down_.end() || may_release(*it, machine_.now())) {
    if (it != down_.end()) down_.erase(it);
    send(break_bytes(key));
    return;
  }
  it->release_waiting = true;
  machine_.reschedule();
}

bool KeyFeed::may_release(const Down& d, Time now) const {
  return now >= d.pressed + kMinimumPress && machine_.keyboard.bytes_taken() >= d.taken_after;
}

Time KeyFeed::next_event() const {
  Time next = kNever;
  for (const Down& d : down_) {
    if (!d.release_waiting) continue;
    const Time due = d.pressed + kMinimumPress;
    // With bytes still untaken, look again after kRecheck, but not before the minimum press is
    // over: due 50 and recheck 30 give 50.
    next = std::min(next, machine_.keyboard.bytes_taken() >= d.taken_after ? due : std::max(due, machine_.now() + kRecheck));
  }
  return next;
}

void KeyFeed::on_event(Time now) {
  for (auto it = down_.begin(); it != down_.end();) {
    if (it->release_waiting && may_release(*it, now)) {
      send(break_bytes(it->key));
      it = down_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace vpc
