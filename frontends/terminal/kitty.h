#pragma once

#include <string>
#include <string_view>

#include "display/image/picture.h"

namespace frontends {

// A picture in the kitty graphics protocol, to be shown at the cursor as image `id` (placement
// 1), the cursor left where it is: RGB, deflated, in chunks of base64. No reply is asked for.
std::string EncodeKittyImage(const display::IndexedImage& image, int id);

// Removes image `id` (all placements) from the terminal.
std::string DeleteKittyImage(int id);

// The question asked at start: a terminal that answers it shows kitty images.
inline constexpr const char* kKittyQuery = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";

// Whether to ask it on a terminal of type `term`, `tmux` being TMUX's value (null when unset):
// not within tmux or screen, which take every such string (APC) for the window's title and pass
// no image through to the terminal they run in.
bool AsksForKittyImages(std::string_view term, const char* tmux);

}  // namespace frontends
