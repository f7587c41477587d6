// The join page's parts built on the amount ruler, the coupon row and the pay-way sheet.

#include <algorithm>
#include <cmath>

#include "QVAddRate/Controller/QVAddRateExperienceGoldViewController.h"
#include "QVAddRate/Model/TurnIn/QVAddRateTurnInWayItem.h"
#include "QVAddRate/View/QVAddRateExperienceGoldCell.h"
#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVNavigationBar.h"
#include "QVSevenDaysPlan/Controller/QVSevenDaysPlanPurchaseInfoViewController.h"
#include "QVSevenDaysPlan/View/QVSevenDaysPlanVernierCaliperCell.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

using SDJoinPage = QVSevenDaysPlanPurchaseInfoViewController;

// ---- The amount ruler

void SDJoinPage::resignRulerField() {
    // The ruler cell exists only once rulerCell() has stored it, so before that, or for a cell
    // without a slider, there is no field to give up focus and the call does nothing.
    if (vernierCaliperCell_ && vernierCaliperCell_->hasScrollSlider())
        vernierCaliperCell_->scrollSlider()->textField()->resignFirstResponder();
}

// Takes the width as an argument and needs no cell, so a height can be worked out before
// rulerCell() has run.
double SDJoinPage::rulerHeightForWidth(double width) const {
    return platform::ui::ScrollSlider::heightWithWidth(width, kRulerTitle);
}

double SDJoinPage::rulerRowHeight() { return QVSevenDaysPlanVernierCaliperCell::cellHeight(); }

void SDJoinPage::clearRulerFlags() {
    if (vernierCaliperCell_ && vernierCaliperCell_->hasScrollSlider())
        vernierCaliperCell_->scrollSlider()->clearFlags();
}

// An empty optional hides the warning but leaves its last text in the cell; a set one replaces the
// text and shows the area. The button is hidden in both cases.
void SDJoinPage::setRulerWarning(const std::optional<std::string>& text) {
    if (!vernierCaliperCell_) return;
    if (text) vernierCaliperCell_->setWarningString(*text);
    if (auto area = vernierCaliperCell_->warningView()) area->setHidden(!text);
    if (auto button = vernierCaliperCell_->warningButton()) button->setHidden(true);
    // Runs last because it skips a hidden warning area, so the area has to be shown first.
    keepRulerWarningAboveKeyboard();
}

// The height is kept in keyboardHeight_, not just used once, so a warning that appears while the
// keyboard is already up can still be lifted by setRulerWarning().
void SDJoinPage::observeKeyboardForRulerWarning() {
    auto& center = platform::NotificationCenter::defaultCenter();
    center.addObserver<SDJoinPage>(
        self(), platform::ui::KeyboardWillShowNotification,
        [](SDJoinPage& page, const platform::Notification& note) {
            page.keyboardHeight_ = platform::ui::keyboardRectFromUserInfo(
                                       note.userInfo, platform::ui::KeyboardFrameEndUserInfoKey)
                                       .height();
            page.keepRulerWarningAboveKeyboard();
        });
    // Zero means "no keyboard" to keepRulerWarningAboveKeyboard(). The table's offset is left as
    // it is here.
    center.addObserver<SDJoinPage>(
        self(), platform::ui::KeyboardWillHideNotification,
        [](SDJoinPage& page, const platform::Notification&) { page.keyboardHeight_ = 0; });
}

// Scrolls the table up just far enough to show a visible warning above the keyboard. Without a
// keyboard, table, ruler cell or window there is nothing to measure against, and the offset stays
// put.
void SDJoinPage::keepRulerWarningAboveKeyboard() {
    auto table = tableView();
    if (keyboardHeight_ <= 0 || !table || !vernierCaliperCell_ || !view()->window()) return;
    auto area = vernierCaliperCell_->warningView();
    if (!area || area->isHidden()) return;
    const double windowHeight = view()->window()->bounds().size.height;
    const auto line = area->convertRectToView(area->bounds(), nullptr);
    // Overlap in window coordinates with a 6 point gap: in an 800 high window with a 300 high
    // keyboard, a warning ending at 520 gives 520 + 6 - 500 = 26. Zero or less means it is already
    // clear.
    const double over = line.maxY() + 6 - (windowHeight - keyboardHeight_);
    if (over <= 0) return;
    // Never so far that the amount field goes under the bar.
    double room = over;
    if (vernierCaliperCell_->hasScrollSlider()) {
        auto field = vernierCaliperCell_->scrollSlider()->textField();
        const auto at = field->convertRectToView(field->bounds(), nullptr);
        // With an overlap of 26, a field top at 80 and a bar 64 high, only 16 points are left, so
        // the table moves by 16 and part of the warning may stay covered.
        room = std::min(over, at.minY() - QVNavigationBar::navigationBarHeight());
    }
    // The field already touches or passes the bar, and a negative value would scroll the table the
    // wrong way.
    if (room <= 0) return;
    const auto offset = table->contentOffset();
    table->setContentOffset(platform::ui::Point{offset.x, offset.y + std::ceil(room)}, false);
}

// The caret is counted from the end of the text, so it keeps its place relative to the digits on
// its right when characters are added or dropped further left.
void SDJoinPage::setRulerFieldText(const std::string& text, std::size_t cursorFromEnd) {
    if (!vernierCaliperCell_ || !vernierCaliperCell_->hasScrollSlider()) return;
    auto field = vernierCaliperCell_->scrollSlider()->textField();
    field->setText(text);
    // For "1,000" and 3 from the end the caret lands at 5 - 3 = 2, just after the comma. A text
    // shorter than the distance puts it at 0, which also keeps the unsigned subtraction from
    // wrapping.
    field->setCaretPosition(text.size() >= cursorFromEnd ? text.size() - cursorFromEnd : 0);
}

bool SDJoinPage::isRulerDeleting() const {
    return vernierCaliperCell_ && vernierCaliperCell_->hasScrollSlider() &&
           vernierCaliperCell_->scrollSlider()->isDeletion();
}

// Sets up the ruler from the current investAmount_ and the limits, which must not be null. On
// failure it returns null and leaves the previously stored cell in place.
std::shared_ptr<platform::ui::TableViewCell> SDJoinPage::rulerCell(
    const std::shared_ptr<platform::ui::TableView>& table,
    const std::shared_ptr<QVMinInvestAmountItem>& limits) {
    QVSevenDaysPlanVernierCaliperCell::registerNib();
    auto cell = std::dynamic_pointer_cast<QVSevenDaysPlanVernierCaliperCell>(
        QVBaseUICommon::cellFromIdentifier(QVSevenDaysPlanVernierCaliperCell::kReuseIdentifier,
                                           table));
    if (!cell) return nullptr;
    // A text that does not parse as an amount starts the slider at 0.
    const auto start = QVSevenDaysJoinRules::amountFromText(investAmount_);
    cell->setSliderDeafaultValue(start ? QVMinInvestAmountItem::yuan(*start) : 0);
    // The slider works in yuan, so each limit goes through the same conversion as the start value;
    // mixing units would put them on different scales.
    QVSevenDaysRulerJoinLimits yuan;
    yuan.minInvestAmount = QVMinInvestAmountItem::yuan(limits->minInvestAmount);
    yuan.baseAmount = QVMinInvestAmountItem::yuan(limits->baseAmount);
    yuan.planBalance = QVMinInvestAmountItem::yuan(limits->planBalance);
    yuan.amountToInvest = QVMinInvestAmountItem::yuan(limits->amountToInvest);
    yuan.singleLimitMoney = QVMinInvestAmountItem::yuan(limits->singleLimitMoney);
    cell->setJoinLimits(yuan);
    // A new ruler: its first keystroke clears the field again.
    firstInputDone_ = false;
    cell->scrollSlider()->setDelegate(
        std::static_pointer_cast<platform::ui::ScrollSliderDelegate>(self()));
    // From here on the warning, focus, flag and caret helpers act on this cell.
    vernierCaliperCell_ = cell;
    return cell;
}

void SDJoinPage::scrollSliderDidInputValue(platform::ui::ScrollSlider& slider, double value) {
    handleTypedEntry(slider.textField()->text(), value);
}

void SDJoinPage::scrollSliderDidEndValue(platform::ui::ScrollSlider& slider, double value) {
    // The slider's state is copied into plain flags, so handleSettledValue() can judge the entry
    // without access to the slider.
    QVSevenDaysRulerFlags flags;
    flags.emptyEntry = slider.isEmptyEntry();
    flags.deletion = slider.isDeletion();
    flags.belowMinimum = slider.isBelowMinimum();
    flags.corrected = slider.isCorrected();
    flags.dragging = slider.isDragging();
    handleSettledValue(value, flags);
}

void SDJoinPage::scrollSliderDidScrollValue(platform::ui::ScrollSlider&, double) {
    handleScrolling();
}

// ---- The coupon row

double SDJoinPage::couponRowHeight() { return QVAddRateExperienceGoldCell::cellHeight(); }

void SDJoinPage::refreshCouponRow() {
    auto table = tableView();
    if (!table || !experienceGoldCell_) return;
    // A cell that is not in the table at the moment has no index path, and then no reload is made.
    if (auto path = table->indexPathForCell(*experienceGoldCell_))
        table->reloadRowsAtIndexPaths({*path}, platform::ui::TableViewRowAnimation::None);
}

void SDJoinPage::openCouponList() {
    auto list = platform::ui::ViewController::make<QVAddRateExperienceGoldViewController>();
    list->setExperienceGoldList(experienceGoldArray_);
    list->setSelectedExperienceGoldId(nowExperienceGoldId_);
    // The list keeps this block, so it holds the page weakly; a choice made after the page is gone
    // is dropped.
    auto weak = weakSelf();
    list->setSelectedItemBlock([weak](std::shared_ptr<QVAddRateExperienceGoldListItem> item) {
        if (auto page = weak.lock()) page->handleDataSourceWithBackExperienceGoldItemEvent(item);
    });
    // The app's root navigation controller comes first, the page's own is the fallback; with
    // neither, the list is not shown.
    auto nav = QVAppRoutes::shared().rootNavigationCotroller();
    if (!nav) nav = navigationController();
    if (nav) nav->pushViewController(list, true);
}

std::shared_ptr<platform::ui::TableViewCell> SDJoinPage::couponCell(
    const std::shared_ptr<platform::ui::TableView>& table,
    const std::shared_ptr<QVAddRateExperienceGoldListItem>& coupon) {
    QVAddRateExperienceGoldCell::registerNib();
    auto cell = std::dynamic_pointer_cast<QVAddRateExperienceGoldCell>(
        QVBaseUICommon::cellFromIdentifier(QVAddRateExperienceGoldCell::kIdentifier, table));
    if (!cell) return nullptr;
    cell->experienceGoldLabel->setText(coupon->experienceGoldMoney);
    // The page keeps the cell and the cell keeps this block, so a strong reference would form a
    // cycle. The coupon is held strongly: a tap reports the one this row was built with.
    auto weak = weakSelf();
    cell->setExperienceGoldClickBlock([weak, coupon] {
        if (auto page = weak.lock()) page->handleExperienceGoldSelectedEventWithItem(coupon);
    });
    experienceGoldCell_ = cell;
    return cell;
}

// ---- The pay-way sheet

std::any SDJoinPage::paymentHeadRow() const {
    // The std::any holds a shared_ptr to exactly this item type, so a reader has to cast to that
    // same pointer type. A new item is built on each call, with the amount as it stands then.
    auto head = std::make_shared<QVAddRateTurnInWayTopItem>();
    head->announcement = KQVTurnInWaySevenDaysAnnouncement;
    head->selectedMoneyString = investAmount_;
    return head;
}
