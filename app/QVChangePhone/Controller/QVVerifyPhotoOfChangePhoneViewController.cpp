/*
 * Runs the photo step of a phone change, from camera shot to upload and the screen that follows.
 * The picker callback stores the photo and enables the footer's submit button; a tap there encodes
 * the photo to JPEG, picks the request by login state and starts the upload. Both outcomes pass
 * through one completion, which opens the result screen or sorts the error by code. A changed
 * flag, set by each new photo and cleared after encoding, lets a repeated submit reuse the bytes
 * already made.
 */
#include "QVChangePhone/Controller/QVVerifyPhotoOfChangePhoneViewController.h"

#include <cstdio>

#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseLib/QVUtils/QVCameraAuthorityMgr.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVChangePhone/Controller/QVChangePhoneCommon.h"
#include "QVChangePhone/Controller/QVResultOfChangePhoneViewController.h"
#include "QVChangePhone/Controller/QVSecurityVerificationViewController.h"
#include "QVChangePhone/Model/QVChangePhoneRequests.h"
#include "QVSetting/Controller/QVMySettingViewController.h"
#include "QVWireErrorCodes.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TextUtil.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"

using namespace platform::ui;
using platform::media::ImagePickerController;
using platform::media::ImagePickerControllerSourceType;

namespace {

// Must cover the fixed offsets used in setUpSubViews: the lowest label starts at 390 and is 60
// high, so it ends at 450 and leaves 20 below it. With a margin of 10 above and below, the
// scrolled content is 490 high.
constexpr double kPhotoContentHeight = 470;
constexpr double kPhotoContentMargin = 10;

// Works on the text the label holds at the time of the call, so the text has to be set first. The
// range is counted in UTF-16 units, not bytes: a Chinese character is usually three bytes in UTF-8
// but one unit here, so a byte count would run past the end.
void applyPhotoLineSpacing(const std::shared_ptr<Label>& label) {
    AttributedString text(label->text());
    TextAttributes attributes;
    ParagraphStyle style;
    style.lineSpacing = 4;
    attributes.paragraphStyle = style;
    text.addAttributes(attributes, TextRange{0, platform::utf16Length(label->text())});
    label->setAttributedText(text);
}

}  // namespace

// Built on the first call and shared by layout, constraints and the picker callback afterwards.
// Submit starts disabled because there is no photo yet. The block holds the screen weakly, since
// the screen owns the footer and a strong pointer would keep both alive for good.
std::shared_ptr<QVTakePhotoFooterViewController>
QVVerifyPhotoOfChangePhoneViewController::footerViewController() {
    if (!footerViewController_) {
        footerViewController_ = ViewController::make<QVTakePhotoFooterViewController>();
        footerViewController_->view()->setBackgroundColor(Color::clear());
        footerViewController_->submitButton()->setEnabled(false);
        auto weak = QVChangePhoneCommon::weakScreen(this);
        footerViewController_->setSubmitBlock([weak] {
            if (auto self = weak.lock()) self->handleSubmitUserInfoButtonEvent();
        });
    }
    return footerViewController_;
}

// The order matters: loadData writes into labels that setUpSubViews creates.
void QVVerifyPhotoOfChangePhoneViewController::viewDidLoad() {
    QVBaseViewController::viewDidLoad();
    setUpSubViews();
    loadData();
}

// Uses shared_from_this, so the screen must already be owned by a shared_ptr when its view loads.
void QVVerifyPhotoOfChangePhoneViewController::setUpSubViews() {
    setTitle(KQVSubmitPhotoWithCard);
    navigationBar()->setBarTitle(KQVSubmitPhotoWithCard);
    navigationBar()->setLeftBarItemTarget(QVTargetAction::make(
        std::static_pointer_cast<QVVerifyPhotoOfChangePhoneViewController>(shared_from_this()),
        &QVVerifyPhotoOfChangePhoneViewController::handlePageBackEvent));
    view()->setBackgroundColor(QVColor::colorWithValue(0xFF1F2129));
    const double width = view()->bounds().size.width;

    // The framed content is taller than a 320x480 screen leaves above the footer: it scrolls.
    auto scroller = View::make<ScrollView>(Rect{0, 64, width, 500});
    scroller->setContentSize(Size{width, kPhotoContentHeight + 2 * kPhotoContentMargin});
    scroller->setAlwaysBounceVertical(true);
    scroller->setAccessibilityIdentifier("verifyPhotoScrollView");
    // The member is typed as a plain View, so everything specific to scrolling is set through the
    // local pointer.
    scrollView_ = scroller;
    // From here the constraints made in setUpConstants decide the frame; the 500 high rectangle is
    // only a starting value.
    scrollView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    view()->addSubview(scrollView_);
    contentBgView_ =
        View::make<View>(Rect{15, kPhotoContentMargin, width - 30, kPhotoContentHeight});
    contentBgView_->setAutoresizingMask(FlexibleWidth);
    contentBgView_->layer().setBorderWidth(0.5);
    contentBgView_->layer().setBorderColor(Color::white(0.1, 0.1));
    scrollView_->addSubview(contentBgView_);
    // The width allows for the frame's margin and an inset of 15 on each side: on a 320 wide view
    // the frame is 290 wide and the label 260.
    auto makeLabel = [&](double y, double height, double size, const std::string& text) {
        auto label = View::make<Label>(Rect{15, y, width - 60, height});
        label->setText(text);
        label->setNumberOfLines(0);
        label->setFont(QVFont::fontSize(size));
        label->setTextColor(Color::white(1, 0.8));
        contentBgView_->addSubview(label);
        return label;
    };
    userNameLabel_ = makeLabel(15, 22, 15, "");
    userNameLabel_->setAccessibilityIdentifier("userNameLabel");
    identityCardLabel_ = makeLabel(40, 22, 15, "");
    identityCardLabel_->setAccessibilityIdentifier("identityCardLabel");
    topLabel_ = makeLabel(70, 50, 13, "请拍摄本人手持身份证的照片，确保人脸和证件信息清晰可见。");
    photoImageView_ = View::make<ImageView>(Rect{15, 125, width - 60, 200});
    photoImageView_->setAccessibilityIdentifier("photoImageView");
    contentBgView_->addSubview(photoImageView_);
    takePhotoButton_ = View::make<QVCommonButton>(Rect{15, 335, width - 60, 44});
    takePhotoButton_->setTitle("拍 摄", ControlStateNormal);
    takePhotoButton_->setAccessibilityIdentifier("takePhotoButton");
    takePhotoButton_->setCommonButtonStyle(7);
    // The style's plate is light and gives the title no colour: gold, as the plate's rim.
    takePhotoButton_->setTitleColor(QVColor::colorWithValue(0xFFC8A556), ControlStateNormal);
    contentBgView_->addSubview(takePhotoButton_);
    bottomLabel_ =
        makeLabel(390, 60, 12, "照片仅用于本次更换手机号的人工审核，审核通过后将以短信通知您。");
    QVChangePhoneCommon::connect(*takePhotoButton_, this,
                                 &QVVerifyPhotoOfChangePhoneViewController::handleTakePhotoEvent);

    // The child controller is added before its view and told of its parent last, the order the
    // platform expects for containment.
    auto footer = footerViewController();
    addChildViewController(footer);
    view()->addSubview(footer->view());
    footer->didMoveToParentViewController(this);
    // Runs after both labels have their text, which the spacing is applied to.
    handleUpdateLabelStyle();
    // Comes last because the constraints tie the footer and the scroll view to this view, so both
    // must already be its subviews.
    setUpConstants();
}

// Pins the footer to the bottom edge and lets the scroll view fill the space between the
// navigation bar and the footer.
void QVVerifyPhotoOfChangePhoneViewController::setUpConstants() {
    // A whole number because it is printed with %d into the visual format below; the same value is
    // reused as the scroll view's bottom gap, so the two views meet without overlapping.
    const int height = static_cast<int>(QVTakePhotoFooterViewController::heightForFooterView() +
                                        (isIPhoneX() ? 34 : 0));
    auto footerView = footerViewController()->view();
    footerView->setTranslatesAutoresizingMaskIntoConstraints(false);
    LayoutViews views{{"targetView", footerView}};
    char vertical[64];
    std::snprintf(vertical, sizeof vertical, "V:[targetView(==%d)]-0-|", height);
    LayoutConstraint::activateConstraints(
        LayoutConstraint::constraintsWithVisualFormat("H:|-0-[targetView]-0-|", 0, {}, views));
    LayoutConstraint::activateConstraints(
        LayoutConstraint::constraintsWithVisualFormat(vertical, 0, {}, views));
    LayoutConstraint::activateConstraints(LayoutConstraint::constraintsWithVisualFormat(
        "H:|-0-[scrollView]-0-|", 0, {}, {{"scrollView", scrollView_}}));
    scrollViewTopConstraint_ = LayoutConstraint::constraintWithItem(
        scrollView_, LayoutAttribute::Top, LayoutRelation::Equal, view(), LayoutAttribute::Top, 1,
        isIPhoneX() ? 88 : QVNavigationBar::navigationBarHeight());
    // Reads as view bottom = scroll view bottom + height. With a footer of 60 plus 34, the scroll
    // view ends 94 above the bottom edge, just where the footer starts.
    bottomConstantOfScrollView_ =
        LayoutConstraint::constraintWithItem(view(), LayoutAttribute::Bottom, LayoutRelation::Equal,
                                             scrollView_, LayoutAttribute::Bottom, 1, height);
    LayoutConstraint::activateConstraints({scrollViewTopConstraint_, bottomConstantOfScrollView_});
}

void QVVerifyPhotoOfChangePhoneViewController::handleUpdateLabelStyle() {
    applyPhotoLineSpacing(topLabel_);
    applyPhotoLineSpacing(bottomLabel_);
}

// Without info the two labels stay blank and the screen still works.
void QVVerifyPhotoOfChangePhoneViewController::loadData() {
    if (changePhoneNumberInfo_) {
        userNameLabel_->setText(changePhoneNumberInfo_->userName.value_or(""));
        identityCardLabel_->setText(changePhoneNumberInfo_->identityCard.value_or(""));
    }
    isImageChaged_ = true;
}

void QVVerifyPhotoOfChangePhoneViewController::handlePageBackEvent(QVSender) {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// The tap is logged before the checks, so it counts even when the camera can't be used. Without
// camera permission the method ends here with no toast of its own.
void QVVerifyPhotoOfChangePhoneViewController::handleTakePhotoEvent(QVSender) {
    QVBuriedPointTool::changeNumberModuleBuriedPointEvent(
        QVUserAccount::sharedUserAccount().isLoginned() ? "changeNumber01023"
                                                        : "changeNumber02021");
    if (!QVCameraAuthorityMgr::sharedInstance().deviceCameraAuthorityStatus()) return;
    if (!ImagePickerController::isSourceTypeAvailable(ImagePickerControllerSourceType::Camera)) {
        showTextToastView("暂不支持拍照功能!", 1.5);
        return;
    }
    // Kept in a member so the picker outlives this call; both delegate callbacks release it.
    picker_ = ImagePickerController::create();
    picker_->setSourceType(ImagePickerControllerSourceType::Camera);
    picker_->setDelegate(
        std::static_pointer_cast<QVVerifyPhotoOfChangePhoneViewController>(shared_from_this()));
    picker_->didPresent();
}

// The picker parameter is left unnamed and unused, as the reset may destroy the object it refers
// to. A result without an original image leaves the earlier photo and the submit button as they
// were.
void QVVerifyPhotoOfChangePhoneViewController::imagePickerController(
    ImagePickerController&, const platform::media::ImagePickerInfo& info) {
    picker_.reset();
    if (!info.originalImage) return;
    camaraPhotoImage_ = info.originalImage;
    photoImageView_->setImage(camaraPhotoImage_);
    footerViewController()->submitButton()->setEnabled(true);
    takePhotoButton_->setTitle("重 新 拍 摄", ControlStateNormal);
    // Makes the next loadImageData encode this photo instead of reusing the bytes of the one
    // before.
    isImageChaged_ = true;
}

// An earlier photo, if there is one, stays shown and can still be submitted.
void QVVerifyPhotoOfChangePhoneViewController::imagePickerControllerDidCancel(
    ImagePickerController&) {
    picker_.reset();
}

void QVVerifyPhotoOfChangePhoneViewController::handleSubmitUserInfoButtonEvent() {
    QVBuriedPointTool::changeNumberModuleBuriedPointEvent(
        QVUserAccount::sharedUserAccount().isLoginned() ? "changeNumber01026"
                                                        : "changeNumber02024");
    handleSubmitUserInfoRequest();
}

// Fills imageData_ from the current photo, or leaves it untouched when the photo has not changed
// or none was taken. On reuse the count is 0 and lastQuality_ keeps its former value.
void QVVerifyPhotoOfChangePhoneViewController::loadImageData() {
    lastEncodingCount_ = 0;
    if ((imageData_.empty() || isImageChaged_) && camaraPhotoImage_) {
        auto encode = [this](double quality) {
            auto bytes = camaraPhotoImage_->jpegData(quality);
            ++lastEncodingCount_;
            lastQuality_ = quality;
            return std::string(bytes.begin(), bytes.end());
        };
        std::string data = encode(1.0);
        // Ten steps of 0.1 at most, the last at quality 0.0; counted in whole steps so the
        // qualities stay exact.
        for (int step = 1; step <= 10 && data.size() >= kMaxImageBytes; ++step) {
            // For example, sizes of 3,000,000 at 1.0, 1,600,000 at 0.9 and 1,400,000 at 0.8 stop
            // the loop after three encodings. If even quality 0.0 is not below the limit, that
            // last result is kept and sent anyway.
            data = encode((10 - step) / 10.0);
        }
        imageData_ = std::move(data);
    }
    isImageChaged_ = false;
}

void QVVerifyPhotoOfChangePhoneViewController::handleSubmitUserInfoRequest() {
    loadImageData();
    showLoadingAnimation();
    // An empty info object stands in for a null one, so the fields below can be read without
    // further checks.
    const auto info = changePhoneNumberInfo_ ? changePhoneNumberInfo_
                                             : std::make_shared<QVChangePhoneNumberInfo>();
    std::shared_ptr<QVBaseRequest> request;
    // Only the request for a user who is not logged in carries the old number.
    if (QVUserAccount::sharedUserAccount().isLoginned()) {
        request = QVLoginUploadPhoneNumberWithImageDataRequest::initWithPayToken(
            info->paytoken, info->changingPhoneNumber);
    } else {
        request = QVUnLoginUploadPhoneNumberWithImageDataRequest::initWithPayToken(
            info->paytoken, info->changingPhoneNumber, info->oldPhoneNumber);
    }
    auto weak = QVChangePhoneCommon::weakScreen(this);
    // The single end of a submit: it hides the loading animation shown above, so each path has to
    // come through here. It does nothing if the screen is gone by then.
    auto finish = [weak](bool failed, std::shared_ptr<QVBaseResponse> response,
                         std::optional<QVRequestError> error) {
        auto self = weak.lock();
        if (!self) return;
        self->hiddenLoadingAnimation();
        if (failed) {
            self->handleSubmitUserInfoErrorEvent(QVChangePhoneCommon::errorOf(error), response);
        } else {
            self->handlePushToResultEvent();
        }
    };
    if (imageData_.empty()) {
        // Nothing to send (no photo could be encoded): the upload would never answer.
        finish(true, nullptr, QVRequestError::errorWithCode(0, "照片处理失败，请重新拍摄"));
        return;
    }
    request->startUploadImageDataRequest(
        imageData_, [finish](bool failed, std::shared_ptr<QVBaseResponse> response,
                             std::optional<QVRequestError> error) {
            // The arguments are captured by value, since the posted block runs after this callback
            // has returned.
            platform::RunLoop::main().post(
                [finish, failed, response, error] { finish(failed, response, error); });
        });
}

// Marks the first settings screen found from the bottom of the stack, then pushes the result. The
// push happens even if no settings screen is there.
void QVVerifyPhotoOfChangePhoneViewController::handlePushToResultEvent() {
    auto nav = navigationController();
    if (!nav) return;
    for (const auto& screen : nav->viewControllers()) {
        if (auto setting = std::dynamic_pointer_cast<QVMySettingViewController>(screen)) {
            setting->setPhoneStatus(3);
            break;
        }
    }
    auto result = ViewController::make<QVResultOfChangePhoneViewController>();
    result->setChangingPhoneNumber(
        changePhoneNumberInfo_ ? changePhoneNumberInfo_->changingPhoneNumber : std::nullopt);
    nav->pushViewController(result, true);
}

// Being kicked offline ends silently here. The response may be null, as it is when no photo could
// be encoded, so it is checked before its server time is read. After a clock correction the error
// is still shown and nothing is sent again; the user has to submit once more.
void QVVerifyPhotoOfChangePhoneViewController::handleSubmitUserInfoErrorEvent(
    const QVRequestError& error, const std::shared_ptr<QVBaseResponse>& response) {
    if (QVPortMgr::isKickedOffline(error.code())) return;
    if (error.code() == KQVErrorCodePayTokenRefused) {
        auto weak = QVChangePhoneCommon::weakScreen(this);
        // Going back waits for the toast's completion block, and the weak pointer covers the
        // screen being closed in the meantime.
        showTextToastView(error.messageForError(), 3, [weak](bool) {
            if (auto self = weak.lock()) self->handlePayTokenErrorEvent();
        });
        return;
    }
    if (error.code() == KQVErrorCodeTimeDifference && response) {
        QVPortMgr::sharedPortMgr().handleUpdateServerTime(response->hostServerTime());
    }
    showTextToastView(error.messageForError(), 3);
}

// Searches from the top, so the nearest matching screen wins: with it second in a stack of four,
// two screens are popped. If none is found, this screen stays.
void QVVerifyPhotoOfChangePhoneViewController::handlePayTokenErrorEvent() {
    auto nav = navigationController();
    if (!nav) return;
    // A copy of the stack, so the pop cannot disturb the iterators.
    const auto stack = nav->viewControllers();
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        if (std::dynamic_pointer_cast<QVSecurityVerificationViewController>(*it)) {
            nav->popToViewController(*it, true);
            return;
        }
    }
}
