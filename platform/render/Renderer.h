#pragma once
// Draws a view tree into pixels with Cairo and Pango: window screenshots for the
// simulator, and view snapshots for the app (blurred backgrounds).
//
// Guarantees:
//  - Main thread only (text is laid out with the toolkit's measuring context, so labels
//    are drawn exactly as they were measured).
//  - The view is laid out first (layoutIfNeeded), as the phone does before a frame.
//  - The view fills the image from its bounds origin: its own position and transform are
//    ignored, its alpha and hidden flag are honoured. Subviews are drawn back to front
//    with their frame, bounds origin (scroll offset), transform, alpha, hidden flag and
//    clipping, as they show: a finished animation kept on its layer with a forwards fill
//    holds its end value (position, bounds, transform, opacity; strokeStart/End of shape
//    layers), running ones are not drawn in between; layers with background, corner
//    radius, border, shadow, mask, contents and shape/gradient sublayers (sublayers under
//    the subviews).
//  - Deterministic: the same tree at the same scale gives the same pixels and the same
//    PNG bytes (no timestamps; gray antialiasing, no hinting).
//  - The image is width × scale by height × scale pixels (rounded up), transparent where
//    nothing is drawn.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/media/Image.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace platform::render {

// scale 0: the main screen's scale. nullptr for an empty view, a scale <= 0 or an image
// beyond Cairo's size limit.
std::shared_ptr<media::Image> renderView(ui::View& view, double scale = 0);

// The snapshot as PNG bytes; empty when renderView gives nothing.
std::vector<std::uint8_t> renderToPNGData(ui::View& view, double scale = 0);

// What the phone's screen shows of the window: the window and, while the keyboard is up
// over it (Application::coveringKeyboardFrame), the keyboard in front (the focused field's
// accessory bar on top, then its own input view or a plain panel of key caps).
std::shared_ptr<media::Image> renderScreen(ui::Window& window, double scale = 0);
std::vector<std::uint8_t> renderScreenToPNGData(ui::Window& window, double scale = 0);

// Writes the screen's picture of the window (renderScreen) to `path` as PNG; false when
// nothing could be drawn or written.
bool renderWindowToPNG(ui::Window& window, const std::string& path, double scale = 0);

}  // namespace platform::render
