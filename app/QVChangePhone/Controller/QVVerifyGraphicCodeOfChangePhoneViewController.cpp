/*
 * Shows a captcha box over another screen, collects the answer and hands over to its owner. Each
 * appearance fetches a picture together with its openId, and a tap on the picture or a wrong
 * answer fetches again. Submit passes just the openId to the block; the owner reads the typed text
 * from the field itself, so the field must stay filled until the request has been built. The owner
 * reports a wrong captcha by setting the error message and then calling handleWrongCodeEvent, and
 * closes the box with handleHiddingEvent.
 */
#include "QVChangePhone/Controller/QVVerifyGraphicCodeOfChangePhoneViewController.h"

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVChangePhone/Controller/QVChangePhoneCommon.h"
#include "QVChangePhone/Model/QVChangePhoneCodeLengths.h"
#include "QVCommonUI/QVPictureAuthCode/QVPictureAuthCodeMgr.h"
#include "platform/media/Image.h"

using namespace platform::ui;
using namespace QVChangePhoneCommon;

using Popup = QVVerifyGraphicCodeOfChangePhoneViewController;

namespace {
using qvchangephone::kCaptchaLength;
}

void Popup::viewDidLoad() {
    QVBaseViewController::viewDidLoad();
    setUpSubViews();
}

void Popup::setUpSubViews() {
    setIsHiddenNavigationBar(true);
    // Half-transparent black leaves the screen below visible but dimmed.
    view()->setBackgroundColor(Color::black().withAlpha(0.5));
    const double width = view()->bounds().size.width;
    auto content = View::make<View>(Rect{30, 200, width - 60, 210});
    content->setBackgroundColor(Color::white());
    content->layer().setCornerRadius(6);
    content->setAccessibilityIdentifier("graphicCodeContentView");
    view()->addSubview(content);
    // Without this the frame given above would be turned into constraints of its own and clash
    // with the ones activated below.
    content->setTranslatesAutoresizingMaskIntoConstraints(false);
    // Kept in a member so that the box can be moved up or down later. The distance grows with the
    // screen width, while the side margins and the height are fixed.
    topConstantOfContentView_ = LayoutConstraint::constraintWithItem(
        content, LayoutAttribute::Top, LayoutRelation::Equal, view(), LayoutAttribute::Top, 1,
        200 * QVDeviceInfo::uiScaleForWidth());
    LayoutConstraint::activateConstraints(
        {topConstantOfContentView_,
         LayoutConstraint::constraintWithItem(content, LayoutAttribute::Leading,
                                              LayoutRelation::Equal, view(),
                                              LayoutAttribute::Leading, 1, 30),
         LayoutConstraint::constraintWithItem(content, LayoutAttribute::Trailing,
                                              LayoutRelation::Equal, view(),
                                              LayoutAttribute::Trailing, 1, -30),
         LayoutConstraint::constraintWithItem(content, LayoutAttribute::Height,
                                              LayoutRelation::Equal, nullptr,
                                              LayoutAttribute::NotAnAttribute, 1, 210)});
    // Same width as the box. On a view 375 wide, inner is 315: the text field runs from 15 to 200,
    // the picture from 205 to 300, which leaves 15 on the right as on the left.
    const double inner = width - 60;
    auto title = View::make<Label>(Rect{15, 15, inner - 60, 24});
    title->setText("请输入图形验证码");
    title->setFont(QVFont::fontSize(16));
    content->addSubview(title);
    closeButton_ = View::make<Button>(Rect{inner - 44, 5, 40, 40});
    closeButton_->setTitle("×", ControlStateNormal);
    closeButton_->setTitleColor(QVColor::colorWithValue(0xFF999999), ControlStateNormal);
    closeButton_->setAccessibilityIdentifier("graphicCodeCloseButton");
    content->addSubview(closeButton_);
    graphicCodeTextField_ = View::make<QVTextField>(Rect{15, 60, inner - 130, 40});
    graphicCodeTextField_->setAccessibilityIdentifier("graphicCodeTextField");
    graphicCodeTextField_->setKeyboardDistanceFromTextField(85);
    graphicCodeTextField_->setAutocorrectionType(TextAutocorrectionType::No);
    AttributedString placeholder("请输入图形验证码");
    TextAttributes attributes;
    attributes.font = Font::systemFont(15);
    attributes.foregroundColor = QVColor::colorWithValue(0xFFCCCCCC);
    // The attributes must cover the whole placeholder, so this literal and the one above have to
    // be changed together.
    placeholder.addAttributes(attributes, TextRange{0, textLength("请输入图形验证码")});
    graphicCodeTextField_->setAttributedPlaceholder(placeholder);
    content->addSubview(graphicCodeTextField_);
    graphicCodeButton_ = View::make<Button>(Rect{inner - 110, 60, 95, 40});
    graphicCodeButton_->setAccessibilityIdentifier("graphicCodeButton");
    content->addSubview(graphicCodeButton_);
    warningImageView_ = View::make<ImageView>(Rect{15, 108, 14, 14});
    warningImageView_->setImage(platform::media::Image::named("icon_warning"));
    warningImageView_->setHidden(true);
    content->addSubview(warningImageView_);
    warningLabel_ = View::make<Label>(Rect{33, 104, inner - 48, 22});
    warningLabel_->setFont(QVFont::fontSize(12));
    warningLabel_->setTextColor(QVColor::colorWithValue(0xFFE5493A));
    warningLabel_->setAccessibilityIdentifier("graphicCodeWarningLabel");
    warningLabel_->setHidden(true);
    content->addSubview(warningLabel_);
    submitButton_ = View::make<Button>(Rect{15, 145, inner - 30, 44});
    submitButton_->setTitle("确定", ControlStateNormal);
    submitButton_->setTitleColor(Color::white(), ControlStateNormal);
    submitButton_->setBackgroundColor(QVColor::colorWithValue(0xFFC8A556));
    submitButton_->setAccessibilityIdentifier("graphicCodeSubmitButton");
    content->addSubview(submitButton_);

    // Both handlers listen to the same event: this one clears the warning, the next one limits the
    // length.
    connect(*graphicCodeTextField_, this, &Popup::handleFormatTextFieldEvent,
            ControlEventEditingChanged);
    connect(*graphicCodeTextField_, this, &Popup::textFieldDidChange, ControlEventEditingChanged);
    connect(*graphicCodeButton_, this, &Popup::handleRefreshGraphicCodeEvent);
    connect(*submitButton_, this, &Popup::handleSubmitEvent);
    // handleHiddingEvent is overloaded, so the typed member pointer is needed to pick the version
    // that takes a sender.
    void (Popup::*close)(QVSender) = &Popup::handleHiddingEvent;
    connect(*closeButton_, this, close);
}

void Popup::viewWillAppear(bool animated) {
    QVBaseViewController::viewWillAppear(animated);
    // The stock picture covers the captcha of an earlier showing until the new one arrives.
    graphicCodeButton_->setImage(platform::media::Image::named("identifyingCode"),
                                 ControlStateNormal);
    handleGetPictureCodeRequest();
}

// The openId and the picture are replaced together in the callback, because the server can match
// the typed text only to the picture that belongs to that id. Until the callback runs, the earlier
// id stays in place.
void Popup::handleGetPictureCodeRequest() {
    auto weak = weakScreen(this);
    QVPictureAuthCodeMgr::shareInstance()->handleGetPictureAuthCodeEvent(
        [weak](const std::string& openId, const platform::media::ImagePtr& image) {
            auto self = weak.lock();
            if (!self) return;
            self->openId_ = openId;
            self->graphicCodeButton_->setImage(image, ControlStateNormal);
        });
}

void Popup::textFieldDidChange(QVSender sender) {
    if (sender.get() != graphicCodeTextField_.get()) return;
    // This must be a copy. The last test looks at the text as typed, so input of kCaptchaLength +
    // 1 characters is cut but not reported, while input of exactly kCaptchaLength is reported.
    const std::string before = graphicCodeTextField_->text();
    // Marked text is still being composed in an input method, and cutting it would disturb the
    // composition. The limit applies once the text is committed.
    if (!graphicCodeTextField_->markedTextRange() && textLength(before) > kCaptchaLength) {
        graphicCodeTextField_->setText(cutToLength(before, kCaptchaLength));
    }
    if (textLength(before) == kCaptchaLength) {
        QVBuriedPointTool::changeNumberModuleBuriedPointEvent("changeNumber02011");
    }
}

void Popup::handleFormatTextFieldEvent(QVSender) {
    // An empty field leaves the warning alone, so clearing the field after a wrong code does not
    // take the message away; the next typed character does.
    if (!graphicCodeTextField_->text().empty()) handleHiddingWarningViews(true, "");
}

void Popup::handleSubmitEvent(QVSender) {
    QVBuriedPointTool::changeNumberModuleBuriedPointEvent("changeNumber02012");
    if (graphicCodeTextField_->text().empty()) {
        handleHiddingWarningViews(false, "请输入图形验证码");
        return;
    }
    handleHiddingWarningViews(true, "");
    // If no captcha has arrived yet, the block receives an empty openId.
    if (submitBlock_) submitBlock_(openId_.value_or(""));
}

void Popup::handleRefreshGraphicCodeEvent(QVSender) { handleGetPictureCodeRequest(); }

// The owner must set errorMsg_ before this call. A missing or empty message falls back to the
// fixed text. The old answer is cleared because it belonged to the picture now being replaced.
void Popup::handleWrongCodeEvent() {
    graphicCodeTextField_->setText("");
    handleGetPictureCodeRequest();
    handleHiddingWarningViews(
        false, errorMsg_ && !errorMsg_->empty() ? *errorMsg_ : "验证码错误，请重新输入");
}

void Popup::handleHiddingEvent(QVSender) { handleHiddingEvent(); }

void Popup::handleHiddingEvent() {
    // Before the view is loaded the widgets are null, so the calls below would crash.
    if (!isViewLoaded()) return;
    graphicCodeTextField_->setText("");
    handleHiddingWarningViews(true, "");
    graphicCodeTextField_->resignFirstResponder();
    const bool onShow = isAppeared();
    // The begin and end calls around the removal give the box its disappearance callbacks, the
    // counterpart of the transition its owner runs when showing it. A box that is not on screen
    // gets none.
    if (onShow) beginAppearanceTransition(false, false);
    view()->removeFromSuperview();
    if (onShow) endAppearanceTransition();
    // The box must be told before it leaves its parent. Losing the parent is also what allows it
    // to be shown again, as the owner refuses to show a box that still has one.
    willMoveToParentViewController(nullptr);
    removeFromParentViewController();
}

// The icon and the text switch together. Callers that hide pass an empty string, so no old message
// is left in the label.
void Popup::handleHiddingWarningViews(bool hidden, const std::string& promptString) {
    warningImageView_->setHidden(hidden);
    warningLabel_->setHidden(hidden);
    warningLabel_->setText(promptString);
}
