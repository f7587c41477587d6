#pragma once
// Images the kit makes without bundle artwork: one-colour images, stretchable versions of
// bundle images, a redraw at another size, two blurs and a snapshot of a view.
//
// Each operation returns a new image, or nullptr where stated. The blurs touch no shared
// state and may run on a background queue (images are immutable); the others belong to
// the main thread (mainImage is cached without a lock, shotView draws the view tree).

#include <memory>
#include <string>

#include "platform/media/Image.h"
#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/View.h"

class QVImage {
  public:
    using ImagePtr = platform::media::ImagePtr;

    // 1 × 1 at scale 1, filled with the colour.
    static ImagePtr imageWithColor(const platform::ui::Color& color);
    // The rectangle's size at scale 1; the rectangle, at its own origin, filled with the
    // colour (an origin other than 0, 0 leaves the rest transparent).
    static ImagePtr imageWithColor(const platform::ui::Color& color,
                                   const platform::ui::Rect& frame);
    static ImagePtr handleImageWithColor(const platform::ui::Color& color,
                                         const platform::ui::Rect& rect);
    // 1 × 1 of the main colour, made once.
    static ImagePtr mainImage();

    // The named image with cap insets of half its height (top, bottom) and half its width
    // (left, right): only its centre stretches. nullptr when no image has that name.
    static ImagePtr stretchImage(const std::string& name);
    // Insets 0 at top and bottom, half the width at left and right.
    static ImagePtr stretchXImage(const std::string& name);
    // Drawn into the size (scale 1), aspect ratio not kept.
    static ImagePtr stretchImage(const ImagePtr& image, platform::ui::Size withSize);

    // Gaussian blur with the radius, cropped to the image's extent.
    static ImagePtr coreBlurImage(const ImagePtr& image, double withBlurNumber);
    // One box convolution (edges extended) of the box size for the level (see
    // vBlurBoxSize); a level below 0.01 or above 2 counts as 0.3. nullptr for no image.
    static ImagePtr vBlurImage(const ImagePtr& image, double withBlurLevel);
    // The odd box side for a level: 0.2 gives 19, 0.3 gives 29, 2 gives 199.
    static int vBlurBoxSize(double level);

    // The view's layer drawn at its bounds size and the screen's scale; nullptr for an
    // empty view.
    static ImagePtr shotView(const std::shared_ptr<platform::ui::View>& view);
};
