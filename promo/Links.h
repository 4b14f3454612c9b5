// One promoted game of the cross-promotion table: where its picture and store link come from and,
// once fetched, the picture and the link themselves.
#pragma once

#include <string>

#include "platform/core/assets.h"

struct Links {
  std::string name;      // for the designers; the game never reads it
  std::string TextUrl;   // a text whose whole body is the game's link
  std::string ImageUrl;  // the game's picture
  // Opened on a tap exactly as fetched, line breaks and all; empty while there is none.
  std::string Link;
  rt::TextureRef CpTexture;  // empty until downloaded
};
