/*
 * Builds the rows of a record filter and its results: a tag grid, a tappable date heading, a
 * folding start and end date block, the filtered records and a balance line. In the date block
 * both days share one wheel. A tab tap goes through tabBlock to the cell, which switches the
 * selected part and has the tabs view show that part's day; a turn of the wheel comes back through
 * the selected block and is stored in the same part. Days set by the owner are only stored, and
 * reach the labels and the wheel with the next setTodayDate or tab switch.
 */
#include "QVHome/View/QVCurrentDayAssetsChooseCells.h"

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVCommon/QVViewNib.h"
#include "QVHome/View/QVCurrentAssetsRowLayout.h"
#include "platform/media/Image.h"

using namespace platform::ui;

namespace {

// The tabs view starts 10 points down in the cell and its picker ends 173 points down in that
// view, at 183, so the opened confirm area clears the picker by 15 points. Moving the tabs or
// resizing the picker means changing this too.
constexpr double kChooseDateOpenConfirmTop = 198;
constexpr double kChooseDateAnimation = 0.3;

}  // namespace

// ---- Tabs and picker

void QVCurrentDayAssetsDateTabsView::init() {
    // The subviews are built here and not in a constructor because shared_from_this() works only
    // once a shared_ptr owns the object.
    View::init();
    const double width = QVDeviceInfo::screenWidth();
    setFrame(Rect{0, 0, width, kHeight});
    setBackgroundColor(QVColor::colorWithValue(0xFFFFFFFF));
    const double half = width / 2;
    // The tab buttons carry no title. They are touch areas only, each covering half the width, and
    // the labels added after them show the text.
    auto makeTab = [this, half](double x, const char* identifier) {
        auto button = Button::buttonWithType(ButtonType::Custom);
        button->setFrame(Rect{x, 0, half, 40});
        button->setAccessibilityIdentifier(identifier);
        addSubview(button);
        return button;
    };
    startDateButton = makeTab(0, "startDateTab");
    endDateButton = makeTab(half, "endDateTab");
    startDateLabel =
        QVCurrentAssetsRowLayout::label(shared_from_this(), Rect{0, 8, half, 22}, 15,
                                        KQVCurrentDayAssetsDateActiveColor, "startDateLabel");
    startDateLabel->setTextAlignment(TextAlignment::Center);
    // The label lies over its tab button; with interaction off, a touch on the text reaches the
    // button underneath.
    startDateLabel->setUserInteractionEnabled(false);
    endDateLabel =
        QVCurrentAssetsRowLayout::label(shared_from_this(), Rect{half, 8, half, 22}, 15,
                                        KQVCurrentDayAssetsDatePlaceholderColor, "endDateLabel");
    endDateLabel->setTextAlignment(TextAlignment::Center);
    endDateLabel->setUserInteractionEnabled(false);
    // This text doubles as the sign that no end day has been chosen: selectTab compares the label
    // with it to pick the colour. Any other wording for the empty state would have to change in
    // both places.
    endDateLabel->setText(KQVEndDateDefaultDes);
    auto dash = QVCurrentAssetsRowLayout::label(shared_from_this(), Rect{half - 10, 8, 20, 22}, 15,
                                                0xFF999999, "dateRangeDash");
    dash->setText("至");
    dash->setTextAlignment(TextAlignment::Center);
    // Each underline is inset 30 points within its half and ends at 40, where the picker begins.
    // At a width of 375 a half is 187.5, so this line runs from 30 to 157.5.
    startLineView = View::make<View>(Rect{30, 38, half - 60, 2});
    startLineView->setBackgroundColor(QVColor::colorWithValue(KQVCurrentDayAssetsDateActiveColor));
    addSubview(startLineView);
    endLineView = View::make<View>(Rect{half + 30, 38, half - 60, 2});
    endLineView->setBackgroundColor(
        QVColor::colorWithValue(KQVCurrentDayAssetsDateInactiveLineColor));
    addSubview(endLineView);
    // The wheel sits 20 points into the picker, 113 high; rows beyond it are cut off.
    datePickerView = View::make<QVCurrentAssetsDatePickerView>(Rect{0, 40, width, 133});
    datePickerView->setClipsToBounds(true);
    addSubview(datePickerView);

    // The buttons belong to this view and keep their handlers, so a strong pointer in a handler
    // would form a cycle and the view would never be freed.
    std::weak_ptr<QVCurrentDayAssetsDateTabsView> weak =
        std::static_pointer_cast<QVCurrentDayAssetsDateTabsView>(shared_from_this());
    startDateButton->addTarget(
        [weak](Control&) {
            // The block is looked up at the time of the tap, so the owner may set or replace it
            // after init; without one the tap does nothing.
            if (auto tabs = weak.lock(); tabs && tabs->tabBlock) tabs->tabBlock(true);
        },
        ControlEventTouchUpInside);
    endDateButton->addTarget(
        [weak](Control&) {
            if (auto tabs = weak.lock(); tabs && tabs->tabBlock) tabs->tabBlock(false);
        },
        ControlEventTouchUpInside);
}

// Only recolours the tabs. The wheel and the label text stay as they are, so a caller switching
// parts follows this with showDay.
void QVCurrentDayAssetsDateTabsView::selectTab(bool startPart) {
    const Color gold = QVColor::colorWithValue(KQVCurrentDayAssetsDateActiveColor);
    const Color inactiveLine = QVColor::colorWithValue(KQVCurrentDayAssetsDateInactiveLineColor);
    if (startPart) {
        startLineView->setBackgroundColor(gold);
        startDateLabel->setTextColor(gold);
        endLineView->setBackgroundColor(inactiveLine);
        // An unselected end tab has two looks: the placeholder colour while it still shows the
        // default text, and the normal inactive colour once it holds a day. The start tab has no
        // such case, as its inactive colour is fixed.
        endDateLabel->setTextColor(
            QVColor::colorWithValue(endDateLabel->text() == KQVEndDateDefaultDes
                                        ? KQVCurrentDayAssetsDatePlaceholderColor
                                        : KQVCurrentDayAssetsDateInactiveTextColor));
    } else {
        startLineView->setBackgroundColor(inactiveLine);
        startDateLabel->setTextColor(
            QVColor::colorWithValue(KQVCurrentDayAssetsDateInactiveTextColor));
        endLineView->setBackgroundColor(gold);
        endDateLabel->setTextColor(gold);
    }
}

// The label is written here because the wheel reports only what the user turns to, not a date it
// is told to show. Without this the tab would keep its earlier text.
void QVCurrentDayAssetsDateTabsView::showDay(bool startPart, std::optional<QVDateValue> day) {
    datePickerView->getNowDate(day, true);
    (startPart ? startDateLabel : endDateLabel)->setText(dayText(day));
}

// Takes the wheel's text for the label unchanged and parses the same text into the value to store,
// so label and stored day come from one source. The format must match the one the wheel reports
// in, such as "2024/05/20".
std::optional<QVDateValue> QVCurrentDayAssetsDateTabsView::showPickedDay(bool startPart,
                                                                         const std::string& date) {
    (startPart ? startDateLabel : endDateLabel)->setText(date);
    return QVDate::dateWithString(date, QVDateFormatterTypeSlashDate);
}

// The single place where a day becomes label text, in the same slash format that showPickedDay
// parses. A day that cannot be formatted gives an empty text.
std::string QVCurrentDayAssetsDateTabsView::dayText(std::optional<QVDateValue> date) {
    return QVDate::dateWithDate(date, QVDateFormatterTypeSlashDate).value_or("");
}

// ---- Tag grid

QVCurrentDayAssetsChooseTagCell::QVCurrentDayAssetsChooseTagCell(TableViewCellStyle style,
                                                                 std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

void QVCurrentDayAssetsChooseTagCell::registerNib() {
    QVRegisterViewNib<QVCurrentDayAssetsChooseTagCell>(kReuseIdentifier);
}

void QVCurrentDayAssetsChooseTagCell::init() {
    TableViewCell::init();
    const double width = QVDeviceInfo::screenWidth();
    auto content = QVCurrentAssetsRowLayout::prepareCell(*this, width, cellHeight(), 0xFFFFFFFF);
    titleLabel = QVCurrentAssetsRowLayout::label(content, Rect{20, 15, width - 40, 20}, 15,
                                                 0xFF333333, "chooseTagTitleLabel");
    titleLabel->setText("交易类型");

    // The grid starts right below the title strip and has no height yet; setTagList gives it one
    // when the tags are known.
    tagListView = View::make<QVTagView>(Rect{0, cellHeight(), width, 0});
    tagListView->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    QVCurrentAssetsRowLayout::styleTagView(*tagListView, width);
    tagListView->setAccessibilityIdentifier("chooseTagListView");
    content->addSubview(tagListView);
}

// The tags go in before the height is read, since the total height depends on them. Only the
// grid's frame grows here; the cell keeps its own height, so the row must be given the room
// separately.
void QVCurrentDayAssetsChooseTagCell::setTagList(const QVCurrentDayAssetsChooseTagList& list) {
    tagList_ = list;
    // The grid takes its own array type, so the entries are copied over one by one; tagList_ keeps
    // the list in its original type.
    QVTagItemArray items(list.begin(), list.end());
    tagListView->setTagList(std::move(items));
    auto frame = tagListView->frame();
    frame.size.height = tagListView->totalHeight();
    tagListView->setFrame(frame);
}

// ---- Date title row

QVCurrentDayAssetsChooseDateTitleCell::QVCurrentDayAssetsChooseDateTitleCell(
    TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

void QVCurrentDayAssetsChooseDateTitleCell::registerNib() {
    QVRegisterViewNib<QVCurrentDayAssetsChooseDateTitleCell>(kReuseIdentifier);
}

void QVCurrentDayAssetsChooseDateTitleCell::init() {
    TableViewCell::init();
    const double width = QVDeviceInfo::screenWidth();
    auto content = QVCurrentAssetsRowLayout::prepareCell(*this, width, cellHeight(), 0xFFFFFFFF);
    auto top = View::make<View>(Rect{0, 0, width, 10});
    top->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    top->setAutoresizingMask(FlexibleWidth);
    content->addSubview(top);
    titleLabel = QVCurrentAssetsRowLayout::label(content, Rect{20, 25, width - 80, 20}, 15,
                                                 0xFF333333, "chooseDateTitleLabel");
    titleLabel->setText("按时间筛选");
    // Centred on the title: the label spans 25 to 45 and the arrow 29 to 41, both around 35. Its
    // right edge stays 20 points from the row's.
    arrowImageView = View::make<ImageView>(Rect{width - 35, 29, 15, 12});
    arrowImageView->setAutoresizingMask(FlexibleLeftMargin);
    arrowImageView->setImage(platform::media::Image::named("currentDayAssets_arrow_down"));
    content->addSubview(arrowImageView);
    tapButton = Button::buttonWithType(ButtonType::Custom);
    // Starts below the 10-point grey strip, so the strip does not react to taps. The button is
    // added last and therefore lies over the title and the arrow, making the rest of the row one
    // touch area.
    tapButton->setFrame(Rect{0, 10, width, cellHeight() - 10});
    tapButton->setAutoresizingMask(FlexibleWidth);
    tapButton->setAccessibilityIdentifier("chooseDateTitleButton");
    std::weak_ptr<QVCurrentDayAssetsChooseDateTitleCell> weak =
        std::static_pointer_cast<QVCurrentDayAssetsChooseDateTitleCell>(shared_from_this());
    tapButton->addTarget(
        [weak](Control& sender) {
            if (auto cell = weak.lock()) cell->handleCellTapEvent(sender);
        },
        ControlEventTouchUpInside);
    content->addSubview(tapButton);
}

void QVCurrentDayAssetsChooseDateTitleCell::handleCellTapEvent(Control& sender) {
    (void)sender;
    if (chooseDateTitleBlock) chooseDateTitleBlock();
}

// ---- Date block

QVCurrentDayAssetsChooseDateCell::QVCurrentDayAssetsChooseDateCell(TableViewCellStyle style,
                                                                   std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

void QVCurrentDayAssetsChooseDateCell::registerNib() {
    QVRegisterViewNib<QVCurrentDayAssetsChooseDateCell>(kReuseIdentifier);
}

void QVCurrentDayAssetsChooseDateCell::init() {
    TableViewCell::init();
    const double width = QVDeviceInfo::screenWidth();
    auto content = QVCurrentAssetsRowLayout::prepareCell(*this, width, cellHeight(), 0xFFF5F5F5);
    // The confirm area is cellHeight() tall and slides down when the block opens; whatever reaches
    // past the row's current height is cut off and not drawn over the next row.
    content->setClipsToBounds(true);

    tabsView = View::make<QVCurrentDayAssetsDateTabsView>();
    // The tabs view places itself at the top in its own init, so it is moved down by 10 points
    // afterwards.
    tabsView->setFrame(Rect{0, 10, width, QVCurrentDayAssetsDateTabsView::kHeight});
    tabsView->setHidden(true);  // the block starts closed
    content->addSubview(tabsView);
    // These members point to the tabs view's own objects, not to copies: text or colour set
    // through the cell shows in the tabs at once.
    datePickerView = tabsView->datePickerView;
    startDateLabel = tabsView->startDateLabel;
    endDateLabel = tabsView->endDateLabel;
    startLineView = tabsView->startLineView;
    endLineView = tabsView->endLineView;

    // The confirm area lies over the picker while the block is closed and moves below it
    // when the block opens.
    auto confirmView = View::make<View>();
    // The position comes from the constraints below. If the autoresizing mask were turned into
    // constraints as well, the two sets would conflict.
    confirmView->setTranslatesAutoresizingMaskIntoConstraints(false);
    confirmView->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    content->addSubview(confirmView);
    confirmButton = View::make<QVCommonButton>(Rect{20, 25, width - 40, 44});
    confirmButton->setTitle(std::string("确定"), ControlStateNormal);
    confirmButton->setAccessibilityIdentifier("chooseConfirmButton");
    confirmView->addSubview(confirmButton);
    // Kept as a member because setIsShowDatePickerView opens and closes the block by changing its
    // constant. At 0 the area covers the tabs, which matches the hidden state they start in.
    confirmViewTopConstraint =
        confirmView->topAnchor().constraintEqualToAnchor(content->topAnchor(), 0);
    LayoutConstraint::activateConstraints({
        confirmViewTopConstraint,
        confirmView->leadingAnchor().constraintEqualToAnchor(content->leadingAnchor()),
        confirmView->trailingAnchor().constraintEqualToAnchor(content->trailingAnchor()),
        confirmView->heightAnchor().constraintEqualToConstant(cellHeight()),
    });

    // The cell owns the button and the tabs view, and both hold these closures; a weak pointer
    // avoids a cycle that would keep the cell alive.
    std::weak_ptr<QVCurrentDayAssetsChooseDateCell> weak =
        std::static_pointer_cast<QVCurrentDayAssetsChooseDateCell>(shared_from_this());
    confirmButton->addTarget(
        [weak](Control& sender) {
            if (auto cell = weak.lock()) cell->confirmButtonActionEvent(sender.shared_from_this());
        },
        ControlEventTouchUpInside);
    // Passes no sender, which the two actions allow because they ignore it. Both tabs end in
    // changeTopViewSelectedEvent.
    tabsView->tabBlock = [weak](bool startPart) {
        auto cell = weak.lock();
        if (!cell) return;
        if (startPart)
            cell->startDateAction(nullptr);
        else
            cell->endDateAction(nullptr);
    };
}

// Must run after init, since it uses the button and the picker created there. Until the selected
// block is set here, turning the wheel changes neither the labels nor the stored days.
void QVCurrentDayAssetsChooseDateCell::awakeFromNib() {
    isSelectedStartPart_ = true;
    confirmButton->setCommonButtonStyle(0);
    // Starting 20 down and 113 high, the wheel ends at 133, exactly the height the tabs view gives
    // the picker.
    datePickerView->setPickerViewFrame(Rect{0, 20, QVDeviceInfo::screenWidth(), 113});
    std::weak_ptr<QVCurrentDayAssetsChooseDateCell> weak =
        std::static_pointer_cast<QVCurrentDayAssetsChooseDateCell>(shared_from_this());
    datePickerView->setSelectedBlock([weak](const std::string& date) {
        if (auto cell = weak.lock()) cell->handleSelectedEvent(date);
    });
}

// Brings the wheel and both labels in line with the stored days. Days passed to setStartDate or
// setEndDate should be set before this call, so that it shows them.
void QVCurrentDayAssetsChooseDateCell::setTodayDate(QVDateValue todayDate) {
    todayDate_ = todayDate;
    // The limits come before any date is shown, because the picker builds its lists within them.
    // They are set only while one is missing: a later call with another day updates todayDate_ but
    // leaves existing limits alone.
    if (!datePickerView->minDate() || !datePickerView->maxDate()) {
        datePickerView->setMinDate(QVCurrentDayAssetsChooseModel::minimumDateForToday(todayDate));
        datePickerView->setMaxDate(todayDate);
    }
    // There is one wheel for two days, so only the selected part's day goes to it; the other day
    // appears in its label alone.
    if (isSelectedStartPart_) {
        if (startDate_) {
            datePickerView->getNowDate(startDate_, true);
        } else {
            // Without a start day the model's default is stored as if it had been chosen, so the
            // owner reads back the same day the tab shows. setSelectedDate is used here because it
            // builds the year list too, while getNowDate rebuilds only months and days.
            startDate_ = QVCurrentDayAssetsChooseModel::defaultStartDateForToday(todayDate);
            datePickerView->setSelectedDate(startDate_);
        }
    } else {
        datePickerView->getNowDate(endDate_, true);
    }
    startDateLabel->setText(QVCurrentDayAssetsDateTabsView::dayText(startDate_));
    if (endDate_) {
        endDateLabel->setText(QVCurrentDayAssetsDateTabsView::dayText(endDate_));
        endDateLabel->setTextColor(
            QVColor::colorWithValue(KQVCurrentDayAssetsDateInactiveTextColor));
    } else {
        endDateLabel->setText(KQVEndDateDefaultDes);
        endDateLabel->setTextColor(
            QVColor::colorWithValue(KQVCurrentDayAssetsDatePlaceholderColor));
    }
}

void QVCurrentDayAssetsChooseDateCell::setIsShowDatePickerView(bool show) {
    // Recorded before the animation starts, because the completion reads this member to learn the
    // latest state.
    isShowDatePickerView_ = show;
    // Settles any pending layout first, so the animation moves only the confirm area and does not
    // sweep up unrelated changes.
    layoutIfNeeded();
    // A closed block's tabs and wheel lie under the confirm area: out of sight and out of
    // reach, they are hidden once it has slid over them, and shown before it slides away.
    if (show) tabsView->setHidden(false);
    std::weak_ptr<QVCurrentDayAssetsChooseDateCell> weak =
        std::static_pointer_cast<QVCurrentDayAssetsChooseDateCell>(shared_from_this());
    View::animateWithDuration(
        kChooseDateAnimation,
        [this, show] {
            // Changing the constant alone moves nothing on screen; the layout pass in the same
            // animation block is what makes the slide gradual.
            confirmViewTopConstraint->setConstant(show ? kChooseDateOpenConfirmTop : 0);
            layoutIfNeeded();
        },
        [weak](bool) {
            auto cell = weak.lock();
            // Tests the current state and not the captured value. If the block is closed and
            // opened again within 0.3 seconds, the closing animation's completion finds it open
            // and leaves the tabs visible. The cell may also be gone by then, hence the weak
            // pointer.
            if (cell && !cell->isShowDatePickerView_) cell->tabsView->setHidden(true);
        });
}

// Stores the day without touching the label or the wheel. An empty value is ignored, so this
// cannot clear a day already set; setEndDate follows the same rule.
void QVCurrentDayAssetsChooseDateCell::setStartDate(std::optional<QVDateValue> date) {
    if (date) startDate_ = date;
}

void QVCurrentDayAssetsChooseDateCell::setEndDate(std::optional<QVDateValue> date) {
    if (date) endDate_ = date;
}

void QVCurrentDayAssetsChooseDateCell::confirmButtonActionEvent(QVSender sender) {
    (void)sender;
    if (confirmBlock) confirmBlock();
}

void QVCurrentDayAssetsChooseDateCell::startDateAction(QVSender sender) {
    (void)sender;
    changeTopViewSelectedEvent(true);
}

void QVCurrentDayAssetsChooseDateCell::endDateAction(QVSender sender) {
    (void)sender;
    changeTopViewSelectedEvent(false);
}

// Switches the part that later wheel turns are stored in, then the tab colours, then the day
// shown.
void QVCurrentDayAssetsChooseDateCell::changeTopViewSelectedEvent(bool isStartPart) {
    isSelectedStartPart_ = isStartPart;
    tabsView->selectTab(isStartPart);
    // Filled in before showDay, so the wheel and the label get a real day. The default is stored:
    // opening the end tab is enough to set today as the end day, even if the wheel is never
    // turned, and the label no longer shows the placeholder.
    if (!isStartPart && !endDate_) endDate_ = todayDate_;
    tabsView->showDay(isStartPart, isStartPart ? startDate_ : endDate_);
}

// The wheel does not know which day it is editing; the selected part decides both the label that
// is rewritten and the member that takes the parsed day.
void QVCurrentDayAssetsChooseDateCell::handleSelectedEvent(const std::string& date) {
    (isSelectedStartPart_ ? startDate_ : endDate_) =
        tabsView->showPickedDay(isSelectedStartPart_, date);
}

// ---- Filtered record

QVCurrentDayAssetsChooseResultListCell::QVCurrentDayAssetsChooseResultListCell(
    TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

void QVCurrentDayAssetsChooseResultListCell::registerNib() {
    QVRegisterViewNib<QVCurrentDayAssetsChooseResultListCell>(kReuseIdentifier);
}

void QVCurrentDayAssetsChooseResultListCell::init() {
    TableViewCell::init();
    const double width = QVDeviceInfo::screenWidth();
    auto content = QVCurrentAssetsRowLayout::prepareCell(*this, width, cellHeight(), 0xFFFFFFFF);
    auto entry = QVCurrentAssetsRowLayout::addEntryLabels(content, width, "resultTitleLabel",
                                                          "resultDateLabel", "resultAmountLabel");
    titleLabel = entry.title;
    dateLabel = entry.date;
    // Replaces the font the shared entry layout has just set, so it has to come after
    // addEntryLabels.
    dateLabel->setFont(QVFont::fontBiggerWithName("HelveticaNeue-Light", 11));
    amountLabel = entry.amount;
    // Uses the amount's left edge and width, and the date's top and height, so it forms the lower
    // right corner of the entry.
    balanceLabel = QVCurrentAssetsRowLayout::label(content, Rect{width - 190, 34, 175, 16}, 11,
                                                   0xFF999999, "resultBalanceLabel");
    balanceLabel->setTextAlignment(TextAlignment::Right);
    balanceLabel->setAutoresizingMask(FlexibleLeftMargin);
    QVCurrentAssetsRowLayout::addSeparator(content, width, cellHeight());
}

void QVCurrentDayAssetsChooseResultListCell::setListItem(
    const std::shared_ptr<QVCurrentDayAssetsChooseResultListItem>& item) {
    // A null item leaves the row's present texts untouched.
    if (!item) return;
    titleLabel->setText(item->currentAssetsTitle);
    dateLabel->setText(item->currentAssetsDate);
    // A record without a balance gets a blank label, not the bare prefix; "120.00" becomes "余额
    // 120.00".
    balanceLabel->setText(item->balance.empty() ? std::string() : "余额 " + item->balance);
    fillAmountLabel(amountLabel, item->currentAssetsAmount);
}

// Works in two stages: a plain look that suits any text, then a styled one for amounts that carry
// the 元 unit. It touches only the label passed in, and each early return leaves the plain look as
// a complete result.
void QVCurrentDayAssetsChooseResultListCell::fillAmountLabel(const std::shared_ptr<Label>& label,
                                                             const std::string& amount) {
    // The layout's look first, so a reused row does not keep an earlier amount's style.
    label->setFont(QVFont::fontSize(16));
    label->setTextColor(QVColor::colorWithValue(0xFF333333));
    label->setTextAlignment(TextAlignment::Right);
    label->setText(amount);
    // "12.50" stops here and stays plain and dark, while "+12.50元" goes on to be styled.
    if (amount.empty() || amount.find("元") == std::string::npos) return;
    auto text = QVBaseUICommon::fillLabel(
        amount, QVFont::fontBiggerWithName("HelveticaNeue-Light", 16), Font::systemFont(15));
    // If no styled text could be made, the plain text set above remains.
    if (!text) return;
    // rfind with position 0 tests only the start of the text: "+12.50元" turns gold, while
    // "-12.50元" and "12.50元" stay dark.
    const Color colour =
        QVColor::colorWithValue(amount.rfind("+", 0) == 0 ? 0xFF976A01 : 0xFF333333);
    TextAttributes look;
    look.foregroundColor = colour;
    ParagraphStyle right;
    right.alignment = TextAlignment::Right;
    look.paragraphStyle = right;
    // Added over the whole length, so colour and alignment cover number and unit alike, and the
    // fonts given to fillLabel are not replaced.
    text->addAttributes(look, {0, text->length()});
    label->setAttributedText(*text);
    // The label's own alignment and colour are set to the same values as the text's attributes, so
    // the two agree.
    label->setTextAlignment(TextAlignment::Right);
    label->setTextColor(colour);
}

// ---- Total balance

QVCurrentDayAssetsChooseResultTotalBalanceCell::QVCurrentDayAssetsChooseResultTotalBalanceCell(
    TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

void QVCurrentDayAssetsChooseResultTotalBalanceCell::registerNib() {
    QVRegisterViewNib<QVCurrentDayAssetsChooseResultTotalBalanceCell>(kReuseIdentifier);
}

void QVCurrentDayAssetsChooseResultTotalBalanceCell::init() {
    TableViewCell::init();
    const double width = QVDeviceInfo::screenWidth();
    auto content = QVCurrentAssetsRowLayout::prepareCell(*this, width, cellHeight(), 0xFFF5F5F5);
    auto caption = QVCurrentAssetsRowLayout::label(content, Rect{15, 0, 150, cellHeight()}, 13,
                                                   0xFF999999, "totalBalanceCaptionLabel");
    caption->setText("可转出余额(元)");
    // Begins where the caption ends, at 165, and stops 15 points short of the right edge: at a
    // width of 375 it is 195 wide and ends at 360. The flexible width keeps that margin on wider
    // rows. It has no text until it is filled from outside init.
    totalBalanceLabel = QVCurrentAssetsRowLayout::label(
        content, Rect{165, 0, width - 180, cellHeight()}, 13, 0xFF999999, "totalBalanceLabel");
    totalBalanceLabel->setTextAlignment(TextAlignment::Right);
    totalBalanceLabel->setAutoresizingMask(FlexibleWidth);
}
