/*
 * Lets the user take a photo with the camera, shrinks it to a JPEG below the size limit, uploads
 * it and opens the status page. The table has one row for the photo and a footer whose submit
 * button is enabled once a photo exists. Submitting encodes on a background queue and returns to
 * the main loop, where the upload starts; its answer also returns to the main loop before touching
 * the page. isSubmitting_ blocks a second submission during both stages, and the blocks hold the
 * page weakly, so leaving it drops late results.
 */
#include "QVBindCards/Controller/QVTakePhotoViewController.h"

#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseLib/QVUtils/QVCameraAuthorityMgr.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVNavigationBar.h"
#include "QVBindCards/Controller/QVBindCardStatusViewController.h"
#include "QVBindCards/Model/QVChangeCardFaceRequests.h"
#include "QVBindCards/View/QVTakePhotoCell.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/NavigationController.h"

using namespace platform::ui;
using platform::media::ImagePickerController;
using platform::media::ImagePickerControllerSourceType;

namespace {

constexpr std::uint32_t kPhotoDark = 0xFF373737;
constexpr std::uint32_t kPhotoLight = 0xFFEFEFF4;
constexpr std::uint32_t kPhotoButtonTitle = 0xFF412F07;
constexpr char kPhotoModule[] = "card03";

// Turns an empty string into "no value", the form in which the cell takes its texts.
std::optional<std::string> presentText(const std::string& text) {
    return text.empty() ? std::nullopt : std::optional<std::string>(text);
}

}  // namespace

QVTakePhotoViewController::Compressed QVTakePhotoViewController::compressedJpegData(
    const JpegEncoder& encode) {
    Compressed result;
    auto bytes = encode(1.0);
    // Counted in whole tenths so the qualities stay exact: 1.0, 0.9, ... 0.0.
    for (int tenths = 9; tenths >= 0 && bytes.size() >= kMaxImageBytes; --tenths) {
        // Dividing a whole number avoids the rounding error that repeated subtraction of 0.1 would
        // build up.
        result.quality = tenths / 10.0;
        bytes = encode(result.quality);
    }
    result.data.assign(bytes.begin(), bytes.end());
    return result;
}

// Requires the page to be owned by a shared_ptr, so it cannot be used in a constructor.
std::weak_ptr<QVTakePhotoViewController> QVTakePhotoViewController::weakSelf() {
    return std::static_pointer_cast<QVTakePhotoViewController>(shared_from_this());
}

void QVTakePhotoViewController::viewDidLoad() {
    QVTableViewController::viewDidLoad();
    setTitle(KQVSubmitPhotoWithCard);
    navigationBar()->setBarTitle(KQVSubmitPhotoWithCard);
    navigationBar()->setLeftBarItemTarget(
        std::static_pointer_cast<QVTakePhotoViewController>(shared_from_this()),
        &QVTakePhotoViewController::handlePageBackEvent);
    auto root = view();
    root->setBackgroundColor(QVColor::colorWithValue(kPhotoLight));
    const Rect bounds = root->bounds();
    // The lower half behind the table: dark under the footer, light when pulled far down.
    bottomBgView_ =
        View::make<View>(Rect{0, bounds.height() / 2, bounds.width(), bounds.height() / 2});
    bottomBgView_->setAutoresizingMask(FlexibleWidth | FlexibleTopMargin | FlexibleHeight);
    bottomBgView_->setBackgroundColor(QVColor::colorWithValue(kPhotoDark));
    // Index 0 puts this view behind the table, and the table's clear background lets it show
    // through.
    root->insertSubview(bottomBgView_, 0);
    tableView()->setBackgroundColor(Color::clear());
    tableView()->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    tableView()->setAccessibilityIdentifier("takePhotoTable");
}

// ---- Table

long QVTakePhotoViewController::tableView_numberOfRowsInSection(TableView&, long) { return 1; }

double QVTakePhotoViewController::tableView_heightForRowAtIndexPath(TableView&, const IndexPath&) {
    // Must use the same userInfo as the cell setup below, or the row's height would not match its
    // content.
    return QVTakePhotoCell::cellHeight(
        presentText(takePhotoPassby_ ? takePhotoPassby_->userInfo : ""));
}

std::shared_ptr<TableViewCell> QVTakePhotoViewController::tableView_cellForRowAtIndexPath(
    TableView& tableView, const IndexPath&) {
    auto table = std::static_pointer_cast<TableView>(tableView.shared_from_this());
    auto cell = std::dynamic_pointer_cast<QVTakePhotoCell>(
        QVBaseUICommon::cellFromIdentifier(QVTakePhotoCell::kReuseIdentifier, table));
    if (!cell) cell = View::make<QVTakePhotoCell>();
    // Without a passed record an empty one is used, so the cell is set up with the record's
    // defaults and not through a null pointer.
    const QVTakePhotoPassby passby = takePhotoPassby_ ? *takePhotoPassby_ : QVTakePhotoPassby{};
    cell->setupTakePhotoCellEvent(presentText(passby.userInfo), presentText(passby.name),
                                  presentText(passby.identityNo));
    // The row's light texts sit on the page's dark ground; the pill button needs a dark title.
    cell->setBackgroundColor(QVColor::colorWithValue(kPhotoDark));
    cell->takePhotoButton->setTitleColor(QVColor::colorWithValue(kPhotoButtonTitle),
                                         ControlStateNormal);
    auto weak = weakSelf();
    // A reused cell still carries the target from its last setup; without this one tap would open
    // the camera more than once.
    cell->takePhotoButton->removeAllTargets();
    cell->takePhotoButton->addTarget(
        [weak](Control& control) {
            if (auto self = weak.lock())
                self->handleTakePhotoEvent(
                    std::static_pointer_cast<View>(control.shared_from_this()));
        },
        ControlEventTouchUpInside);
    // Remembered so that a new photo can be put into the row without reloading the table. They are
    // replaced whenever the row is built.
    photoImageView_ = cell->photoImageView;
    takePhotoButton_ = cell->takePhotoButton;
    if (camaraPhotoImage_) {
        // A rebuilt row keeps the photo already taken.
        photoImageView_->setImage(camaraPhotoImage_);
        takePhotoButton_->setTitle(kRetakeTitle, ControlStateNormal);
    }
    return cell;
}

double QVTakePhotoViewController::tableView_heightForFooterInSection(TableView&, long) {
    return QVTakePhotoFooterViewController::heightForFooterView();
}

std::shared_ptr<View> QVTakePhotoViewController::tableView_viewForFooterInSection(TableView&,
                                                                                  long) {
    return footerViewController()->view();
}

// Created on first use, either by the table asking for its footer or by a photo arriving. Later
// calls return the same object, so the button's state is kept.
std::shared_ptr<QVTakePhotoFooterViewController> QVTakePhotoViewController::footerViewController() {
    if (!footerViewController_) {
        footerViewController_ = ViewController::make<QVTakePhotoFooterViewController>();
        footerViewController_->view()->setBackgroundColor(QVColor::colorWithValue(kPhotoDark));
        // The page owns the footer and the footer owns this block, so a strong pointer would keep
        // both alive.
        auto weak = weakSelf();
        footerViewController_->setSubmitBlock([weak] {
            if (auto self = weak.lock()) self->handleSubmitUserInfoButtonEvent(nullptr);
        });
        submitButton_ = footerViewController_->submitButton();  // loads the footer's view
        // Taken from the stored photo, not fixed to false, because a photo may already exist when
        // the footer is first built.
        submitButton_->setEnabled(camaraPhotoImage_ != nullptr);
    }
    return footerViewController_;
}

// Recolours the two backgrounds at a third of the page height. With a height of 600, the page
// turns dark from an offset of 200 up, and the lower half turns light from -200 down; in between,
// the page is light and the lower half dark.
void QVTakePhotoViewController::scrollViewDidScroll(ScrollView& scrollView) {
    const double h = view()->bounds().height();
    const double y = scrollView.contentOffset().y;
    view()->setBackgroundColor(QVColor::colorWithValue(y >= h / 3 ? kPhotoDark : kPhotoLight));
    bottomBgView_->setBackgroundColor(
        QVColor::colorWithValue(y <= -h / 3 ? kPhotoLight : kPhotoDark));
}

void QVTakePhotoViewController::handlePageBackEvent(QVSender) {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// ---- Camera

void QVTakePhotoViewController::handleTakePhotoEvent(QVSender) {
    // Recorded before the checks, so a press counts even when the camera does not open.
    QVBuriedPointTool::buriedPointEvent(std::string(kPhotoModule), std::string("card03003"));
    // Permission is checked before the hardware; without it the method ends here and shows no
    // message of its own.
    if (!QVCameraAuthorityMgr::sharedInstance().deviceCameraAuthorityStatus()) return;
    if (!ImagePickerController::isSourceTypeAvailable(ImagePickerControllerSourceType::Camera)) {
        showTextToastView(kNoCameraMessage);
        return;
    }
    // The member keeps the picker alive while it is on screen; both ways out of it reset the
    // member.
    picker_ = ImagePickerController::create();
    picker_->setSourceType(ImagePickerControllerSourceType::Camera);
    picker_->setAllowsEditing(true);
    picker_->setCropMode(platform::media::ImagePickerCropMode::WholePicture);
    picker_->setDelegate(std::static_pointer_cast<platform::media::ImagePickerControllerDelegate>(
        std::static_pointer_cast<QVTakePhotoViewController>(shared_from_this())));
    picker_->didPresent();
}

void QVTakePhotoViewController::imagePickerController(
    ImagePickerController& picker, const platform::media::ImagePickerInfo& info) {
    handleChosePictureClippedEvent(picker, info);
}

void QVTakePhotoViewController::imagePickerControllerDidCancel(ImagePickerController& picker) {
    handleCancelPictureClippedEvent(picker);
}

void QVTakePhotoViewController::handleChosePictureClippedEvent(
    ImagePickerController& picker, const platform::media::ImagePickerInfo& info) {
    // The reference may point to the object held by picker_, so it is dismissed first and must not
    // be used after the reset.
    picker.didDismiss();
    picker_.reset();
    // The editor's image as it comes; the original only when the editor gave none.
    auto image = info.editedImage ? info.editedImage : info.originalImage;
    // With no image at all, an earlier photo and the submit button stay as they were.
    if (!image) return;
    // Kept apart from the row's image view, so the photo survives when the row is rebuilt.
    camaraPhotoImage_ = image;
    if (photoImageView_) photoImageView_->setImage(image);
    // Called for its side effect: it creates the footer, and with it submitButton_, which the next
    // line uses without a null check.
    footerViewController();
    submitButton_->setEnabled(true);
    if (takePhotoButton_) takePhotoButton_->setTitle(kRetakeTitle, ControlStateNormal);
}

// Leaves the earlier photo, if there is one, in place and still ready to submit.
void QVTakePhotoViewController::handleCancelPictureClippedEvent(ImagePickerController& picker) {
    picker.didDismiss();
    picker_.reset();
}

// ---- Submitting

void QVTakePhotoViewController::handleSubmitUserInfoButtonEvent(QVSender) {
    QVBuriedPointTool::buriedPointEvent(std::string(kPhotoModule), std::string("card03004"));
    if (!camaraPhotoImage_) {
        showTextToastView(kNoPhotoMessage);
        return;
    }
    // A press during a running submission, or without a logged-in user, is ignored without a
    // message.
    if (isSubmitting_ || !QVUserAccount::sharedUserAccount().isLoginned()) return;
    // Prefers the image shown in the row and falls back to the stored one when no row has been
    // built or its view is empty.
    auto image =
        photoImageView_ && photoImageView_->image() ? photoImageView_->image() : camaraPhotoImage_;
    // Set before the background work starts, so a second press during the encoding is already
    // refused.
    isSubmitting_ = true;
    showLoadingAnimation();
    // Encoding a camera photo, perhaps eleven times, is far beyond a frame's budget.
    auto weak = weakSelf();
    // The block owns the image, so encoding can finish after the page has gone; the weak pointer
    // then fails and the result is dropped.
    platform::DispatchQueue::globalQueue()->async([weak, image] {
        auto compressed =
            compressedJpegData([&image](double quality) { return image->jpegData(quality); });
        // The block is mutable so that the bytes can be moved on, not copied.
        platform::RunLoop::main().post([weak, compressed = std::move(compressed)]() mutable {
            if (auto self = weak.lock()) self->handleCompressedPhoto(std::move(compressed));
        });
    });
}

void QVTakePhotoViewController::handleCompressedPhoto(Compressed compressed) {
    // Catches both an encoder that gave no bytes and a photo still at or over the limit at the
    // lowest quality. The flag and the animation are undone here because no upload will follow to
    // do it.
    if (compressed.data.empty() || compressed.data.size() >= kMaxImageBytes) {
        isSubmitting_ = false;
        hiddenLoadingAnimation();
        showTextToastView(kPhotoTooLargeMessage);
        return;
    }
    lastQuality_ = compressed.quality;
    // The encoding stage is over. The upload sets the flag again itself, so if it turns back early
    // the flag is not left set and the user can submit again.
    isSubmitting_ = false;
    loadUploadImageRequest(compressed.data, takePhotoPassby_ ? takePhotoPassby_->userInfo : "");
}

void QVTakePhotoViewController::loadUploadImageRequest(const std::string& imageData,
                                                       const std::string& userInfo) {
    // No upload without a user, and none without bytes (it would never answer).
    if (!QVUserAccount::sharedUserAccount().isLoginned() || imageData.empty()) {
        // The encoding stage may have left the animation running, for instance when the user was
        // logged out meanwhile, so it is hidden before returning.
        hiddenLoadingAnimation();
        return;
    }
    isSubmitting_ = true;
    showLoadingAnimation();
    auto weak = weakSelf();
    // The request reports back once through this block, and handleUploadAnswer then clears the
    // flag and the animation set above.
    QVChangeCardUploadImageRequest::initWithUserInfo(userInfo)->startUploadImageDataRequest(
        imageData,
        [weak](bool failed, std::shared_ptr<QVBaseResponse>, std::optional<QVRequestError> error) {
            // Delivered on a background queue: everything else happens on the main loop.
            platform::RunLoop::main().post([weak, failed, error] {
                if (auto self = weak.lock()) self->handleUploadAnswer(failed, error);
            });
        });
}

// Ends the submission in either case, then opens the status page or shows the error. The photo is
// kept, so after a failure the user can submit it again.
void QVTakePhotoViewController::handleUploadAnswer(bool failed,
                                                   const std::optional<QVRequestError>& error) {
    isSubmitting_ = false;
    hiddenLoadingAnimation();
    if (!failed) {
        handleUploadImageData();
        return;
    }
    // A failure may come without an error object; the default one still supplies a message call
    // for the toast.
    const QVRequestError err = error.value_or(QVRequestError());
    // The code is tested only when the error is not a network error. A kicked-offline answer ends
    // here without a toast.
    if (!err.isNetError() && QVPortMgr::isKickedOffline(err.code())) return;
    showTextToastView(err.messageForError());
}

void QVTakePhotoViewController::handleUploadImageData() {
    auto nav = navigationController();
    // Without a navigation controller, for example after the page was popped, there is nowhere to
    // push the status page.
    if (!nav) return;
    auto status = ViewController::make<QVBindCardStatusViewController>();
    // The status page's texts of a card change whose photo has just been sent.
    status->setBankCardCheckingType(QVBankCardCheckingTypePhotoSubmitted);
    nav->pushViewController(status, true);
}
