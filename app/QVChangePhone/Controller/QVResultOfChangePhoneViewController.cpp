/*
 * Tells the user that the change request was submitted, with the number masked, and decides where
 * leaving the screen leads. viewDidLoad builds the views, then loadContext fills in the text and
 * writes the masked number back to changingPhoneNumber_, so the settings screen receives the
 * masked form on exit. The frames are then measured from the styled text. The footer button runs
 * handlePageBackEvent, which picks its target from the navigation stack; the swipe-back gesture is
 * off while the screen shows, because it would bypass that choice.
 */
#include "QVChangePhone/Controller/QVResultOfChangePhoneViewController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVNavigationController.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVChangePhone/Controller/QVChangePhoneCommon.h"
#include "QVChangePhone/Controller/QVVerifyPhotoOfChangePhoneViewController.h"
#include "QVSetting/Controller/QVMySettingViewController.h"
#include "platform/foundation/TextUtil.h"
#include "platform/ui/NavigationController.h"

using namespace platform::ui;

namespace {

constexpr char kReviewTextHead[] = "审核人员将在一个工作日内完成审核，并发送短信通知至";
constexpr char kReviewTextTail[] = "，请您耐心等待，更换成功前仍能使用原手机号登录。";
// Used when there is no number to show: "--" takes the place of the masked number.
constexpr char kReviewTextWithoutNumber[] =
    "审核人员将在一个工作日内完成审核，并发送短信通知至--"
    "，请您耐心等待，更换成功前仍能使用原手机号登录。";

// The constraints that pin a child's view to the bottom edge at `height`.
void pinFooter(const std::shared_ptr<View>& host, const std::shared_ptr<View>& footer, int height) {
    // Needed for the constraints below to take effect; otherwise the view's old frame would be
    // turned into constraints that conflict with them. The "|" in the formats means the superview,
    // so the footer must have been added to its parent before this call.
    footer->setTranslatesAutoresizingMaskIntoConstraints(false);
    char vertical[64];
    std::snprintf(vertical, sizeof vertical, "V:[targetView(==%d)]-0-|", height);
    LayoutViews views{{"targetView", footer}};
    LayoutConstraint::activateConstraints(
        LayoutConstraint::constraintsWithVisualFormat("H:|-0-[targetView]-0-|", 0, {}, views));
    LayoutConstraint::activateConstraints(
        LayoutConstraint::constraintsWithVisualFormat(vertical, 0, {}, views));
    (void)host;
}

// Rebuilds the label's current text with 4 points between lines, so it must run after setText;
// text set later would come without the spacing.
void applyLineSpacing(const std::shared_ptr<Label>& label) {
    AttributedString text(label->text());
    TextAttributes attributes;
    ParagraphStyle style;
    style.lineSpacing = 4;
    attributes.paragraphStyle = style;
    // The range counts UTF-16 units, not bytes. A Chinese character here takes three bytes in
    // UTF-8 but one unit, so the byte length would run far past the end of the text.
    text.addAttributes(attributes, TextRange{0, platform::utf16Length(label->text())});
    label->setAttributedText(text);
}

}  // namespace

// Returns the sentence and, if asked, hands back the masked number: "12345678901" becomes
// "123****8901" and "12345" becomes "123****". Masking a masked number gives the same result. A
// missing or empty number yields an empty mask and the "--" sentence.
std::string QVResultOfChangePhoneViewController::reviewText(
    const std::optional<std::string>& number, std::string* masked) {
    std::string shown;
    if (number && !number->empty()) {
        // The 4th to 7th characters give way to "****"; a shorter number is masked from
        // its 4th character on.
        shown = platform::utf16Replace(*number, 3, 4, "****");
    }
    if (masked) *masked = shown;
    if (shown.empty()) return kReviewTextWithoutNumber;
    return std::string(kReviewTextHead) + shown + kReviewTextTail;
}

std::shared_ptr<QVTakePhotoFooterViewController>
QVResultOfChangePhoneViewController::footerViewController() {
    // Built on first use and then reused. view() is called before submitButton() so that the
    // footer's controls are loaded. The block holds this screen weakly, because the screen owns
    // the footer and the footer owns the block.
    if (!footerViewController_) {
        footerViewController_ = ViewController::make<QVTakePhotoFooterViewController>();
        footerViewController_->view()->setBackgroundColor(Color::clear());
        footerViewController_->submitButton()->setTitle("确 认", ControlStateNormal);
        auto weak = QVChangePhoneCommon::weakScreen(this);
        footerViewController_->setSubmitBlock([weak] {
            if (auto self = weak.lock()) self->handlePageBackEvent(nullptr);
        });
    }
    return footerViewController_;
}

void QVResultOfChangePhoneViewController::viewDidLoad() {
    QVBaseViewController::viewDidLoad();
    // The labels must exist before loadContext writes to them.
    setUpSubViews();
    loadContext();
}

void QVResultOfChangePhoneViewController::setUpSubViews() {
    setTitle(kTitle);
    navigationBar()->setBarTitle(kTitle);
    view()->setBackgroundColor(QVColor::colorWithValue(0xFF1F2129));
    const auto bounds = view()->bounds();
    // The height grows by 34 on an iPhone X type of screen. The same value sizes the footer and
    // the gap under the scroll area, so the two meet without overlapping.
    const double footerHeight =
        QVTakePhotoFooterViewController::heightForFooterView() + (isIPhoneX() ? 34 : 0);

    auto scrollView = View::make<View>(Rect{0, 64, bounds.size.width, 300});
    scrollView->setTranslatesAutoresizingMaskIntoConstraints(false);
    view()->addSubview(scrollView);
    scrollViewTopConstraint_ = LayoutConstraint::constraintWithItem(
        scrollView, LayoutAttribute::Top, LayoutRelation::Equal, view(), LayoutAttribute::Top, 1,
        isIPhoneX() ? 88 : QVNavigationBar::navigationBarHeight());
    LayoutConstraint::activateConstraints(LayoutConstraint::constraintsWithVisualFormat(
        "H:|-0-[scrollView]-0-|", 0, {}, {{"scrollView", scrollView}}));
    // Reads as view bottom = scroll bottom + footerHeight, which ends the scroll area exactly
    // where the footer begins.
    bottomConstantOfContentBgView_ =
        LayoutConstraint::constraintWithItem(view(), LayoutAttribute::Bottom, LayoutRelation::Equal,
                                             scrollView, LayoutAttribute::Bottom, 1, footerHeight);
    LayoutConstraint::activateConstraints(
        {scrollViewTopConstraint_, bottomConstantOfContentBgView_});

    contentBgView_ = View::make<View>(Rect{15, 20, bounds.size.width - 30, 200});
    contentBgView_->setAutoresizingMask(FlexibleWidth);
    contentBgView_->layer().setBorderWidth(0.5);
    contentBgView_->layer().setBorderColor(Color::white(0.1, 0.1));
    scrollView->addSubview(contentBgView_);
    auto titleLabel = View::make<Label>(Rect{15, 20, bounds.size.width - 60, 24});
    titleLabel->setText("您的更换手机号申请已提交");
    titleLabel->setFont(QVFont::fontSize(17));
    titleLabel->setTextColor(Color::white());
    contentBgView_->addSubview(titleLabel);
    contentLabel_ = View::make<Label>(Rect{15, 54, bounds.size.width - 60, 80});
    contentLabel_->setNumberOfLines(0);
    contentLabel_->setFont(QVFont::fontSize(14));
    contentLabel_->setTextColor(Color::white(1, 0.7));
    contentLabel_->setAccessibilityIdentifier("contentLabel");
    contentBgView_->addSubview(contentLabel_);
    bottomLabel_ = View::make<Label>(Rect{15, 140, bounds.size.width - 60, 50});
    bottomLabel_->setNumberOfLines(0);
    bottomLabel_->setFont(QVFont::fontSize(12));
    bottomLabel_->setTextColor(Color::white(1, 0.5));
    bottomLabel_->setText("如有疑问，请联系客服。");
    contentBgView_->addSubview(bottomLabel_);

    // The order follows child-controller rules: add the child, add its view, constrain it, then
    // report the move. Pinning before addSubview would leave the constraints without a superview.
    auto footer = footerViewController();
    addChildViewController(footer);
    view()->addSubview(footer->view());
    pinFooter(view(), footer->view(), static_cast<int>(footerHeight));
    footer->didMoveToParentViewController(this);
}

// Called once, from viewDidLoad, so the number has to be set before the view loads. The full
// number is overwritten by its mask; with no number the field becomes an empty string.
void QVResultOfChangePhoneViewController::loadContext() {
    std::string masked;
    contentLabel_->setText(reviewText(changingPhoneNumber_, &masked));
    changingPhoneNumber_ = masked;
    handleUpdateLabelStyle();
}

void QVResultOfChangePhoneViewController::handleUpdateLabelStyle() {
    // Spacing comes first because it makes the text taller, and sizeThatFits has to measure the
    // final look.
    applyLineSpacing(contentLabel_);
    applyLineSpacing(bottomLabel_);
    // The review text runs to four lines on a 320-point screen: the labels and the frame
    // around them grow with it instead of cutting it short.
    const double width = contentLabel_->frame().width();
    // The minimums reproduce the starting layout: 80 high from y 54 ends at 134, the lower label
    // starts at 140, ends at 190, and the frame is 200. If the text needs 100, those become 154,
    // 160, 210 and 220. Rounding up avoids losing part of the last line.
    const double contentHeight =
        std::max(80.0, std::ceil(contentLabel_->sizeThatFits(Size{width, 1000}).height));
    auto content = contentLabel_->frame();
    content.size.height = contentHeight;
    contentLabel_->setFrame(content);
    auto bottom = bottomLabel_->frame();
    bottom.origin.y = content.maxY() + 6;
    bottom.size.height =
        std::max(50.0, std::ceil(bottomLabel_->sizeThatFits(Size{width, 1000}).height));
    bottomLabel_->setFrame(bottom);
    auto frame = contentBgView_->frame();
    frame.size.height = bottom.maxY() + 10;
    contentBgView_->setFrame(frame);
}

void QVResultOfChangePhoneViewController::viewDidAppear(bool animated) {
    QVBaseViewController::viewDidAppear(animated);
    // The setting is made through a static call rather than on this screen, so viewDidDisappear
    // must turn it back on or later screens would lose the gesture.
    QVNavigationController::setNavigationInteractivePopGestureRecognizerEnable(false);
}

void QVResultOfChangePhoneViewController::viewDidDisappear(bool animated) {
    QVBaseViewController::viewDidDisappear(animated);
    QVNavigationController::setNavigationInteractivePopGestureRecognizerEnable(true);
}

// Leaves by one of three routes, tried in order: back to settings, to the root, or one screen
// back. The event sent first depends on whether the user is logged in.
void QVResultOfChangePhoneViewController::handlePageBackEvent(QVSender) {
    QVBuriedPointTool::changeNumberModuleBuriedPointEvent(
        QVUserAccount::sharedUserAccount().isLoginned() ? "changeNumber01027"
                                                        : "changeNumber02025");
    auto nav = navigationController();
    if (!nav) return;
    const auto stack = nav->viewControllers();
    // Index 0 is the root, so settings counts only when it was opened directly from there. It
    // receives the masked number, or an empty string, before the pop reveals it.
    if (stack.size() > 1) {
        if (auto setting = std::dynamic_pointer_cast<QVMySettingViewController>(stack[1])) {
            setting->setExaminingPhoneNumber(changingPhoneNumber_.value_or(""));
            nav->popToViewController(setting, true);
            return;
        }
    }
    // Starts at 1 because each step looks at the screen below. If this screen sits directly on the
    // photo check, the whole flow is dropped, so the user does not land on a form already
    // submitted.
    for (std::size_t i = 1; i < stack.size(); ++i) {
        if (stack[i].get() == this &&
            std::dynamic_pointer_cast<QVVerifyPhotoOfChangePhoneViewController>(stack[i - 1])) {
            nav->popToRootViewControllerAnimated(true);
            return;
        }
    }
    // Reached when neither pattern matches, for example when another kind of screen opened this
    // one.
    nav->popViewControllerAnimated(true);
}
