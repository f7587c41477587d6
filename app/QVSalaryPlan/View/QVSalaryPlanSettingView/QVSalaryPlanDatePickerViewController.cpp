/*
 * Dims the whole screen and slides up a white panel with two buttons and a one-column wheel of day
 * labels. showInViewController attaches the screen to a host with the panel parked below the edge;
 * viewDidAppear then lines the wheel up with selectedDay_ and animates the panel into place.
 * Turning the wheel writes the label straight into selectedDay_, so the OK handler only passes
 * that string on. Both buttons end in close(), which slides the panel down and detaches the screen
 * once the animation is over. The panel's place is kept as one number, its distance above the
 * bottom edge, which setBottomConstraint turns into a frame.
 */
#include "QVSalaryPlan/View/QVSalaryPlanSettingView/QVSalaryPlanDatePickerViewController.h"

#include <algorithm>

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"

using namespace platform::ui;

namespace {

// The panel rests this far above the bottom edge on the tall screens with a home indicator.
constexpr double kMonthDayPickerHomeIndicatorInset = 34;
constexpr double kMonthDayPickerBarHeight = 44;

}  // namespace

std::vector<std::string> QVSalaryPlanDatePickerViewController::daysForPeriodsType(
    std::uint64_t periodsType) {
    std::vector<std::string> days;
    // The field's default of 0 also gives the month list, so an opener that sets no type gets 28
    // rows rather than 7.
    if (periodsType == 1) {
        for (const char* day : {"一", "二", "三", "四", "五", "六", "日"})
            days.push_back(std::string("每周") + day);
        return days;
    }
    for (int day = 1; day <= 28; ++day) days.push_back("每月" + std::to_string(day) + "日");
    return days;
}

void QVSalaryPlanDatePickerViewController::loadView() {
    const double width = QVDeviceInfo::screenWidth();
    const double height = QVDeviceInfo::screenHeight();
    auto root = View::make<View>(Rect{0, 0, width, height});
    root->setBackgroundColor(Color{0, 0, 0, 0.3});
    root->setAccessibilityIdentifier("monthDayPicker");
    setView(root);
}

void QVSalaryPlanDatePickerViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    // The list is filled before the wheel gets its data source below, because the row count and
    // the row texts are read from it.
    daysArray_ = daysForPeriodsType(periodsType_);
    const double width = QVDeviceInfo::screenWidth();
    // The top edge equals the view's height, so the panel starts wholly out of sight below the
    // screen.
    containView_ = View::make<View>(Rect{0, view()->bounds().size.height, width, kPanelHeight});
    containView_->setBackgroundColor(Color::white());
    view()->addSubview(containView_);

    auto self = std::static_pointer_cast<QVSalaryPlanDatePickerViewController>(shared_from_this());
    // This controller owns the buttons and the buttons keep their target blocks, so a strong
    // capture would form a cycle and the screen would never be freed.
    std::weak_ptr<QVSalaryPlanDatePickerViewController> weak = self;
    cancelButton_ = Button::buttonWithType(ButtonType::Custom);
    cancelButton_->setFrame(Rect{0, 0, 70, kMonthDayPickerBarHeight});
    cancelButton_->setTitle("取消", ControlStateNormal);
    cancelButton_->setTitleColor(QVColor::colorWithValue(0xFF999999), ControlStateNormal);
    cancelButton_->setAccessibilityIdentifier("monthDayPickerCancelButton");
    cancelButton_->addTarget(
        [weak](Control& sender) {
            if (auto s = weak.lock())
                s->cancelButtonClickAction(
                    std::static_pointer_cast<Control>(sender.shared_from_this()));
        },
        ControlEventTouchUpInside);
    okButton_ = Button::buttonWithType(ButtonType::Custom);
    okButton_->setFrame(Rect{width - 70, 0, 70, kMonthDayPickerBarHeight});
    okButton_->setTitle("确定", ControlStateNormal);
    okButton_->setTitleColor(QVColor::colorWithValue(0xFFF5A623), ControlStateNormal);
    okButton_->setAccessibilityIdentifier("monthDayPickerOkButton");
    okButton_->addTarget(
        [weak](Control& sender) {
            if (auto s = weak.lock())
                s->okButtonClickAction(
                    std::static_pointer_cast<Control>(sender.shared_from_this()));
        },
        ControlEventTouchUpInside);
    containView_->addSubview(cancelButton_);
    containView_->addSubview(okButton_);
    // The wheel shows an odd number of whole rows, centred in the space under the bar, and
    // clips at its edge as a wheel does: no row is cut in half by the panel or the screen.
    const double wheelSpace = kPanelHeight - kMonthDayPickerBarHeight;
    // With the present sizes the space is 238 - 44 = 194, and 194 / 35 truncates to 5 rows.
    long wheelRows = static_cast<long>(wheelSpace / kRowHeight);
    // An odd count leaves one row exactly in the middle. A space that fits 6 rows would show 5;
    // one that fits none gives -1 here, which the max below lifts to 1.
    if (wheelRows % 2 == 0) --wheelRows;
    const double wheelHeight = static_cast<double>(std::max(1L, wheelRows)) * kRowHeight;
    // Five rows make the wheel 175 high, so the 19 points left over are split and its top lies at
    // 44 + 9.5 = 53.5.
    datePickerView_ = View::make<PickerView>(
        Rect{0, kMonthDayPickerBarHeight + (wheelSpace - wheelHeight) / 2, width, wheelHeight});
    datePickerView_->setAccessibilityIdentifier("monthDayPickerView");
    datePickerView_->setClipsToBounds(true);
    datePickerView_->setDataSource(std::static_pointer_cast<PickerViewDataSource>(self));
    datePickerView_->setDelegate(std::static_pointer_cast<PickerViewDelegate>(self));
    containView_->addSubview(datePickerView_);
    setBottomConstraint(-kPanelHeight);
}

std::shared_ptr<PickerView> QVSalaryPlanDatePickerViewController::datePickerView() {
    // Called for its side effect: it loads the view if need be, and with it viewDidLoad creates
    // the wheel. Without this the getter could return null before the first showing. The two
    // button getters do the same.
    view();
    return datePickerView_;
}
std::shared_ptr<Button> QVSalaryPlanDatePickerViewController::okButton() {
    view();
    return okButton_;
}
std::shared_ptr<Button> QVSalaryPlanDatePickerViewController::cancelButton() {
    view();
    return cancelButton_;
}

// Converts the distance into a top edge, height - value - 238. On a view 800 high, 0 gives 562
// (flush with the bottom), 34 gives 528 and -238 gives 800 (hidden). The value is recorded even
// when the panel does not exist yet.
void QVSalaryPlanDatePickerViewController::setBottomConstraint(double value) {
    pickerContainViewBottomConstraint_ = value;
    if (!containView_) return;
    auto frame = containView_->frame();
    frame.origin.y = view()->bounds().size.height - value - kPanelHeight;
    containView_->setFrame(frame);
}

void QVSalaryPlanDatePickerViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    // Re-arms close(), which leaves the flag set after the previous showing.
    closing_ = false;
    long row = 0;
    if (selectedDay_.empty()) {
        // The default is stored and not merely displayed, so OK returns it even if the user never
        // turns the wheel.
        if (daysArray_.size() > 1) selectedDay_ = daysArray_.front();
    } else {
        auto it = std::find(daysArray_.begin(), daysArray_.end(), selectedDay_);
        // The row is the label's index: "每月3日" is found at index 2.
        if (it != daysArray_.end()) row = static_cast<long>(it - daysArray_.begin());
    }
    auto picker = datePickerView();
    // Reloading comes before selectRow so that the row is chosen among the current labels.
    picker->reloadAllComponents();
    if (row < static_cast<long>(daysArray_.size())) picker->selectRow(row, 0, true);
    const double bottom =
        QVDeviceInfo::deviceScreenSizeType() == 5 ? kMonthDayPickerHomeIndicatorInset : 0;
    std::weak_ptr<QVSalaryPlanDatePickerViewController> weak =
        std::static_pointer_cast<QVSalaryPlanDatePickerViewController>(shared_from_this());
    // The panel still rests below the edge here; changing its frame inside the block is what makes
    // it slide.
    View::animateWithDuration(kSlideDuration, [weak, bottom] {
        if (auto s = weak.lock()) s->setBottomConstraint(bottom);
    });
}

void QVSalaryPlanDatePickerViewController::showInViewController(
    const std::shared_ptr<ViewController>& host) {
    if (!host) return;
    auto self = shared_from_this();
    // A repeated call while already attached to this host must not add the child twice.
    if (parentViewController() != host) host->addChildViewController(self);
    auto hostView = host->view();
    auto ownView = view();
    // The size is set before setBottomConstraint, which computes the panel's place from this
    // view's height.
    ownView->setFrame(hostView->frame());
    hostView->addSubview(ownView);
    setBottomConstraint(-kPanelHeight);
    didMoveToParentViewController(host.get());
    // A host already on screen sends no new appearance of its own, so the child's is driven by
    // hand; viewDidAppear, and with it the slide, depends on it. A panel that has already appeared
    // is not notified again.
    if (host->isAppeared() && !isAppeared()) {
        beginAppearanceTransition(true, false);
        endAppearanceTransition();
    }
}

void QVSalaryPlanDatePickerViewController::close() {
    // A second tap during the slide is ignored; the flag stays set until the next viewDidAppear.
    if (closing_) return;
    closing_ = true;
    std::weak_ptr<QVSalaryPlanDatePickerViewController> weak =
        std::static_pointer_cast<QVSalaryPlanDatePickerViewController>(shared_from_this());
    View::animateWithDuration(
        kSlideDuration,
        [weak] {
            if (auto s = weak.lock()) s->setBottomConstraint(-kPanelHeight);
        },
        [weak](bool) {
            auto s = weak.lock();
            if (!s) return;
            // Read once, before the transition can change it, so that begin and end are either
            // both sent or both skipped. The view is removed between the two.
            const bool wasOnShow = s->isAppeared();
            if (wasOnShow) s->beginAppearanceTransition(false, false);
            if (s->isViewLoaded()) s->view()->removeFromSuperview();
            if (wasOnShow) s->endAppearanceTransition();
            s->willMoveToParentViewController(nullptr);
            s->removeFromParentViewController();
        });
}

void QVSalaryPlanDatePickerViewController::okButtonClickAction(const std::shared_ptr<Control>&) {
    // This only starts the slide, so the block below runs while the panel is still attached to its
    // host.
    close();
    if (pickerSelectedBlock_) pickerSelectedBlock_(selectedDay_);
}

void QVSalaryPlanDatePickerViewController::cancelButtonClickAction(
    const std::shared_ptr<Control>&) {
    close();
}

long QVSalaryPlanDatePickerViewController::numberOfComponentsInPickerView(PickerView&) { return 1; }

long QVSalaryPlanDatePickerViewController::pickerView_numberOfRowsInComponent(PickerView&, long) {
    return static_cast<long>(daysArray_.size());
}

double QVSalaryPlanDatePickerViewController::pickerView_rowHeightForComponent(PickerView&, long) {
    return kRowHeight;
}

std::shared_ptr<View>
QVSalaryPlanDatePickerViewController::pickerView_viewForRow_forComponent_reusingView(
    PickerView& pickerView, long row, long, std::shared_ptr<View> reused) {
    // The cast gives null both for no view and for one of another type; either way a new label is
    // made.
    auto label = std::dynamic_pointer_cast<Label>(reused);
    if (!label) {
        label = View::make<Label>(Rect{0, 0, pickerView.bounds().size.width, kRowHeight});
        label->setTextAlignment(TextAlignment::Center);
        label->setFont(Font::systemFont(18));
        label->setTextColor(QVColor::colorWithValue(0xFF333333));
    }
    // Set on each call, because a reused label still carries the text of its former row. A row
    // outside the list shows blank.
    label->setText(row >= 0 && row < static_cast<long>(daysArray_.size())
                       ? daysArray_[static_cast<std::size_t>(row)]
                       : std::string());
    return label;
}

void QVSalaryPlanDatePickerViewController::pickerView_didSelectRow_inComponent(PickerView&,
                                                                               long row, long) {
    // Stored as soon as the wheel reports it, so OK need not ask the wheel. A row outside the list
    // keeps the former label.
    if (row >= 0 && row < static_cast<long>(daysArray_.size()))
        selectedDay_ = daysArray_[static_cast<std::size_t>(row)];
}
