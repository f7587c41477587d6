/*
 * Lays an image view over the picker's view, with its frame worked out from that view's bounds.
 * The shorter call looks up the named image and hands it to the longer one, which does all the
 * layout.
 */
#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCategory/UIImagePickerController+QVImagePickerController.h"

std::shared_ptr<platform::ui::ImageView>
UIImagePickerControllerQVImagePickerController::addWatermarkImagePickerController(
    const std::shared_ptr<platform::ui::View>& pickerView) {
    return addWatermarkImagePickerControllerwaterMarkImage(
        pickerView, platform::media::Image::named("warterMarkImage"));
}

std::shared_ptr<platform::ui::ImageView>
UIImagePickerControllerQVImagePickerController::addWatermarkImagePickerControllerwaterMarkImage(
    const std::shared_ptr<platform::ui::View>& pickerView, platform::media::ImagePtr image) {
    if (!pickerView) return nullptr;
    auto type = static_cast<int>(QVDeviceInfo::deviceScreenSizeType());
    double top = (type == 1 || type == 2) ? 30 : 70;
    auto size = pickerView->bounds().size;
    auto imageView = platform::ui::View::make<platform::ui::ImageView>(std::move(image));
    // A 320 × 568 view in size class 1 gives a height of 568 − 30 − 80 = 458. The frame is
    // computed once, from the bounds at the time of the call.
    imageView->setFrame(platform::ui::Rect(0, top, size.width, size.height - top - 80));
    pickerView->addSubview(imageView);
    return imageView;
}
