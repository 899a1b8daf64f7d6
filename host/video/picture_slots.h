// The converted pictures that the machine's frames waiting for their
// display refreshes show (presenter.h): the newest two stay while a third
// is made, and the one on screen is drawn from where it is, so four do.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "host/video/frame.h"
#include "host/video/presenter.h"

namespace vpc {

class PictureSlots {
 public:
  // The picture of a new frame, in a slot that neither the newest two nor
  // the one on screen holds; it becomes the newest.
  std::uint32_t* make_newest() {
    int slot = 0;
    while (slot == newest_ || slot == previous_ || slot == shown_) ++slot;
    std::vector<std::uint32_t>& picture = pictures_[static_cast<std::size_t>(slot)];
    picture.resize(kScreenPixels);
    previous_ = newest_;
    newest_ = slot;
    return picture.data();
  }
  int newest() const { return newest_; }
  int shown() const { return shown_; }

  // The picture of `slot` goes on screen: it, or nothing when it is there already.
  const std::uint32_t* show(int slot) {
    if (slot == shown_) return nullptr;
    shown_ = slot;
    return pictures_[static_cast<std::size_t>(slot)].data();
  }

  // The first of the frames waiting that shows a picture not on screen.
  const MachineFrame* first_new(const FramePicker& picker) const {
    for (const MachineFrame& f : picker.waiting()) {
      if (f.picture != shown_) return &f;
    }
    return nullptr;
  }

  // None is on screen or waiting any more: the next frame is made afresh.
  void forget() { newest_ = previous_ = shown_ = -1; }

 private:
  std::array<std::vector<std::uint32_t>, 4> pictures_;
  int newest_ = -1, previous_ = -1, shown_ = -1;
};

}  // namespace vpc
