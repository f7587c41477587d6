#pragma once
// Names the app asked Image::named() for that the resources lack: how the simulator's audit
// finds pictures a page names but nobody drew.
//
// Any thread.

#include <string>
#include <vector>

namespace platform::media {

// The names asked for and not found since the last call, in order, each once (empty names
// are not counted).
std::vector<std::string> takeMissingImageNames();

}  // namespace platform::media
