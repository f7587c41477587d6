/*
 * Turns the server's time into parallel month and day lists, feeds them to a two-column wheel and
 * hands the chosen day back as two texts. Data runs from setServerTime through loadPickerViewData
 * into monthsArray_ and daysArray_; restricted days fill a second pair of lists of the same shape.
 * Selections by the user and by restoreSelection go through selectRow, which writes the texts and
 * lets evaluateDay block or free the confirm button. selectedMonthIndex_ ties the columns
 * together: the day column is read from the list at that index, so the index must be set before
 * that column reloads.
 */
#include "QVBaseUI/QVDatePickerViewController.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"

namespace {

using platform::ui::Button;
using platform::ui::ControlStateHighlighted;
using platform::ui::ControlStateNormal;
using platform::ui::Label;
using platform::ui::View;

// One grey serves three places: the cancel title, the confirm title while it is blocked, and the
// label of a restricted day.
constexpr std::uint32_t kDatePickerGrey = 0xFF999999;
constexpr std::uint32_t kDatePickerGold = 0xFFC8A556;
constexpr std::uint32_t kDatePickerGoldLight = 0xFFDBC197;
constexpr double kDatePickerRowHeight = 40;

// The parts of a "MM-dd" text split at "-".
std::vector<std::string> datePickerParts(const std::string& text) {
    // The result has at least one part, since the text after the last "-" is pushed even when
    // empty: "06-10" gives {"06", "10"}, "06-" gives {"06", ""} and "" gives {""}. Callers test
    // the size before relying on a second part.
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (;;) {
        const auto at = text.find('-', from);
        parts.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) break;
        from = at + 1;
    }
    return parts;
}

// atol reads "06" as 6 and gives 0 for text that does not start with a number, so a malformed
// month or day becomes 0 and raises no error.
long datePickerInteger(const std::string& text) { return std::atol(text.c_str()); }

// Pads to the width used in the "MM-dd" texts: 3 becomes "03", 12 stays "12".
std::string datePickerTwoDigits(long value) {
    return (value < 10 ? "0" : "") + std::to_string(value);
}

}  // namespace

// Builds the views without frames; layoutPanel sets those from the view's bounds. The backdrop is
// added before the panel so that it lies beneath it, and the root stays clear so that the host's
// screen shows through the dimming.
void QVDatePickerViewController::loadView() {
    QVBaseViewController::loadView();
    view()->setBackgroundColor(platform::ui::Color::clear());
    backdrop_ = View::make<View>();
    backdrop_->setBackgroundColor(QVColor::colorWithValue(0x66000000));
    view()->addSubview(backdrop_);
    panel_ = View::make<View>();
    panel_->setBackgroundColor(QVColor::colorWithValue(0xFFFFFFFF));
    view()->addSubview(panel_);
    titleLabel_ = View::make<Label>();
    titleLabel_->setFont(QVFont::fontSize(16));
    titleLabel_->setTextColor(QVColor::colorWithValue(0xFF333333));
    titleLabel_->setTextAlignment(platform::ui::TextAlignment::Center);
    panel_->addSubview(titleLabel_);
    cancelButton_ = Button::buttonWithType(platform::ui::ButtonType::Custom);
    cancelButton_->setAccessibilityIdentifier("datePickerCancel");
    cancelButton_->setTitle("取消", ControlStateNormal);
    cancelButton_->setTitleColor(QVColor::colorWithValue(kDatePickerGrey), ControlStateNormal);
    panel_->addSubview(cancelButton_);
    completeButton_ = Button::buttonWithType(platform::ui::ButtonType::Custom);
    completeButton_->setAccessibilityIdentifier("datePickerComplete");
    completeButton_->setTitle("确定", ControlStateNormal);
    completeButton_->setTitleColor(QVColor::colorWithValue(kDatePickerGold), ControlStateNormal);
    completeButton_->setTitleColor(QVColor::colorWithValue(kDatePickerGoldLight),
                                   ControlStateHighlighted);
    panel_->addSubview(completeButton_);
    pickerView_ = View::make<platform::ui::PickerView>();
    pickerView_->setAccessibilityIdentifier("datePickerWheel");
    panel_->addSubview(pickerView_);
    warningLabel_ = View::make<Label>();
    warningLabel_->setAccessibilityIdentifier("datePickerWarning");
    warningLabel_->setFont(QVFont::fontSize(12));
    warningLabel_->setTextColor(QVColor::colorWithValue(0xFFF25A2B));
    warningLabel_->setTextAlignment(platform::ui::TextAlignment::Center);
    warningLabel_->setText(KQVDatePickerDefaultWarning);
    panel_->addSubview(warningLabel_);
}

// Runs when the view is first asked for, which may be in setServerTime (through
// loadPickerViewData) and not at the showing. The title is copied into its label here, so
// setTitleString has to come before that moment; a later call changes only titleString_.
void QVDatePickerViewController::viewDidLoad() {
    QVBaseViewController::viewDidLoad();
    setIsHiddenNavigationBar(true);
    titleLabel_->setText(titleString_);
    restrictMonthArray_.clear();
    restrictDayArray_.clear();
    if (QVDeviceInfo::deviceScreenSizeType() == KQVDeviceScreenSize5S)
        warningLabel_->setFont(QVFont::fontSize(11));
    auto self = std::static_pointer_cast<QVDatePickerViewController>(shared_from_this());
    pickerView_->setDataSource(self);
    pickerView_->setDelegate(self);
    // The controller owns the button and the button keeps this closure, so the closure holds the
    // controller weakly; a strong pointer would form a cycle that keeps both alive.
    completeButton_->addTarget(
        std::weak_ptr<const void>(self),
        [weak = std::weak_ptr<QVDatePickerViewController>(self)](platform::ui::Control& sender) {
            if (auto s = weak.lock()) s->completionAction(sender.shared_from_this());
        },
        platform::ui::ControlEventTouchUpInside);
    cancelButton_->addTarget(
        std::weak_ptr<const void>(self),
        [weak = std::weak_ptr<QVDatePickerViewController>(self)](platform::ui::Control& sender) {
            if (auto s = weak.lock()) s->cancelAction(sender.shared_from_this());
        },
        platform::ui::ControlEventTouchUpInside);
    layoutPanel();
}

// Places everything by hand from the current bounds and bottomConstraint_, so it must run again
// when either changes. In a view 667 high, an offset of -280 puts the panel's top at 667 - 280 +
// 280 = 667, just below the edge, and an offset of 0 puts it at 387.
void QVDatePickerViewController::layoutPanel() {
    const auto b = view()->bounds();
    backdrop_->setFrame(b);
    panel_->setFrame(
        {0, b.size.height - kPanelHeight - bottomConstraint_, b.size.width, kPanelHeight});
    const double w = b.size.width;
    // From here on frames are in the panel's own coordinates: 50 for the title row, 200 for the
    // wheel and 24 for the warning, which leaves 6 of the 280 free. With w = 375 the title gets
    // 235 between the two buttons.
    cancelButton_->setFrame({0, 0, 70, 50});
    titleLabel_->setFrame({70, 0, w - 140, 50});
    completeButton_->setFrame({w - 70, 0, 70, 50});
    pickerView_->setFrame({0, 50, w, 200});
    warningLabel_->setFrame({15, 250, w - 30, 24});
}

// The offset changes inside the animation closure, together with layoutPanel, so that the new
// frames are what gets animated. done may be empty; it runs at the end whatever the animation's
// result flag says.
void QVDatePickerViewController::animateBottom(double bottom, std::function<void()> done) {
    std::weak_ptr<QVDatePickerViewController> weak =
        std::static_pointer_cast<QVDatePickerViewController>(shared_from_this());
    View::animateWithDuration(
        kSlideDuration,
        [weak, bottom] {
            auto self = weak.lock();
            if (!self) return;
            self->bottomConstraint_ = bottom;
            self->layoutPanel();
        },
        [done = std::move(done)](bool) {
            if (done) done();
        });
}

// The view takes the parent's size before layoutPanel reads its bounds, and the offset goes back
// to -kPanelHeight so that a repeated showing also starts with the panel below the edge. A null
// parent makes the call do nothing.
void QVDatePickerViewController::showInViewController(
    const std::shared_ptr<platform::ui::ViewController>& parent) {
    if (!parent) return;
    parent->addChildViewController(shared_from_this());
    view()->setFrame(parent->view()->bounds());
    bottomConstraint_ = -kPanelHeight;
    layoutPanel();
    parent->view()->addSubview(view());
    didMoveToParentViewController(parent.get());
    // Called by hand, because the slide-in and the restoring of the selection start there.
    viewDidAppear(false);
}

// The wheel is set only when the slide-in has ended; until then the texts are those of the last
// choice, or empty the first time. Where isIPhoneX() holds, the panel rests 34 above the bottom
// edge: in a view 812 high its top is at 812 - 280 - 34 = 498.
void QVDatePickerViewController::viewDidAppear(bool animated) {
    QVBaseViewController::viewDidAppear(animated);
    std::weak_ptr<QVDatePickerViewController> weak =
        std::static_pointer_cast<QVDatePickerViewController>(shared_from_this());
    animateBottom(isIPhoneX() ? 34 : 0, [weak] {
        if (auto self = weak.lock()) self->restoreSelection();
    });
}

// ---- Window and lists

void QVDatePickerViewController::setServerTime(double serverTime) {
    serverTime_ = serverTime;
    // The server books "MM-dd" on its own calendar: the 60 days after its today.
    const auto first = QVDate::serverDay(serverTime, 1);
    // Both ends count: with the server on 19 March the window runs from 20 March to 18 May, 12 +
    // 30 + 18 = 60 days. Such a window is too long for one month and touches at most three, so no
    // month appears twice in the lists.
    const auto last = QVDate::serverDay(serverTime, 60);
    startDate_ = QVDateTimeInfo{};
    startDate_.year = std::to_string(first.year);
    startDate_.month = std::to_string(first.month);
    startDate_.day = std::to_string(first.day);
    endDate_ = QVDateTimeInfo{};
    endDate_.year = std::to_string(last.year);
    endDate_.month = std::to_string(last.month);
    endDate_.day = std::to_string(last.day);
    // The restricted days are rebuilt along with the window, so a restriction has to be set before
    // the server time to take part; setRestrictInfoItem itself only stores it.
    loadPickerViewData();
}

// Appends one month and its days per pass, so an index means the same month in both vectors. The
// first month starts at startDay, the last ends at endDay, and those between are full. Because it
// appends, callers clear the vectors first and can join two runs.
void QVDatePickerViewController::loadDateRun(long startMonth, long endMonth, long startDay,
                                             long endDay, long year, std::vector<long>& months,
                                             std::vector<std::vector<long>>& days) {
    for (long m = startMonth; m <= endMonth; ++m) {
        months.push_back(m);
        std::vector<long> list;
        const long from = m == startMonth ? startDay : 1;
        const long to = m == endMonth ? endDay : QVDate::daysfromYear(year, m);
        for (long d = from; d <= to; ++d) list.push_back(d);
        days.push_back(std::move(list));
    }
}

void QVDatePickerViewController::loadPickerViewData() {
    monthsArray_.clear();
    daysArray_.clear();
    const long sm = datePickerInteger(startDate_.month), em = datePickerInteger(endDate_.month);
    const long sd = datePickerInteger(startDate_.day), ed = datePickerInteger(endDate_.day);
    // The end's year serves both runs: only February's length depends on the year, and in a window
    // that crosses the year's end February can fall only in the new year.
    const long year = datePickerInteger(endDate_.year);
    if (sm < em) {
        loadDateRun(sm, em, sd, ed, year, monthsArray_, daysArray_);
    } else {
        // Across the year's end the window takes two runs. 10 December to 7 February becomes
        // December 10 to 31, then January 1 to 31 and February 1 to 7, so monthsArray_ is {12, 1,
        // 2}: in calendar order, not sorted by number.
        loadDateRun(sm, 12, sd, 31, year, monthsArray_, daysArray_);
        loadDateRun(1, em, 1, ed, year, monthsArray_, daysArray_);
    }
    (void)view();
    // Has to follow the view() call above: loading the view creates pickerView_ and runs
    // viewDidLoad, which clears both restriction lists. selectedMonthIndex_ is not reset here;
    // restoreSelection checks it against the new lists.
    handleRestrictDate();
    pickerView_->reloadAllComponents();
}

// Spreads the restricted period out into month and day lists, so that evaluateDay can look a day
// up without comparing dates. With no item, or with a text that has no "-", the lists stay empty
// and no day is restricted.
void QVDatePickerViewController::handleRestrictDate() {
    restrictMonthArray_.clear();
    restrictDayArray_.clear();
    if (!restrictInfoItem_) return;
    const auto start = datePickerParts(restrictInfoItem_->startDate);
    const auto end = datePickerParts(restrictInfoItem_->endDate);
    if (start.size() <= 1 || end.size() <= 1) return;
    const long sm = datePickerInteger(start.front()), em = datePickerInteger(end.front());
    const long sd = datePickerInteger(start.back()), ed = datePickerInteger(end.back());
    const long year = datePickerInteger(endDate_.year);
    // "12-28" to "01-03" has 12 > 1 and is split at the year's end: months {12, 1} with days {28
    // to 31} and {1, 2, 3}. The period is not cut to the window; its days outside are simply not
    // on the wheel.
    if (sm > em) {
        loadDateRun(sm, 12, sd, 31, year, restrictMonthArray_, restrictDayArray_);
        loadDateRun(1, em, 1, ed, year, restrictMonthArray_, restrictDayArray_);
    } else {
        loadDateRun(sm, em, sd, ed, year, restrictMonthArray_, restrictDayArray_);
    }
}

// ---- Wheel

long QVDatePickerViewController::numberOfComponentsInPickerView(platform::ui::PickerView&) {
    // The columns exist only for view type 1. With the initial 0 the wheel stays empty, so the
    // type belongs before the lists are loaded.
    return viewType_ == 1 ? 2 : 0;
}

// The day count depends on the chosen month, so column 1 needs a reload after each change of
// selectedMonthIndex_. An index outside the list gives 0 rows.
long QVDatePickerViewController::pickerView_numberOfRowsInComponent(platform::ui::PickerView&,
                                                                    long component) {
    if (component == 0) return static_cast<long>(monthsArray_.size());
    if (selectedMonthIndex_ < 0 || selectedMonthIndex_ >= static_cast<long>(daysArray_.size()))
        return 0;
    return static_cast<long>(daysArray_[static_cast<std::size_t>(selectedMonthIndex_)].size());
}

// Takes a scaled margin of 110 off the width, halves the rest and rounds up: a picker 375 wide at
// scale 1 gives ceil(132.5) = 133 for each column.
double QVDatePickerViewController::pickerView_widthForComponent(platform::ui::PickerView& picker,
                                                                long) {
    return std::ceil((picker.bounds().size.width - 110 * QVDeviceInfo::uiScaleForWidth()) / 2);
}

double QVDatePickerViewController::pickerView_rowHeightForComponent(platform::ui::PickerView&,
                                                                    long) {
    return kDatePickerRowHeight;
}

std::shared_ptr<View> QVDatePickerViewController::pickerView_viewForRow_forComponent_reusingView(
    platform::ui::PickerView&, long row, long component, std::shared_ptr<View> reusingView) {
    auto label = std::dynamic_pointer_cast<Label>(reusingView);
    if (!label) {
        label = View::make<Label>();
        label->setTextAlignment(platform::ui::TextAlignment::Center);
        label->setFont(QVFont::fontSize(18));
        label->setTextColor(QVColor::colorWithValue(0xFF000000));
    }
    // Written on each call, since a reused label still holds another row's text. A row or month
    // outside the lists ends as an empty label, not as a read past the end.
    std::string text;
    if (component == 0) {
        if (row >= 0 && row < static_cast<long>(monthsArray_.size()))
            text = std::to_string(monthsArray_[static_cast<std::size_t>(row)]) + "月";
    } else if (inBothLists(selectedMonthIndex_)) {
        const auto& days = daysArray_[static_cast<std::size_t>(selectedMonthIndex_)];
        if (row >= 0 && row < static_cast<long>(days.size()))
            text = std::to_string(days[static_cast<std::size_t>(row)]) + "日";
    }
    label->setText(text);
    return label;
}

void QVDatePickerViewController::pickerView_didSelectRow_inComponent(platform::ui::PickerView&,
                                                                     long row, long component) {
    selectRow(row, component);
}

// Rows arrive as signed numbers, so a negative index is refused here, before the casts to size_t
// would turn it into a huge one.
bool QVDatePickerViewController::inBothLists(long index) const {
    return index >= 0 && index < static_cast<long>(monthsArray_.size()) &&
           index < static_cast<long>(daysArray_.size());
}

// A new month reloads the day column, puts it on its first row and then runs this method again for
// that row, so that the texts and the button follow the month. With months {3, 4, 5}, row 1 of
// column 0 ends as "04-01" and "4月1日".
void QVDatePickerViewController::selectRow(long row, long component) {
    if (component == 0) {
        selectedMonthIndex_ = row;
        pickerView_->reloadComponent(1);
        pickerView_->selectRow(0, 1, false);
        selectRow(0, 1);
        return;
    }
    // 0 is no calendar day and stands for a row outside the list. The texts then keep their former
    // value, while the button state is still evaluated.
    long day = 0;
    if (inBothLists(selectedMonthIndex_)) {
        const auto& days = daysArray_[static_cast<std::size_t>(selectedMonthIndex_)];
        if (row >= 0 && row < static_cast<long>(days.size())) {
            day = days[static_cast<std::size_t>(row)];
            handleFinalDateStringSelectedMonth(
                monthsArray_[static_cast<std::size_t>(selectedMonthIndex_)], day);
        }
    }
    evaluateDay(day);
}

// Finds the month's position in the restriction lists, then searches the day list at that
// position. With "12-28" to "01-03", 2 January finds month 1 at position 1 and 2 in {1, 2, 3}, so
// it is restricted; 4 January is not.
void QVDatePickerViewController::evaluateDay(long day) {
    bool restricted = false;
    if (selectedMonthIndex_ >= 0 && selectedMonthIndex_ < static_cast<long>(monthsArray_.size())) {
        const long month = monthsArray_[static_cast<std::size_t>(selectedMonthIndex_)];
        const auto it = std::find(restrictMonthArray_.begin(), restrictMonthArray_.end(), month);
        if (it != restrictMonthArray_.end()) {
            const auto r = static_cast<std::size_t>(it - restrictMonthArray_.begin());
            if (r < restrictDayArray_.size()) {
                const auto& days = restrictDayArray_[r];
                restricted = std::find(days.begin(), days.end(), day) != days.end();
            }
        }
    }
    if (restricted) {
        completeButton_->setTitleColor(QVColor::colorWithValue(kDatePickerGrey),
                                       ControlStateNormal);
        completeButton_->setEnabled(false);
        // An empty restrictText leaves the label as it was; the button and the grey row then show
        // the restriction alone.
        if (restrictInfoItem_ && !restrictInfoItem_->restrictText.empty())
            warningLabel_->setText(restrictInfoItem_->restrictText);
        setDayLabelColor(kDatePickerGrey);
    } else {
        handleCompleteButtonEnabled();
        setDayLabelColor(0xFF000000);
    }
}

// Colours the label in the row the wheel now stands on, which is why the picker is moved before
// selectRow runs for a day. With no selected row, or no label for it, nothing changes.
void QVDatePickerViewController::setDayLabelColor(std::uint32_t color) {
    const long row = pickerView_->selectedRowInComponent(1);
    if (row < 0) return;
    if (auto label = std::dynamic_pointer_cast<Label>(pickerView_->viewForRow(row, 1)))
        label->setTextColor(QVColor::colorWithValue(color));
}

// Writes both texts together so that they name the same day: 3 and 5 give "3月5日" and "03-05". The
// padded one has the form that restoreSelection can read back.
void QVDatePickerViewController::handleFinalDateStringSelectedMonth(long month, long day) {
    dateFormatString_ = std::to_string(month) + "月" + std::to_string(day) + "日";
    dateString_ = datePickerTwoDigits(month) + "-" + datePickerTwoDigits(day);
}

void QVDatePickerViewController::handleCompleteButtonEnabled() {
    // evaluateDay greys the title and disables the button in one step, so a disabled button also
    // means that its colours need restoring. If it is enabled already, only the warning text is
    // reset.
    if (!completeButton_->isEnabled()) {
        completeButton_->setEnabled(true);
        completeButton_->setTitleColor(QVColor::colorWithValue(kDatePickerGold),
                                       ControlStateNormal);
        completeButton_->setTitleColor(QVColor::colorWithValue(kDatePickerGoldLight),
                                       ControlStateHighlighted);
    }
    warningLabel_->setText(KQVDatePickerDefaultWarning);
}

void QVDatePickerViewController::restoreSelection() {
    // An earlier choice the window does not offer leaves the wheel on its first rows.
    long monthIndex = -1, dayIndex = -1;
    const auto parts = datePickerParts(oldSelectedString_);
    if (!oldSelectedString_.empty() && parts.size() >= 2) {
        // Both parts must be found before either index is set, so a listed month with a day
        // outside the window counts as no match. In a window from 20 March to 18 May, "04-10"
        // gives month index 1 and day index 9, while "03-10" fails because March starts at 20.
        const long month = datePickerInteger(parts[0]), day = datePickerInteger(parts[1]);
        const auto m = std::find(monthsArray_.begin(), monthsArray_.end(), month);
        if (m != monthsArray_.end()) {
            const auto index = static_cast<std::size_t>(m - monthsArray_.begin());
            if (index < daysArray_.size()) {
                const auto& days = daysArray_[index];
                const auto d = std::find(days.begin(), days.end(), day);
                if (d != days.end()) {
                    monthIndex = static_cast<long>(index);
                    dayIndex = static_cast<long>(d - days.begin());
                }
            }
        }
    }
    if (monthIndex < 0) {
        // An earlier choice that did not match sends the wheel to the first month. With no earlier
        // choice it keeps the month it stood on, as long as the rebuilt lists still have that
        // index.
        if (!oldSelectedString_.empty() || !inBothLists(selectedMonthIndex_))
            selectedMonthIndex_ = 0;
        pickerView_->selectRow(selectedMonthIndex_, 0, false);
        pickerView_->reloadComponent(1);
        pickerView_->selectRow(0, 1, false);
        selectRow(0, 1);
        return;
    }
    selectedMonthIndex_ = monthIndex;
    pickerView_->selectRow(monthIndex, 0, false);
    pickerView_->reloadComponent(1);
    pickerView_->selectRow(dayIndex, 1, false);
    // Moving the picker by code changes only the wheel; this call does the rest of a user's turn,
    // setting texts, button and warning.
    selectRow(dayIndex, 1);
}

// ---- Confirm and hide

void QVDatePickerViewController::completionAction(QVSender) {
    // dateString_ is still empty if the user confirms before a day was selected, as during the
    // first slide-in; the window's first day is used then. inBothLists comes first because it
    // fails on empty lists, for which front() is undefined.
    if (dateString_.empty() && inBothLists(selectedMonthIndex_) && !monthsArray_.empty() &&
        !daysArray_.front().empty())
        handleFinalDateStringSelectedMonth(monthsArray_.front(), daysArray_.front().front());
    // The block is optional and runs before the slide-out starts, while the controller still has
    // its parent.
    if (completionBlock_) completionBlock_(dateString_, dateFormatString_);
    handleHiddenEvent();
}

// Does not call the completion block and leaves the texts of the last selection as they are.
void QVDatePickerViewController::cancelAction(QVSender) { handleHiddenEvent(); }

// Removal waits for the end of the slide-out, as taking the view away sooner would cut the
// animation short. Leaving the parent can drop the last other reference to the controller, so the
// locked self keeps it alive until its view is removed too.
void QVDatePickerViewController::handleHiddenEvent() {
    std::weak_ptr<QVDatePickerViewController> weak =
        std::static_pointer_cast<QVDatePickerViewController>(shared_from_this());
    animateBottom(-kPanelHeight, [weak] {
        auto self = weak.lock();
        if (!self) return;
        self->removeFromParentViewController();
        self->view()->removeFromSuperview();
    });
}
