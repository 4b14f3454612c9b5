// A cross-promotion tile: shows the picture of one promoted game and opens its link when tapped.
// The image's object carries the tile's button, and its first child is a decoration shown with
// the picture. The tile fetches what the manager has not fetched yet when it starts.
#pragma once

#include <cstdint>

#include "platform/core/engine.h"
#include "platform/ui/ui.h"
#include "promo/Links.h"

class LoadCp : public rt::Component {
 public:
  int32_t CpID = 0;  // the game's index in cpManager._links
  rt::Handle<rt::RawImage> YourRawImage;

  void start() override;
  // The tile's button. Reads the entry at the moment of the tap, so a link that arrived after
  // the tile appeared is the one opened.
  void OpenLink();

 private:
  Links* entry() const;  // the manager's entry now, or null
  void show(const rt::TextureRef& picture);
  rt::Routine fetchPicture();
  rt::Routine fetchLink();
};
