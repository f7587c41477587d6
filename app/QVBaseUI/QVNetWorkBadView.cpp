/*
 * Builds the picture, two labels and reload button once in init(), then moves the finished view
 * between hosts. Showing runs through hide(), clearing the old retry block, taking the host's
 * bounds, joining the host and layoutView(); the overload with a completion stores its block last.
 * A tap on the button checks reachability, hides the view and runs that block. Whether the hint
 * label is hidden at the time of showing selects between two text layouts.
 */
#include "QVBaseUI/QVNetWorkBadView.h"

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseLib/QVNetworkLib/QVReachabilityMgr.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "platform/foundation/ProcessState.h"
#include "platform/media/Image.h"

using namespace platform::ui;
using platform::media::Image;

QVNetWorkBadView::QVNetWorkBadView() = default;

QVNetWorkBadView::QVNetWorkBadView(const Rect& frame) : View(frame) {}

void QVNetWorkBadView::init() {
    View::init();
    setBackgroundColor(Color::white());

    netBadBackgroundImageView_ = View::make<ImageView>(Rect{0, 0, 180, 180});
    // The first frame is also the still picture, seen whenever the animation is not running.
    netBadBackgroundImageView_->setImage(Image::named("networkBadBgImage1"));
    std::vector<ImagePtr> frames;
    for (long i = 1; i <= 2; ++i) {
        // A picture that cannot be loaded is left out, so the list holds no null frames.
        if (auto image = Image::named("networkBadBgImage" + std::to_string(i)))
            frames.push_back(image);
    }
    netBadBackgroundImageView_->setAnimationImages(frames);
    // The time covers the whole cycle, so with both frames present each stays for half a second.
    netBadBackgroundImageView_->setAnimationDuration(1.0);
    netBadBackgroundImageView_->setAnimationRepeatCount(0);
    netBadBackgroundImageView_->startAnimating();
    addSubview(netBadBackgroundImageView_);

    textLabel_ = View::make<Label>();
    textLabel_->setTextAlignment(TextAlignment::Center);
    textLabel_->setFont(Font::systemFont(12));
    textLabel_->setTextColor(QVColor::colorWithValue(0xFF999999));
    addSubview(textLabel_);

    deteilTestLable_ = View::make<Label>();
    deteilTestLable_->setTextAlignment(TextAlignment::Center);
    deteilTestLable_->setFont(Font::systemFont(15));
    deteilTestLable_->setTextColor(QVColor::colorWithValue(0xFF666666));
    deteilTestLable_->setText("网络出问题了~请您查看网络设置");
    addSubview(deteilTestLable_);

    reloadButton_ = Button::buttonWithType(ButtonType::Custom);
    reloadButton_->setFrame(Rect{0, 0, 159, 45});
    reloadButton_->setTitle("重 新 加 载", ControlStateNormal);
    reloadButton_->titleLabel()->setFont(QVFont::fzzhengRegularFontSize(18));
    reloadButton_->setTitleColor(QVColor::colorWithValue(0xFF976A01), ControlStateNormal);
    reloadButton_->setBackgroundImage(Image::named("trade_result_button_background_normal"),
                                      ControlStateNormal);
    const auto pressed = Image::named("trade_result_button_background_press");
    reloadButton_->setBackgroundImage(pressed, ControlStateHighlighted);
    reloadButton_->setBackgroundImage(pressed, ControlStateSelected);
    // The view owns the button and the button owns this action, so a strong pointer here would
    // form a cycle and the view would never be freed.
    std::weak_ptr<View> weak = weak_from_this();
    reloadButton_->addTarget(
        [weak](Control& sender) {
            if (auto self = std::static_pointer_cast<QVNetWorkBadView>(weak.lock()))
                self->handleReloadButtonEvent(
                    std::static_pointer_cast<View>(sender.shared_from_this()));
        },
        ControlEventTouchUpInside);
    addSubview(reloadButton_);
}

std::shared_ptr<QVNetWorkBadView> QVNetWorkBadView::sharedNetWorkBadView() {
    return platform::sharedInstance<QVNetWorkBadView>(
        "QVNetWorkBadView", [] { return View::make<QVNetWorkBadView>(Rect{}); });
}

std::shared_ptr<QVNetWorkBadView> QVNetWorkBadView::sharedNetWorkBadViewWithText(
    const std::string& text) {
    auto view = sharedNetWorkBadView();
    // Taken down before the text changes, so the previous host does not end up showing the new
    // caller's words.
    view->hide();
    view->textLabel_->setText(text);
    // An earlier showing may have put the hint away (a refusal is no network problem).
    view->deteilTestLable_->setHidden(false);
    return view;
}

std::shared_ptr<QVNetWorkBadView> QVNetWorkBadView::netWorkBadViewWithText(
    const std::string& text) {
    auto view = View::make<QVNetWorkBadView>(Rect{});
    view->textLabel_->setText(text);
    return view;
}

void QVNetWorkBadView::showInView(const std::shared_ptr<View>& host) {
    // A view cannot be its own subview. Returning before hide() leaves a current showing
    // untouched.
    if (host.get() == this) return;
    hide();
    // A showing without a retry block must not run the block of an earlier showing.
    completionBlock_ = nullptr;
    if (!host) return;
    setFrame(host->bounds());
    host->addSubview(shared_from_this());
    // Positions come from bounds(), so this must follow setFrame(). The hint's hidden state is
    // read here too, so a caller who wants the text alone hides the hint before showing.
    layoutView();
}

void QVNetWorkBadView::showInView(const std::shared_ptr<View>& host, CompletionBlock completion) {
    // Tested here as well, since the inner call's early return would not stop the completion below
    // from being replaced.
    if (host.get() == this) return;
    showInView(host);
    // Stored after the inner call, which clears the block.
    completionBlock_ = std::move(completion);
}

void QVNetWorkBadView::handleReloadButtonEvent(QVSender sender) {
    (void)sender;
    if (QVReachabilityMgr::sharedReachabilityMgr().currentReachabilityStatus() == 0) return;
    // Leaving the host may drop the last other reference; this one keeps the object alive until
    // the block has returned.
    auto keep = shared_from_this();
    hide();
    if (completionBlock_) {
        // The block runs from a copy because it may show this view again, which replaces
        // completionBlock_ while the call is still running.
        auto block = completionBlock_;
        block(true);
    }
}

void QVNetWorkBadView::hide() {
    auto keep = shared_from_this();
    removeFromSuperview();
}

void QVNetWorkBadView::layoutView() {
    const double cx = bounds().width() / 2, cy = bounds().height() / 2;
    const double w = bounds().width();
    // Without the hint the text is the server's own words: up to three lines, off the edges.
    const bool wordsAlone = deteilTestLable_->isHidden();
    textLabel_->setNumberOfLines(wordsAlone ? 3 : 1);
    textLabel_->setLineBreakMode(wordsAlone ? LineBreakMode::WordWrapping
                                            : LineBreakMode::TruncatingTail);
    // The text alone gets 20 points free on each side: at a width of 320 the label is 280 wide.
    textLabel_->setFrame(wordsAlone ? Rect{0, 0, w - 40, 48} : Rect{0, 0, w, 20});
    deteilTestLable_->setFrame(Rect{0, 0, w, 20});
    const auto type = QVDeviceInfo::deviceScreenSizeType();
    const bool small = type == KQVDeviceScreenSize4S || type == KQVDeviceScreenSize5S;
    // Offsets are from the middle of the bounds. At 320 x 568 on a small screen the middle is
    // (160, 284), so the picture centres at y 234 and the button at y 383.
    netBadBackgroundImageView_->setCenter(Point{cx, cy - (small ? 50 : 60)});
    reloadButton_->setCenter(Point{cx, cy + (small ? 99 : 139)});
    // With the hint on show, the text covers 8 to 28 points below the middle and the hint 28 to
    // 48, so they meet without overlapping. The text alone covers 6 to 54.
    textLabel_->setCenter(Point{wordsAlone ? cx : cx + 4, cy + (wordsAlone ? 30 : 18)});
    deteilTestLable_->setCenter(Point{cx + 4, cy + 38});
}
