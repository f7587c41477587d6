#pragma once
// Golden pictures of screens: a walk's "golden <name>" draws the window (one pixel a point)
// and holds it against <walks folder>/golden/<name>_class<N>.png, N the screen class it runs
// on, 1 or 5 (on other classes the command checks nothing). With
// QV_UPDATE_GOLDEN=1 in the environment the picture is written instead (look at it before
// committing it).
//
// Two pictures match when they are the same size and at most one pixel in 500 differs by
// more than 8 in a channel (antialiasing between font builds). The drawn screen is held
// against the golden's pixels as drawn: only a golden written anew or a mismatch costs a PNG
// encoding. A mismatch leaves the picture drawn beside the screenshots (or in TMPDIR) to
// compare.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/media/Image.h"

namespace qvsim {

// Empty when the drawn screen matches the golden file (or it was written because updating
// is asked for); otherwise why not. actualDir receives the picture drawn on a mismatch.
std::optional<std::string> matchGolden(const platform::media::ImagePtr& drawn,
                                       const std::string& goldenPath, const std::string& actualDir,
                                       bool update);

// The picture as PNG, encoded once and for speed over size: for screenshots a person looks
// at, never for goldens (whose bytes stay as Image::pngData writes them). Empty on failure.
std::vector<std::uint8_t> quickPngData(const platform::media::Image& image);

}  // namespace qvsim
