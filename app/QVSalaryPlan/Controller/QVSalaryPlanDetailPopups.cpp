/*
 * Builds and shows two pop-ups laid over a host screen: one month's transfer, and the notice about
 * a change that starts later. Both draw their box and rows through the shared helpers and join the
 * host as child view controllers. Their labels exist only once viewDidLoad has run, and the two
 * take their texts at different moments: the month pop-up loads its view when it is handed the
 * texts, while the notice reads its record during loading. They also close differently: the month
 * pop-up passes its button's tap to a block, and the notice fades out and removes itself.
 */
#include "QVSalaryPlan/Controller/QVSalaryPlanDetailPopups.h"

#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVSalaryPlan/Model/NewProtocolModel/QVSalaryPlanDetailRequests.h"
#include "platform/ui/Animation.h"

using namespace platform::ui;

namespace {

// Adds one row at height y and returns only the value label. A caption given here belongs to the
// box alone, so a row whose caption must be hidden later has to build that caption itself.
std::shared_ptr<Label> salaryPopupLabel(const std::shared_ptr<View>& box, double y,
                                        const std::string& caption, const std::string& id) {
    const double width = box->bounds().size.width;
    if (!caption.empty()) {
        auto title = View::make<Label>(Rect{20, y, 80, 20});
        title->setText(caption);
        title->setFont(QVFont::fontSize(13));
        title->setTextColor(QVColor::colorWithValue(0xFF999999));
        box->addSubview(title);
    }
    // A captioned value starts where the 80-wide caption ends, at 100, and leaves 20 free on the
    // right: in a box 260 wide it gets 140. Without a caption it starts at 20 and gets 220.
    auto value = View::make<Label>(
        Rect{caption.empty() ? 20.0 : 100.0, y, width - (caption.empty() ? 40 : 120), 20});
    value->setFont(QVFont::fontSize(13));
    value->setTextColor(QVColor::colorWithValue(0xFF333333));
    value->setAccessibilityIdentifier(id);
    box->addSubview(value);
    return value;
}

// The box is placed from the bounds root has at this call, 30 in from each side and centred in
// height. On a root of 320 x 568, a box 230 high is 260 wide and starts at y 169.
std::shared_ptr<View> salaryPopupBox(const std::shared_ptr<View>& root, double height) {
    root->setBackgroundColor(QVColor::colorWithValue(0x80000000));
    const auto bounds = root->bounds();
    auto box = View::make<View>(
        Rect{30, (bounds.size.height - height) / 2, bounds.size.width - 60, height});
    box->setBackgroundColor(QVColor::colorWithValue(0xFFFFFFFF));
    box->layer().setCornerRadius(6);
    box->setClipsToBounds(true);
    root->addSubview(box);
    return box;
}

// Follows the containment order: the parent link first, then the view, then
// didMoveToParentViewController. The first view() call loads the popup, which runs its
// viewDidLoad. With no host nothing is attached.
void salaryPopupAttach(const std::shared_ptr<ViewController>& popup,
                       const std::shared_ptr<ViewController>& host) {
    if (!host) return;
    host->addChildViewController(popup);
    popup->view()->setFrame(host->view()->bounds());
    host->view()->addSubview(popup->view());
    popup->didMoveToParentViewController(host.get());
}

}  // namespace

// ---- Month

void QVSalaryPlanCalendarMonthViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    auto box = salaryPopupBox(view(), 230);
    titleLabel = salaryPopupLabel(box, 20, "", "salaryMonthPopupTitle");
    titleLabel->setFont(QVFont::fontSize(16));
    timeValueLabel = salaryPopupLabel(box, 60, "转入时间", "salaryMonthPopupTime");
    moneyValueLabel = salaryPopupLabel(box, 90, "转入金额", "salaryMonthPopupMoney");
    statusValueLabel = salaryPopupLabel(box, 120, "转入状态", "salaryMonthPopupStatus");
    // The reason row is made without a caption so that its caption can be kept in reasonLabel:
    // showViewControllerTitle has to hide both halves after a successful transfer.
    reasonValueLabel = salaryPopupLabel(box, 150, "", "salaryMonthPopupReason");
    reasonLabel = View::make<Label>(Rect{20, 150, 80, 20});
    reasonLabel->setText("失败原因");
    reasonLabel->setFont(QVFont::fontSize(13));
    reasonLabel->setTextColor(QVColor::colorWithValue(0xFF999999));
    box->addSubview(reasonLabel);
    // A value without a caption spans the row from 20, which would run under the caption just
    // added, so it gets the frame a captioned value has.
    auto frame = reasonValueLabel->frame();
    frame.origin.x = 100;
    frame.size.width = box->bounds().size.width - 120;
    reasonValueLabel->setFrame(frame);
    // The button fills the foot of the box: 190 + 40 is the 230 passed to salaryPopupBox, so these
    // numbers change together.
    closeButton = View::make<Button>(Rect{0, 190, box->bounds().size.width, 40});
    closeButton->setTitle("关闭", ControlStateNormal);
    closeButton->setTitleColor(QVColor::colorWithValue(0xFF976A01), ControlStateNormal);
    closeButton->setAccessibilityIdentifier("salaryMonthPopupClose");
    // The popup owns the button and the button owns this block; a strong pointer here would close
    // a cycle and keep the popup alive.
    std::weak_ptr<QVSalaryPlanCalendarMonthViewController> weak =
        std::static_pointer_cast<QVSalaryPlanCalendarMonthViewController>(shared_from_this());
    closeButton->addTarget(
        [weak](Control& sender) {
            if (auto popup = weak.lock())
                popup->handleCloseEvent(std::static_pointer_cast<View>(sender.shared_from_this()));
        },
        ControlEventTouchUpInside);
    box->addSubview(closeButton);
}

void QVSalaryPlanCalendarMonthViewController::showInViewController(
    const std::shared_ptr<ViewController>& host) {
    salaryPopupAttach(shared_from_this(), host);
}

// May be called before the popup is shown: asking for the view first makes viewDidLoad create the
// labels, which are null until then. On success the reason is still set, but hidden together with
// its caption.
void QVSalaryPlanCalendarMonthViewController::showViewControllerTitle(
    const std::string& title, const std::string& timeValue, const std::string& moneyValue,
    const std::string& statusValue, const std::string& reasonValue, bool success) {
    (void)view();
    titleLabel->setText(title);
    timeValueLabel->setText(timeValue);
    moneyValueLabel->setText(moneyValue);
    statusValueLabel->setText(statusValue);
    reasonValueLabel->setText(reasonValue);
    reasonLabel->setHidden(success);
    reasonValueLabel->setHidden(success);
    statusLabelBottomConstraint = success ? 22 : 55;
}

// Passes the tap on and leaves the popup in place; whoever set the block has to call
// hiddenViewController. With no block set, the tap does nothing.
void QVSalaryPlanCalendarMonthViewController::handleCloseEvent(QVSender sender) {
    if (closeButtonBlock_) closeButtonBlock_(std::move(sender));
}

// The check keeps a popup that never loaded from building its whole view just to remove it.
void QVSalaryPlanCalendarMonthViewController::hiddenViewController() {
    if (isViewLoaded()) view()->removeFromSuperview();
    removeFromParentViewController();
}

// ---- Next month

void QVSalaryPlanDetailNextMonthStartTipsViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    containView = salaryPopupBox(view(), 260);
    auto title = salaryPopupLabel(containView, 20, "", "salaryNextMonthTitle");
    title->setText("修改说明");
    title->setFont(QVFont::fontSize(16));
    // The record is read once, here, so setNextMonthStartItem has to come before the view loads; a
    // later record does not reach the labels. Without a record the rows show the texts of a
    // default one.
    const auto item =
        nextMonthStartItem_ ? *nextMonthStartItem_ : QVSalaryPlanDetailNextMonthStartItem{};
    turnInMoneyLabel = salaryPopupLabel(containView, 60, "转入金额", "salaryNextMonthMoney");
    turnInMoneyLabel->setText(item.turnInMoney);
    turnInDateLabel = salaryPopupLabel(containView, 90, "转入日期", "salaryNextMonthDate");
    turnInDateLabel->setText(item.turnInDate);
    modifyDateLabel = salaryPopupLabel(containView, 120, "生效时间", "salaryNextMonthModifyDate");
    modifyDateLabel->setText(item.modifyDate);
    modifyTipsLabel = salaryPopupLabel(containView, 150, "", "salaryNextMonthTips");
    modifyTipsLabel->setNumberOfLines(0);
    // The tips may wrap over several lines, so the row grows from 20 to 60 high. It then ends at
    // 210, 10 above the button at 220.
    auto frame = modifyTipsLabel->frame();
    frame.size.height = 60;
    modifyTipsLabel->setFrame(frame);
    modifyTipsLabel->setText(item.modifyTips);
    cancelButton = View::make<Button>(Rect{0, 220, containView->bounds().size.width, 40});
    cancelButton->setTitle("我知道了", ControlStateNormal);
    cancelButton->setTitleColor(QVColor::colorWithValue(0xFF976A01), ControlStateNormal);
    cancelButton->setAccessibilityIdentifier("salaryNextMonthClose");
    std::weak_ptr<QVSalaryPlanDetailNextMonthStartTipsViewController> weak =
        std::static_pointer_cast<QVSalaryPlanDetailNextMonthStartTipsViewController>(
            shared_from_this());
    cancelButton->addTarget(
        [weak](Control&) {
            if (auto popup = weak.lock()) popup->handleCancelButtonAction();
        },
        ControlEventTouchUpInside);
    containView->addSubview(cancelButton);
}

void QVSalaryPlanDetailNextMonthStartTipsViewController::showNextMonthTipsInViewController(
    const std::shared_ptr<ViewController>& host) {
    salaryPopupAttach(shared_from_this(), host);
}

void QVSalaryPlanDetailNextMonthStartTipsViewController::handleCancelButtonAction() {
    hiddenNextMonthTipsViewController();
}

void QVSalaryPlanDetailNextMonthStartTipsViewController::hiddenNextMonthTipsViewController() {
    // A second tap during the fade changes nothing.
    if (closing_) return;
    // Nothing sets the flag back, so one instance closes once, and showing the notice again takes
    // a new one.
    closing_ = true;
    // The strong pointer keeps the popup alive through the 0.2 s fade and past the removal from
    // its parent, which may drop the last other reference before the view is taken out.
    auto self = shared_from_this();
    View::animateWithDuration(
        0.2, [self] { self->view()->setAlpha(0); },
        [self](bool) {
            self->removeFromParentViewController();
            self->view()->removeFromSuperview();
        });
}
