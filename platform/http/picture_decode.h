// Turns a downloaded body into a picture the UI can show.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/assets.h"

namespace rt {

// PNG, JPEG, BMP, GIF (first frame), TGA and the other formats stb_image reads, as RGBA rows from
// the top. Null, with the reason in `error`, when the body is not a picture or a side is longer
// than maxSide pixels. The picture is named after `name` (its address, for the inspector).
TextureRef decodePicture(std::string_view bytes, int maxSide, std::string name, std::string& error);

}  // namespace rt
