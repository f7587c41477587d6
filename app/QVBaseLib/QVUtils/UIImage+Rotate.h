#pragma once
// Turned and mirrored copies of an image (the phone's image category "Rotate").
// Every operation returns a new image (or the image itself where stated); images are
// immutable, so these are safe from any thread.

#include "platform/media/Image.h"

struct UIImageRotate {
    using ImagePtr = platform::media::ImagePtr;

    // Orientation codes 0..7 as the platform's image orientations. Code 0 or above 7
    // returns the image itself; otherwise a new bitmap at scale 1 whose point size is the
    // source's pixel size (swapped for the quarter turns 2, 3, 6, 7).
    static ImagePtr rotate(const ImagePtr& image, int orientation);
    static ImagePtr flipVertical(const ImagePtr& image);    // rotate 5
    static ImagePtr flipHorizontal(const ImagePtr& image);  // rotate 4
    // Upright copy; the image itself when its orientation flag is already "up".
    static ImagePtr fixOrientation(const ImagePtr& image);
    // Turned by any angle, centred on a canvas the size of the turned bounding box.
    static ImagePtr imageRotatedByDegrees(const ImagePtr& image, double degrees);
    static ImagePtr imageRotatedByRadians(const ImagePtr& image, double radians);
};
