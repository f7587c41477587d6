#pragma once
// A watermark picture laid over the camera picker's view.
// Main thread only.

#include <memory>

#include "platform/media/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

struct UIImagePickerControllerQVImagePickerController {
    // With the bundle image "warterMarkImage".
    static std::shared_ptr<platform::ui::ImageView> addWatermarkImagePickerController(
        const std::shared_ptr<platform::ui::View>& pickerView);
    // Adds an image view with the image over the picker's view at (0, top, view width,
    // view height − top − 80); top is 30 on the 320-point-wide screens (size classes 1
    // and 2), 70 on all others. Returns the image view (nullptr without a view).
    static std::shared_ptr<platform::ui::ImageView> addWatermarkImagePickerControllerwaterMarkImage(
        const std::shared_ptr<platform::ui::View>& pickerView, platform::media::ImagePtr image);
};
