#pragma once
// QVVerifyPhotoOfChangePhoneViewController
// The last step of a phone change: a photo of the user holding the identity card, encoded
// as JPEG (under 1.5 MiB where the quality allows) and uploaded with the change's pay
// token; success opens the review result. A refused pay token returns to the way choice.
//
// Main thread only. The upload's completion comes on a background queue and is passed to
// the main queue; it holds the screen weakly.

#include <cstddef>
#include <memory>
#include <string>

#include "QVBaseLib/QVNetWork/QVBaseResponse.h"
#include "QVBaseLib/QVNetWork/QVRequestError.h"
#include "QVBaseUI/QVBaseViewController.h"
#include "QVBindCards/Controller/QVTakePhotoFooterViewController.h"
#include "QVChangePhone/Model/QVChangePhoneNumberInfo.h"
#include "QVCommonUI/QVCommonButton/QVCommonButton.h"
#include "platform/media/Image.h"
#include "platform/media/ImagePickerController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"

class QVVerifyPhotoOfChangePhoneViewController
    : public QVBaseViewController,
      public platform::media::ImagePickerControllerDelegate {
  public:
    // JPEG data of this size or more is encoded again at a lower quality.
    static constexpr std::size_t kMaxImageBytes = 1572864;

    void viewDidLoad() override;

    QVChangePhoneNumberInfoPtr changePhoneNumberInfo() const { return changePhoneNumberInfo_; }
    void setChangePhoneNumberInfo(QVChangePhoneNumberInfoPtr info) {
        changePhoneNumberInfo_ = std::move(info);
    }

    void setUpSubViews();
    void setUpConstants();
    void handleUpdateLabelStyle();
    void loadData();
    void handleTakePhotoEvent(QVSender sender);
    void imagePickerController(platform::media::ImagePickerController& picker,
                               const platform::media::ImagePickerInfo& info) override;
    void imagePickerControllerDidCancel(platform::media::ImagePickerController& picker) override;
    void handleSubmitUserInfoButtonEvent();
    void handleSubmitUserInfoRequest();
    void loadImageData();
    void handlePushToResultEvent();
    void handleSubmitUserInfoErrorEvent(const QVRequestError& error,
                                        const std::shared_ptr<QVBaseResponse>& response);
    void handlePayTokenErrorEvent();
    void handlePageBackEvent(QVSender sender);

    std::shared_ptr<platform::ui::Label> userNameLabel() { return loaded(userNameLabel_); }
    std::shared_ptr<platform::ui::Label> identityCardLabel() { return loaded(identityCardLabel_); }
    std::shared_ptr<platform::ui::ImageView> photoImageView() { return loaded(photoImageView_); }
    std::shared_ptr<QVCommonButton> takePhotoButton() { return loaded(takePhotoButton_); }
    std::shared_ptr<platform::ui::Label> topLabel() { return loaded(topLabel_); }
    std::shared_ptr<platform::ui::Label> bottomLabel() { return loaded(bottomLabel_); }
    std::shared_ptr<platform::ui::View> contentBgView() { return loaded(contentBgView_); }
    std::shared_ptr<QVTakePhotoFooterViewController> footerViewController();
    platform::ui::LayoutConstraintPtr scrollViewTopConstraint() {
        return loaded(scrollViewTopConstraint_);
    }
    platform::ui::LayoutConstraintPtr bottomConstantOfScrollView() {
        return loaded(bottomConstantOfScrollView_);
    }
    platform::media::ImagePtr camaraPhotoImage() const { return camaraPhotoImage_; }
    const std::string& imageData() const { return imageData_; }
    bool isImageChaged() const { return isImageChaged_; }
    // How many JPEG encodings the last loadImageData made (0 when it reused the data).
    int lastEncodingCount() const { return lastEncodingCount_; }
    double lastQuality() const { return lastQuality_; }

  private:
    template <class T>
    const T& loaded(const T& outlet) {
        view();
        return outlet;
    }

    QVChangePhoneNumberInfoPtr changePhoneNumberInfo_;
    std::shared_ptr<platform::ui::Label> userNameLabel_;
    std::shared_ptr<platform::ui::Label> identityCardLabel_;
    std::shared_ptr<platform::ui::ImageView> photoImageView_;
    std::shared_ptr<QVCommonButton> takePhotoButton_;
    std::shared_ptr<platform::ui::Label> topLabel_;
    std::shared_ptr<platform::ui::Label> bottomLabel_;
    std::shared_ptr<platform::ui::View> contentBgView_;
    std::shared_ptr<platform::ui::View> scrollView_;
    std::shared_ptr<QVTakePhotoFooterViewController> footerViewController_;
    platform::ui::LayoutConstraintPtr scrollViewTopConstraint_;
    platform::ui::LayoutConstraintPtr bottomConstantOfScrollView_;
    std::shared_ptr<platform::media::ImagePickerController> picker_;
    platform::media::ImagePtr camaraPhotoImage_;
    std::string imageData_;
    bool isImageChaged_ = false;
    int lastEncodingCount_ = 0;
    double lastQuality_ = 1.0;
};
