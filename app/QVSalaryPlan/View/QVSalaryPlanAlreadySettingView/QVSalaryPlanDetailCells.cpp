/*
 * Builds the rows of the salary plan page and turns taps on them into calls on blocks the page has
 * set. The page assigns items and label texts to a cell, and the cell reports back through its
 * std::function members, each tested before use. In the calendar, setSelectedYearIndex picks a
 * year from itemList, hands it to the month grid, which rebuilds its month buttons, and then
 * refreshes the year label and arrows. A tap on a month travels from the month button to the grid,
 * then to the content cell, then to the page. The subviews are created in init, so the setters
 * that touch them need init to have run first.
 */
#include "QVSalaryPlan/View/QVSalaryPlanAlreadySettingView/QVSalaryPlanDetailCells.h"

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVSalaryPlan/Model/NewProtocolModel/QVSalaryPlanDetailRequests.h"

using namespace platform::ui;

namespace {

// The year arrows draw their titles in the calendar's colour, pale while there is no
// year that way: a bare button's white title would not show on the white band.
std::shared_ptr<Label> salaryCellLabel(const Rect& frame, double size, std::uint32_t colour,
                                       TextAlignment alignment = TextAlignment::Left) {
    auto label = View::make<Label>(frame);
    label->setFont(QVFont::fontSize(size));
    label->setTextColor(QVColor::colorWithValue(colour));
    label->setTextAlignment(alignment);
    return label;
}

// The 140 points cover the 30-point year strip as well as the months, which leaves 110 for the
// grid itself. Unfolding the calendar therefore pushes the blocks below it down by exactly 140.
constexpr double kSalaryCalendarTop = 44;
constexpr double kSalaryCalendarGridHeight = 140;

}  // namespace

// ---- Header

QVSalaryPlanDetailImageCell::QVSalaryPlanDetailImageCell()
    : TableViewCell(TableViewCellStyle::Default, kIdentifier) {}

// Widths are taken from the screen, not from the content view, so the positions do not depend on
// the size the table has given the row at this moment. The two value labels and the description
// get no text here.
void QVSalaryPlanDetailImageCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    auto content = contentView();
    const double width = QVDeviceInfo::screenWidth();
    content->setBackgroundColor(QVColor::colorWithValue(0xFFF3F1EA));
    auto caption = salaryCellLabel(Rect{0, 20, width, 18}, 13, 0xFF8A6E31, TextAlignment::Center);
    caption->setText("已坚持");
    content->addSubview(caption);
    persistMonthsLabel =
        salaryCellLabel(Rect{0, 42, width, 40}, 34, 0xFF412F07, TextAlignment::Center);
    persistMonthsLabel->setAccessibilityIdentifier("salaryPersistMonths");
    content->addSubview(persistMonthsLabel);
    auto totalCaption =
        salaryCellLabel(Rect{0, 100, width, 18}, 13, 0xFF8A6E31, TextAlignment::Center);
    totalCaption->setText("累计转入(元)");
    content->addSubview(totalCaption);
    turnInTotalMoneyLabel =
        salaryCellLabel(Rect{0, 122, width, 30}, 24, 0xFF412F07, TextAlignment::Center);
    turnInTotalMoneyLabel->setAccessibilityIdentifier("salaryTotalMoney");
    content->addSubview(turnInTotalMoneyLabel);
    withdrawButton = View::make<Button>(Rect{width - 90, 124, 70, 26});
    withdrawButton->setBackgroundImage(platform::media::Image::named("wagePlan_detail_withdraw"),
                                       ControlStateNormal);
    withdrawButton->setBackgroundImage(
        platform::media::Image::named("wagePlan_detail_withdraw_highlight"),
        ControlStateHighlighted);
    withdrawButton->setAccessibilityIdentifier("salaryWithdrawButton");
    withdrawButton->setTitleColor(QVColor::colorWithValue(0xFF976A01), ControlStateNormal);
    // The cell owns the button and the button keeps its handler, so a strong pointer in the
    // handler would form a cycle and the cell would never be freed. shared_from_this also needs an
    // existing shared owner, which is why this wiring sits in init and not in the constructor.
    std::weak_ptr<QVSalaryPlanDetailImageCell> weak =
        std::static_pointer_cast<QVSalaryPlanDetailImageCell>(shared_from_this());
    withdrawButton->addTarget(
        [weak](Control&) {
            if (auto cell = weak.lock()) cell->handleWithdrawEvent();
        },
        ControlEventTouchUpInside);
    content->addSubview(withdrawButton);
    descriptionLabel =
        salaryCellLabel(Rect{15, 190, width - 30, 36}, 11, 0xFF999999, TextAlignment::Center);
    descriptionLabel->setNumberOfLines(0);
    content->addSubview(descriptionLabel);
}

// The offset becomes the label's absolute x, so repeated calls do not add up. The label is as wide
// as the screen and its text is centred, so an offset of 30 moves the middle of the text to half
// the width plus 30, and 0 centres it again.
void QVSalaryPlanDetailImageCell::setTurnInTotalMoneyLblCenterX(double offset) {
    turnInTotalMoneyLblCenterXConstraint = offset;
    auto frame = turnInTotalMoneyLabel->frame();
    frame.origin.x = offset;
    turnInTotalMoneyLabel->setFrame(frame);
}

// The item is passed on as it was last assigned, which may be null if the page has not set one.
void QVSalaryPlanDetailImageCell::handleWithdrawEvent() {
    if (salaryPlanWithdrawEventBlock) salaryPlanWithdrawEventBlock(salaryPlanDetailImageItem);
}

// ---- Month

void QVSalaryPlanDetailCalendarMonthCell::init() {
    // The subviews are sized once from the button's bounds, so the cell has to be created with its
    // final frame; nothing here lays them out again after a resize.
    Button::init();
    const auto size = bounds().size;
    backgroundImageView = View::make<ImageView>(Rect{0, 0, size.width, size.height});
    // The picture covers the whole button, so it must not take the touches that the button is
    // meant to receive.
    backgroundImageView->setUserInteractionEnabled(false);
    addSubview(backgroundImageView);
    monthLabel = salaryCellLabel(Rect{0, 8, size.width, 18}, 13, 0xFF8A6E31, TextAlignment::Center);
    addSubview(monthLabel);
    monthStatusLabel =
        salaryCellLabel(Rect{0, 28, size.width, 16}, 10, 0xFF999999, TextAlignment::Center);
    addSubview(monthStatusLabel);
    // The tick is centred, for example at x = (56 - 16) / 2 = 20 in a 56-point cell. It starts at
    // the same height as the status text, so setCalendarMonthItem shows at most one of the two.
    monthStatusImageView = View::make<ImageView>(Rect{(size.width - 16) / 2, 28, 16, 16});
    monthStatusImageView->setImage(platform::media::Image::named("calendar_success"));
    addSubview(monthStatusImageView);
}

void QVSalaryPlanDetailCalendarMonthCell::setCalendarMonthItem(
    const std::shared_ptr<QVSalaryPlanDetailCalendarMonthItem>& item, long index) {
    // A null item is stored, but the labels and pictures keep what they showed before.
    calendarMonthItem_ = item;
    if (!item) return;
    monthLabel->setText(item->month);
    // The normal colour is put back first because two of the statuses below replace it. Without
    // this, a cell given a second item could keep the grey of the first.
    monthLabel->setTextColor(QVColor::colorWithValue(0xFF8A6E31));
    const auto status = item->salaryPlanDetailCalendarMonthStatus;
    // A transferred month shows the tick alone; its status text is neither updated nor shown.
    if (status == QVSalaryPlanMonthStatusTransferred) {
        monthStatusLabel->setHidden(true);
        monthStatusImageView->setHidden(false);
    } else {
        monthStatusLabel->setHidden(false);
        monthStatusLabel->setText(item->statusDescription);
        monthStatusImageView->setHidden(true);
        switch (status) {
            case QVSalaryPlanMonthStatusNone:
                // This undoes the setHidden(false) made just before the switch, so it has to come
                // after it. A month with this status shows only its pale name.
                monthStatusLabel->setHidden(true);
                monthLabel->setTextColor(QVColor::colorWithValue(0xFFCCCCCC));
                break;
            case QVSalaryPlanMonthStatusFailed:
                monthStatusLabel->setTextColor(QVColor::colorWithValue(0xFFC9353B));
                break;
            case QVSalaryPlanMonthStatusClosed:
                monthStatusLabel->setTextColor(QVColor::colorWithValue(0xFF999999));
                monthLabel->setTextColor(QVColor::colorWithValue(0xFFB0B0B0));
                break;
            case QVSalaryPlanMonthStatusSucceeded:
                monthStatusLabel->setTextColor(QVColor::colorWithValue(0xFF4C8E0B));
                break;
            // A status without a case of its own still shows its description, in dark text and
            // with the normal month colour.
            default:
                monthStatusLabel->setTextColor(QVColor::colorWithValue(0xFF333333));
                break;
        }
    }
    // The same two statuses that turn the month name grey above also choose the grey background; a
    // new greyed status has to be added in both places.
    const bool grey =
        status == QVSalaryPlanMonthStatusNone || status == QVSalaryPlanMonthStatusClosed;
    // With six months to a row, indexes 5 and 11 are the last columns of a twelve-month grid and
    // take a different picture. A failed month at index 5 gets "calendar_middle_yellow", and a
    // closed one at index 3 gets "calendar_left_gray".
    const bool rowEnd = index == 5 || index == 11;
    backgroundImageName_ =
        std::string(rowEnd ? "calendar_middle_" : "calendar_left_") + (grey ? "gray" : "yellow");
    backgroundImageView->setImage(platform::media::Image::named(backgroundImageName_));
    backgroundImageView->setBackgroundColor(
        QVColor::colorWithValue(grey ? 0xFFF0F0F0 : 0xFFFBF3DC));
}

// ---- Year page

void QVSalaryPlanDetailMainCollectionCell::init() {
    // The cell size has to be settled before a year is set, because setSelectedCalendarItem places
    // the months with it. itemGap is the margin left of the first column, not a space between
    // cells: six cells of 47 after a margin of 19 end at 301, and six of 62 after 21 end at 393.
    View::init();
    switch (QVDeviceInfo::deviceScreenSizeType()) {
        case 1:
        case 2:
            itemWidth = 47;
            itemGap = 19;
            break;
        case 4:
            itemWidth = 62;
            itemGap = 21;
            break;
        default:
            itemWidth = 56;
            itemGap = 19;
            break;
    }
}

// Each call throws the old month buttons away and builds new ones, even for the same item, so a
// pointer taken from monthCells goes stale afterwards. Null leaves an empty grid.
void QVSalaryPlanDetailMainCollectionCell::setSelectedCalendarItem(
    const std::shared_ptr<QVSalaryPlanDetailCalendarItem>& item) {
    selectedCalendarItem_ = item;
    // The buttons are detached before the vector is cleared, since the view would otherwise still
    // show them after this list had forgotten them.
    for (const auto& cell : monthCells_) cell->removeFromSuperview();
    monthCells_.clear();
    if (!item) return;
    std::weak_ptr<QVSalaryPlanDetailMainCollectionCell> weak =
        std::static_pointer_cast<QVSalaryPlanDetailMainCollectionCell>(shared_from_this());
    for (std::size_t i = 0; i < item->itemList.size(); ++i) {
        // The remainder gives the column and the quotient the row. With 56-point cells and a
        // margin of 19, index 8 is column 2 of row 1, so x = 19 + 2 * 56 = 131 and y = 56.
        const double x = static_cast<double>(itemGap + (i % 6) * itemWidth);
        const double y = static_cast<double>((i / 6) * itemWidth);
        auto cell = View::make<QVSalaryPlanDetailCalendarMonthCell>(
            Rect{x, y, static_cast<double>(itemWidth), static_cast<double>(itemWidth)});
        cell->setCalendarMonthItem(item->itemList[i], static_cast<long>(i));
        cell->setAccessibilityIdentifier("salaryMonth" + std::to_string(i));
        // The handler keeps the position, not the month, and the month is looked up when the tap
        // arrives. The grid is held weakly because it owns these buttons.
        const long index = static_cast<long>(i);
        cell->addTarget(
            [weak, index](Control&) {
                if (auto grid = weak.lock()) grid->collectionView_didSelectItemAtIndex(index);
            },
            ControlEventTouchUpInside);
        addSubview(cell);
        monthCells_.push_back(cell);
    }
}

void QVSalaryPlanDetailMainCollectionCell::collectionView_didSelectItemAtIndex(long index) {
    // With no listener or no year the tap ends here, before any event is recorded.
    if (!salaryPlanDetailCalendarMonthEventBlock || !selectedCalendarItem_) return;
    // The method is public and takes a plain index, so the range is checked here and not left to
    // the buttons.
    if (index < 0 || index >= static_cast<long>(selectedCalendarItem_->itemList.size())) return;
    // This copy of the pointer keeps the month alive while the block runs, even if the block makes
    // the page set another year.
    const auto month = selectedCalendarItem_->itemList[static_cast<std::size_t>(index)];
    // The test comes before the tracking call, so taps on months that cannot be opened are neither
    // counted nor reported.
    if (!month->canBeOpened()) return;
    QVBuriedPointTool::salary03ModuleBuriedPointEvent("salary03003");
    salaryPlanDetailCalendarMonthEventBlock(month);
}

// ---- Content

double QVSalaryPlanDetailContentCell::cellHeight() {
    // Uses the same screen size classes as the month grid's init, so a new class needs a branch in
    // both. The result depends on the screen alone, not on whether the calendar is unfolded or the
    // strip is shown.
    switch (QVDeviceInfo::deviceScreenSizeType()) {
        case 1:
        case 2:
            return 195;
        case 4:
            return 220;
        default:
            return 210;
    }
}

QVSalaryPlanDetailContentCell::QVSalaryPlanDetailContentCell()
    : TableViewCell(TableViewCellStyle::Default, kIdentifier) {}

void QVSalaryPlanDetailContentCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    auto content = contentView();
    const double width = QVDeviceInfo::screenWidth();
    std::weak_ptr<QVSalaryPlanDetailContentCell> weak =
        std::static_pointer_cast<QVSalaryPlanDetailContentCell>(shared_from_this());
    // Wraps a member function into a button handler that locks the cell first, so a tap arriving
    // after the cell is gone does nothing. Each handler carries its own copy of the weak pointer,
    // which is why it may outlive this local.
    auto action = [weak](void (QVSalaryPlanDetailContentCell::*call)()) {
        return [weak, call](Control&) {
            if (auto cell = weak.lock()) ((*cell).*call)();
        };
    };

    // The whole band is one button, so a tap anywhere on it counts. The tap only reaches
    // handleTapEvent, which informs the page; the calendar folds or unfolds when
    // setCalendarExpanded is called.
    auto header = View::make<Button>(Rect{0, 0, width, kSalaryCalendarTop});
    header->setBackgroundColor(QVColor::colorWithValue(0xFFFFFFFF));
    header->setAccessibilityIdentifier("salaryCalendarHeader");
    header->addTarget(action(&QVSalaryPlanDetailContentCell::handleTapEvent),
                      ControlEventTouchUpInside);
    content->addSubview(header);
    auto caption = salaryCellLabel(Rect{15, 12, 120, 20}, 14, 0xFF333333);
    caption->setText("转入日历");
    header->addSubview(caption);
    arrowButton = View::make<Button>(Rect{width - 40, 10, 24, 24});
    arrowButton->setImage(platform::media::Image::named("salaryInfo_down_arrow"),
                          ControlStateNormal);
    // The arrow is only a sign here: with its own touches off, a tap on it belongs to the header
    // underneath.
    arrowButton->setUserInteractionEnabled(false);
    header->addSubview(arrowButton);

    topBgView = View::make<View>(Rect{0, kSalaryCalendarTop, width, 30});
    topBgView->setBackgroundColor(QVColor::colorWithValue(0xFFFFFFFF));
    content->addSubview(topBgView);
    // The year arrows are their pictures alone (gold while there is a year that way, grey at
    // the end), set with the year.
    lastYearButton = View::make<Button>(Rect{width / 2 - 90, 0, 30, 30});
    lastYearButton->setAccessibilityIdentifier("salaryLastYear");
    lastYearButton->addTarget(action(&QVSalaryPlanDetailContentCell::handleLastYearEvent),
                              ControlEventTouchUpInside);
    topBgView->addSubview(lastYearButton);
    yearLabel =
        salaryCellLabel(Rect{width / 2 - 60, 5, 120, 20}, 14, 0xFF412F07, TextAlignment::Center);
    yearLabel->setAccessibilityIdentifier("salaryYearLabel");
    topBgView->addSubview(yearLabel);
    nextYearButton = View::make<Button>(Rect{width / 2 + 60, 0, 30, 30});
    nextYearButton->setAccessibilityIdentifier("salaryNextYear");
    nextYearButton->addTarget(action(&QVSalaryPlanDetailContentCell::handleNextYearEvent),
                              ControlEventTouchUpInside);
    topBgView->addSubview(nextYearButton);
    // The grid starts right under the year strip, at 44 + 30 = 74, and takes the remaining 110
    // points.
    collectionView = View::make<QVSalaryPlanDetailMainCollectionCell>(
        Rect{0, kSalaryCalendarTop + 30, width, kSalaryCalendarGridHeight - 30});
    collectionView->setAccessibilityIdentifier("salaryCalendar");
    // calendarMonthEventBlock is read at the time of the tap, so the page may set or replace it
    // after init.
    collectionView->salaryPlanDetailCalendarMonthEventBlock =
        [weak](const std::shared_ptr<QVSalaryPlanDetailCalendarMonthItem>& month) {
            auto cell = weak.lock();
            if (cell && cell->calendarMonthEventBlock) cell->calendarMonthEventBlock(month);
        };
    content->addSubview(collectionView);

    // The 45 points are only a starting size: layoutBlocks gives the strip the height in
    // heightConstraintOfNextMonth, which is 0 until the page changes it.
    bgViewOfNextMonth = View::make<Button>(Rect{0, 0, width, 45});
    bgViewOfNextMonth->setBackgroundColor(QVColor::colorWithValue(0xFFFFF8E5));
    bgViewOfNextMonth->setAccessibilityIdentifier("salaryNextMonthStrip");
    bgViewOfNextMonth->addTarget(action(&QVSalaryPlanDetailContentCell::handleNextMothTipsAction),
                                 ControlEventTouchUpInside);
    nextMonthStartLabel = salaryCellLabel(Rect{15, 12, width - 30, 20}, 12, 0xFF976A01);
    bgViewOfNextMonth->addSubview(nextMonthStartLabel);
    content->addSubview(bgViewOfNextMonth);

    // From here to the bottom text, the y of 0 is a placeholder for blocks added to the content
    // view. Their x, width and height are final, and layoutBlocks supplies the vertical position.
    shadowImageView = View::make<ImageView>(Rect{0, 0, width, 4});
    content->addSubview(shadowImageView);
    titleLabel = salaryCellLabel(Rect{15, 0, 80, 20}, 14, 0xFF666666);
    content->addSubview(titleLabel);
    bankImageView = View::make<ImageView>(Rect{width - 200, 0, 20, 20});
    content->addSubview(bankImageView);
    valueLabel =
        salaryCellLabel(Rect{width - 175, 0, 160, 20}, 14, 0xFF333333, TextAlignment::Right);
    valueLabel->setAccessibilityIdentifier("salaryBankName");
    content->addSubview(valueLabel);
    // The button lies over the right end of valueLabel, both ending 15 points from the edge, so it
    // starts hidden and the name has the place to itself.
    bankButton = View::make<Button>(Rect{width - 95, 0, 80, 20});
    bankButton->setAccessibilityIdentifier("salaryBankButton");
    bankButton->setHidden(true);
    bankButton->addTarget(action(&QVSalaryPlanDetailContentCell::handleBankButtonEvent),
                          ControlEventTouchUpInside);
    content->addSubview(bankButton);
    amoutTitleLabel = salaryCellLabel(Rect{15, 0, 120, 20}, 14, 0xFF666666);
    content->addSubview(amoutTitleLabel);
    amountValueLabel =
        salaryCellLabel(Rect{width - 215, 0, 200, 20}, 14, 0xFF333333, TextAlignment::Right);
    amountValueLabel->setAccessibilityIdentifier("salaryMonthlyAmount");
    content->addSubview(amountValueLabel);
    timeTitleLabel = salaryCellLabel(Rect{15, 0, 120, 20}, 14, 0xFF666666);
    content->addSubview(timeTitleLabel);
    timeValueLabel =
        salaryCellLabel(Rect{width - 215, 0, 200, 20}, 14, 0xFF333333, TextAlignment::Right);
    timeValueLabel->setAccessibilityIdentifier("salaryTransferDay");
    content->addSubview(timeValueLabel);

    bgViewOfBottom = View::make<View>(Rect{0, 0, width, 50});
    bottomTitleLabel = salaryCellLabel(Rect{15, 5, width - 30, 40}, 11, 0xFF999999);
    bottomTitleLabel->setNumberOfLines(0);
    bgViewOfBottom->addSubview(bottomTitleLabel);
    content->addSubview(bgViewOfBottom);
    // This must stay last: it uses the arrow, the year strip and the grid, and through
    // layoutBlocks it moves the blocks created above.
    setCalendarExpanded(false);
}

// Folding is purely visual: the chosen year and its month buttons stay in place, so unfolding
// shows the same year again.
void QVSalaryPlanDetailContentCell::setCalendarExpanded(bool expanded) {
    arrowButton->setImage(
        platform::media::Image::named(expanded ? "salaryInfo_up_arrow" : "salaryInfo_down_arrow"),
        ControlStateNormal);
    topConstraintOfArrowImageView = expanded ? 186 : 6;
    topBgView->setAlpha(expanded ? 1 : 0);
    collectionView->setAlpha(expanded ? 1 : 0);
    topBgView->setHidden(!expanded);
    // The grid's hidden flag has to be set before layoutBlocks, which reads it to decide where the
    // lower blocks begin.
    collectionView->setHidden(!expanded);
    layoutBlocks();
}

// Stacks the blocks from top to bottom with a running y. Changing heightConstraintOfNextMonth
// moves nothing by itself; this has to be called afterwards.
void QVSalaryPlanDetailContentCell::layoutBlocks() {
    const double width = QVDeviceInfo::screenWidth();
    // The blocks start at 44 + 6 = 50 when folded and at 44 + 140 + 6 = 190 when unfolded.
    double y = collectionView->isHidden() ? kSalaryCalendarTop + 6
                                          : kSalaryCalendarTop + kSalaryCalendarGridHeight + 6;
    // Folded with a strip of 45, the strip sits at 50, the shadow at 95, the three rows at 105,
    // 139 and 173, and the bottom text at 207. With a height of 0 everything below the strip moves
    // up by 45.
    bgViewOfNextMonth->setFrame(Rect{0, y, width, heightConstraintOfNextMonth});
    y += heightConstraintOfNextMonth;
    shadowImageView->setFrame(Rect{0, y, width, 4});
    y += 10;
    // Moves a title and its values to the same y, leaving x and size alone, then advances one row
    // of 34. The lambda changes y by reference, so the order of the calls is the order on screen.
    auto row = [&](const std::shared_ptr<View>& left,
                   std::initializer_list<std::shared_ptr<View>> right) {
        auto f = left->frame();
        f.origin.y = y;
        left->setFrame(f);
        for (const auto& r : right) {
            auto g = r->frame();
            g.origin.y = y;
            r->setFrame(g);
        }
        y += 34;
    };
    // The bank picture, name and button move together whether hidden or not, so the page can
    // switch between them without a new layout.
    row(titleLabel, {bankImageView, valueLabel, bankButton});
    row(amoutTitleLabel, {amountValueLabel});
    row(timeTitleLabel, {timeValueLabel});
    bgViewOfBottom->setFrame(Rect{0, y, width, 50});
}

// The index is stored unchecked, and reloadYear deals with one outside the list. Setting the same
// index again still rebuilds the year, which is how a newly assigned itemList gets shown. It
// neither updates selectedCalendarItem nor calls calendarYearEventBlock; the arrow handlers do
// that.
void QVSalaryPlanDetailContentCell::setSelectedYearIndex(long index) {
    selectedYearIndex_ = index;
    reloadYear();
}

// An index outside itemList, including 0 in an empty list, empties the grid instead of reading
// past the end.
void QVSalaryPlanDetailContentCell::reloadYear() {
    if (selectedYearIndex_ >= 0 && selectedYearIndex_ < static_cast<long>(itemList.size()))
        collectionView->setSelectedCalendarItem(
            itemList[static_cast<std::size_t>(selectedYearIndex_)]);
    else
        collectionView->setSelectedCalendarItem(nullptr);
    refreshYearControls();
}

void QVSalaryPlanDetailContentCell::refreshYearControls() {
    const long count = static_cast<long>(itemList.size());
    const long i = selectedYearIndex_;
    // The label goes blank when there is no year at the index, so it does not keep the name of an
    // earlier one.
    yearLabel->setText(i >= 0 && i < count ? itemList[static_cast<std::size_t>(i)]->year : "");
    const bool hasLast = i != 0 && count > 0;
    lastYearButton->setImage(
        platform::media::Image::named(hasLast ? "calendar_leftClick" : "calendar_leftUnClick"),
        ControlStateNormal);
    lastYearButton->setEnabled(hasLast);
    // With three years, index 0 enables only the right arrow, index 1 both and index 2 only the
    // left one. Picture and enabled state come from the same flag, so they cannot disagree.
    const bool hasNext = i + 1 < count;
    nextYearButton->setImage(
        platform::media::Image::named(hasNext ? "calendar_rightClick" : "calendar_rightUnClick"),
        ControlStateNormal);
    nextYearButton->setEnabled(hasNext);
}

// The limits are tested here as well as on the button, because the method can be called directly.
void QVSalaryPlanDetailContentCell::handleLastYearEvent() {
    if (selectedYearIndex_ <= 0) return;
    const long index = selectedYearIndex_ - 1;
    // This matters when itemList has become shorter since the index was set: from index 5 with two
    // years left, 4 is still outside, so nothing happens.
    if (index >= static_cast<long>(itemList.size())) return;
    QVBuriedPointTool::salary03ModuleBuriedPointEvent("salary03002");
    // The selected item and the index are both updated before the block runs, so a listener that
    // reads the cell sees the new year.
    selectedCalendarItem = itemList[static_cast<std::size_t>(index)];
    setSelectedYearIndex(index);
    if (calendarYearEventBlock) calendarYearEventBlock(index);
}

// Mirrors handleLastYearEvent and records the same event name, so the tracking does not tell the
// two directions apart. On the last year the index would equal the list size, and the call returns
// before recording.
void QVSalaryPlanDetailContentCell::handleNextYearEvent() {
    if (selectedYearIndex_ < 0) return;
    const long index = selectedYearIndex_ + 1;
    if (index >= static_cast<long>(itemList.size())) return;
    QVBuriedPointTool::salary03ModuleBuriedPointEvent("salary03002");
    selectedCalendarItem = itemList[static_cast<std::size_t>(index)];
    setSelectedYearIndex(index);
    if (calendarYearEventBlock) calendarYearEventBlock(index);
}

void QVSalaryPlanDetailContentCell::handleTapEvent() {
    if (salaryPlanDetailCalendarTapCellBlock) salaryPlanDetailCalendarTapCellBlock();
}

// Passes the card item as it stands at the time of the tap, null included.
void QVSalaryPlanDetailContentCell::handleBankButtonEvent() {
    if (salaryPlanBankEventBlock) salaryPlanBankEventBlock(salaryPlanDetailBankCardInfoItem);
}

void QVSalaryPlanDetailContentCell::handleNextMothTipsAction() {
    if (nextMothTipsBlock) nextMothTipsBlock();
}
