/*
 * Lays a modal captcha box over a page and returns the typed characters together with the
 * identifier of the picture they belong to. Loading the view builds the controls and asks
 * QVPictureAuthCodeMgr for the first picture; its block fills openId_ and the picture button
 * together, and a tap on the picture runs the same request again. Confirming needs both a typed
 * code and an identifier, then closes the layer before calling the page's answer block. The
 * callbacks hold the layer weakly, so a reply that arrives after it is gone does nothing.
 */
#include "QVCommonUI/QVPictureAuthCode/QVPictureCodeLayerViewController.h"

#include <algorithm>

#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVCommonUI/QVPictureAuthCode/QVPictureAuthCodeMgr.h"
#include "platform/media/Image.h"

using namespace platform::ui;

// Returns null without a screen. The child is added before its view and told of the move
// afterwards, the usual order for view controller containment.
std::shared_ptr<QVPictureCodeLayerViewController>
QVPictureCodeLayerViewController::showInViewController(
    const std::shared_ptr<ViewController>& screen, Answer answer) {
    if (!screen) return nullptr;
    auto layer = ViewController::make<QVPictureCodeLayerViewController>();
    layer->answer_ = std::move(answer);
    screen->addChildViewController(layer);
    layer->view()->setFrame(screen->view()->bounds());
    const bool appearNow = screen->isAppeared();
    // A screen that is already visible will not appear again, so the layer's appearance is driven
    // by hand around addSubview. This is what leads to viewDidAppear, where the field takes the
    // focus.
    if (appearNow) layer->beginAppearanceTransition(true, false);
    screen->view()->addSubview(layer->view());
    layer->didMoveToParentViewController(screen.get());
    if (appearNow) layer->endAppearanceTransition();
    return layer;
}

void QVPictureCodeLayerViewController::viewDidLoad() {
    QVBaseViewController::viewDidLoad();
    setIsHiddenNavigationBar(true);
    view()->setBackgroundColor(Color{0, 0, 0, 0.6});
    const auto bounds = view()->bounds();
    // Leaves at least 20 points on each side of a narrow view: 300 points wide gives a box of 260
    // at x = 20, while 375 gives the full 280 at x = 47.5.
    const double width = std::min(280.0, bounds.size.width - 40);
    constexpr double kBoxHeight = 190;
    box_ = View::make<View>(Rect{(bounds.size.width - width) / 2,
                                 (bounds.size.height - kBoxHeight) / 2, width, kBoxHeight});
    // All four margins are flexible, so the box keeps its size and stays in the middle when
    // showInViewController sets the view's frame or the view is resized later.
    box_->setAutoresizingMask(FlexibleLeftMargin | FlexibleRightMargin | FlexibleTopMargin |
                              FlexibleBottomMargin);
    box_->setBackgroundColor(Color::white());
    box_->layer().setCornerRadius(6);
    box_->setClipsToBounds(true);
    view()->addSubview(box_);
    auto title = View::make<Label>(Rect{10, 18, width - 20, 22});
    title->setText(kTitle);
    title->setTextAlignment(TextAlignment::Center);
    title->setFont(QVFont::fontSize(17));
    title->setAccessibilityIdentifier("pictureCodeTitle");
    box_->addSubview(title);
    // Field and picture share one row: in a 280-point box the field runs from 20 to 165 and the
    // picture from 175 to 260, leaving a gap of 10 and a margin of 20.
    codeField_ = View::make<TextField>(Rect{20, 56, width - 135, 40});
    codeField_->setPlaceholder("图形验证码");
    codeField_->setFont(Font::systemFont(14));
    codeField_->setAutocorrectionType(TextAutocorrectionType::No);
    codeField_->setAccessibilityIdentifier("pictureCodeField");
    auto self = std::static_pointer_cast<QVPictureCodeLayerViewController>(shared_from_this());
    codeField_->setDelegate(self);
    box_->addSubview(codeField_);
    // The 70 × 30-point picture; a tap asks for another.
    pictureButton_ = View::make<Button>(Rect{width - 105, 61, 85, 30});
    pictureButton_->setImage(platform::media::Image::named("identifyingCode"), ControlStateNormal);
    pictureButton_->setAccessibilityIdentifier("pictureCodeImage");
    box_->addSubview(pictureButton_);
    warningLabel_ = View::make<Label>(Rect{20, 102, width - 40, 22});
    warningLabel_->setFont(QVFont::fontSize(12));
    warningLabel_->setTextColor(QVColor::colorWithValue(0xFFFF5A5A));
    warningLabel_->setAccessibilityIdentifier("pictureCodeWarning");
    box_->addSubview(warningLabel_);
    // The layer owns the buttons and the buttons own their actions, so a strong capture here would
    // be a cycle that keeps the layer alive after closing.
    std::weak_ptr<QVPictureCodeLayerViewController> weak = self;
    auto button = [&](const char* text, const char* identifier, Rect frame,
                      void (*act)(QVPictureCodeLayerViewController&)) {
        auto b = View::make<Button>(frame);
        b->setTitle(text, ControlStateNormal);
        b->setTitleColor(QVColor::colorWithValue(0xFF333333), ControlStateNormal);
        b->titleLabel()->setFont(QVFont::fontSize(16));
        b->setAccessibilityIdentifier(identifier);
        b->addTarget(
            std::weak_ptr<const void>(self),
            [weak, act](Control&) {
                if (auto strong = weak.lock()) act(*strong);
            },
            ControlEventTouchUpInside);
        box_->addSubview(b);
    };
    button("取消", "pictureCodeCancel", Rect{0, kBoxHeight - 50, width / 2, 50},
           [](QVPictureCodeLayerViewController& layer) { layer.close(); });
    button("确定", "pictureCodeConfirm", Rect{width / 2, kBoxHeight - 50, width / 2, 50},
           [](QVPictureCodeLayerViewController& layer) { layer.confirm(); });
    pictureButton_->addTarget(
        std::weak_ptr<const void>(self),
        [weak](Control&) {
            if (auto strong = weak.lock()) strong->askPicture();
        },
        ControlEventTouchUpInside);
    // Must exist before the field can start editing, because both editing callbacks use codeBox_
    // without a check. The focus is taken only in viewDidAppear, after this.
    codeBox_ = std::make_unique<QVSmsCodeBox>(view(), box_);
    askPicture();
}

void QVPictureCodeLayerViewController::viewDidAppear(bool animated) {
    QVBaseViewController::viewDidAppear(animated);
    codeField_->becomeFirstResponder();
}

void QVPictureCodeLayerViewController::textFieldDidBeginEditing(TextField&) {
    codeBox_->editingBegan();
}

void QVPictureCodeLayerViewController::textFieldDidEndEditing(TextField&) {
    codeBox_->editingEnded();
}

void QVPictureCodeLayerViewController::askPicture() {
    std::weak_ptr<QVPictureCodeLayerViewController> weak =
        std::static_pointer_cast<QVPictureCodeLayerViewController>(shared_from_this());
    QVPictureAuthCodeMgr::shareInstance()->handleGetPictureAuthCodeEvent(
        [weak](const std::string& openId, const platform::media::ImagePtr& image) {
            auto self = weak.lock();
            if (!self) return;
            // Identifier and picture change together. Until a new reply arrives, or if it fails,
            // the old pair stays and still matches what the user sees.
            self->openId_ = openId;
            self->pictureButton_->setImage(image, ControlStateNormal);
        });
}

void QVPictureCodeLayerViewController::confirm() {
    const std::string code = codeField_->text();
    // An empty openId_ means no identifier has arrived yet; typed characters could not be checked
    // without one, so this case gets the same warning.
    if (code.empty() || openId_.empty()) {
        warningLabel_->setText(kEmptyWarning);
        return;
    }
    // The block and the identifier are taken into locals first, so nothing after close() depends
    // on the layer's fields. Closing first also lets the page show something else from its answer
    // block.
    auto answer = std::move(answer_);
    const std::string openId = openId_;
    close();
    if (answer) answer(openId, code);
}

void QVPictureCodeLayerViewController::close() {
    // Removing the layer from its parent may drop the last owning reference, so this one keeps it
    // alive until the method ends.
    auto keep = shared_from_this();
    // Editing ends while the view is still in place, so that textFieldDidEndEditing can tell
    // codeBox_ before the box goes.
    if (codeField_->isFirstResponder()) codeField_->resignFirstResponder();
    view()->removeFromSuperview();
    removeFromParentViewController();
}
