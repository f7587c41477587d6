#pragma once
// QVTakePhotoViewController
// "提交持证照片": the photo review of a bound-card replacement. One row (QVTakePhotoCell) shows
// what to photograph and the holder; its button opens the camera (with the editor's step),
// the footer's submit button sends the photo as a JPEG under 1.5 MiB with the carrier's
// encrypted card line to "v1/bankCard/change/image/upload", and a success opens the review
// status page.
//
// Guarantees:
//  - Main thread only. The JPEG is encoded on a background queue, the upload's completion
//    arrives on one; both hand their results to the main loop, and nothing happens once the
//    screen has gone.
//  - One submission at a time: a tap while one runs is ignored.
//  - A failed upload keeps the photo; it can be sent again.
//  - A photo whose JPEG stays at 1.5 MiB or more even at quality 0 is not sent; the user is
//    asked for another one.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "QVBaseLib/QVNetWork/QVBaseResponse.h"
#include "QVBaseLib/QVNetWork/QVRequestError.h"
#include "QVBaseUI/QVTableViewController.h"
#include "QVBindCards/Controller/QVTakePhotoFooterViewController.h"
#include "QVBindCards/Model/QVTakePhotoPassby.h"
#include "QVCommonUI/QVCommonButton/QVCommonButton.h"
#include "platform/media/Image.h"
#include "platform/media/ImagePickerController.h"
#include "platform/ui/ImageView.h"

class QVTakePhotoViewController : public QVTableViewController,
                                  public platform::media::ImagePickerControllerDelegate {
  public:
    // JPEG data of this size or more is encoded again at a lower quality.
    static constexpr std::size_t kMaxImageBytes = 1572864;
    static constexpr const char* kRetakeTitle = "重 新 拍 摄";
    static constexpr const char* kNoCameraMessage = "暂不支持拍照功能!";
    static constexpr const char* kNoPhotoMessage = "请拍摄持证照片";
    static constexpr const char* kPhotoTooLargeMessage = "照片过大，请重新拍摄";

    using JpegEncoder = std::function<std::vector<std::uint8_t>(double quality)>;
    struct Compressed {
        std::string data;
        double quality = 1.0;
    };
    // Qualities 1.0, 0.9, ... 0.0 until the data is below kMaxImageBytes; the last one tried
    // when none is.
    static Compressed compressedJpegData(const JpegEncoder& encode);

    void viewDidLoad() override;

    const std::shared_ptr<QVTakePhotoPassby>& takePhotoPassby() const { return takePhotoPassby_; }
    void setTakePhotoPassby(std::shared_ptr<QVTakePhotoPassby> passby) {
        takePhotoPassby_ = std::move(passby);
    }

    // ---- Table
    long tableView_numberOfRowsInSection(platform::ui::TableView& tableView, long section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableView_cellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    double tableView_heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                             const platform::ui::IndexPath& indexPath) override;
    double tableView_heightForFooterInSection(platform::ui::TableView& tableView,
                                              long section) override;
    std::shared_ptr<platform::ui::View> tableView_viewForFooterInSection(
        platform::ui::TableView& tableView, long section) override;
    void scrollViewDidScroll(platform::ui::ScrollView& scrollView) override;

    // ---- Actions
    void handleTakePhotoEvent(QVSender sender);
    void handleSubmitUserInfoButtonEvent(QVSender sender);
    void handlePageBackEvent(QVSender sender);
    void imagePickerController(platform::media::ImagePickerController& picker,
                               const platform::media::ImagePickerInfo& info) override;
    void imagePickerControllerDidCancel(platform::media::ImagePickerController& picker) override;
    void handleChosePictureClippedEvent(platform::media::ImagePickerController& picker,
                                        const platform::media::ImagePickerInfo& info);
    void handleCancelPictureClippedEvent(platform::media::ImagePickerController& picker);

    // ---- Steps
    void loadUploadImageRequest(const std::string& imageData, const std::string& userInfo);
    void handleUploadImageData();

    // ---- State
    std::shared_ptr<QVTakePhotoFooterViewController> footerViewController();
    platform::media::ImagePtr camaraPhotoImage() const { return camaraPhotoImage_; }
    std::shared_ptr<platform::ui::ImageView> photoImageView() const { return photoImageView_; }
    std::shared_ptr<QVCommonButton> takePhotoButton() const { return takePhotoButton_; }
    std::shared_ptr<QVCommonButton> submitButton() const { return submitButton_; }
    std::shared_ptr<platform::ui::View> bottomBgView() { return loaded(bottomBgView_); }
    std::shared_ptr<platform::media::ImagePickerController> picker() const { return picker_; }
    bool isSubmitting() const { return isSubmitting_; }
    // The quality of the last photo sent (for the size checks).
    double lastQuality() const { return lastQuality_; }

  private:
    template <class T>
    const T& loaded(const T& outlet) {
        view();
        return outlet;
    }
    std::weak_ptr<QVTakePhotoViewController> weakSelf();
    void handleCompressedPhoto(Compressed compressed);
    void handleUploadAnswer(bool failed, const std::optional<QVRequestError>& error);

    std::shared_ptr<QVTakePhotoPassby> takePhotoPassby_;
    platform::media::ImagePtr camaraPhotoImage_;
    std::shared_ptr<platform::ui::ImageView> photoImageView_;
    std::shared_ptr<QVCommonButton> takePhotoButton_;
    std::shared_ptr<QVTakePhotoFooterViewController> footerViewController_;
    std::shared_ptr<QVCommonButton> submitButton_;
    std::shared_ptr<platform::ui::View> bottomBgView_;
    std::shared_ptr<platform::media::ImagePickerController> picker_;
    bool isSubmitting_ = false;
    double lastQuality_ = 1.0;
};
