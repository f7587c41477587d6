#include "QVHome/View/QVCurrentDayAssetsChooseCells.h"

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVCommon/QVImage.h"
#include "QVBaseUI/QVCommon/QVViewNib.h"
#include "platform/media/Image.h"

using namespace platform::ui;

namespace {

constexpr double kChooseDateOpenConfirmTop = 198;
constexpr double kChooseDateAnimation = 0.3;

std::shared_ptr<Label> chooseLabel(const std::shared_ptr<View>& parent, const Rect& frame,
                                   double size, std::uint32_t colour,
                                   const std::string& identifier) {
    auto label = View::make<Label>(frame);
    label->setFont(QVFont::fontSize(size));
    label->setTextColor(QVColor::colorWithValue(colour));
    label->setAccessibilityIdentifier(identifier);
    parent->addSubview(label);
    return label;
}

std::string chooseDayText(std::optional<QVDateValue> date) {
    return QVDate::dateWithDate(date, QVDateFormatterTypeSlashDate).value_or("");
}

}  // namespace

// ---- Tabs and picker

void QVCurrentDayAssetsDateTabsView::init() {
    View::init();
    const double width = QVDeviceInfo::screenWidth();
    setFrame(Rect{0, 0, width, kHeight});
    setBackgroundColor(QVColor::colorWithValue(0xFFFFFFFF));
    const double half = width / 2;
    auto makeTab = [this, half](double x, const char* identifier) {
        auto button = Button::buttonWithType(ButtonType::Custom);
        button->setFrame(Rect{x, 0, half, 40});
        button->setAccessibilityIdentifier(identifier);
        addSubview(button);
        return button;
    };
    startDateButton = makeTab(0, "startDateTab");
    endDateButton = makeTab(half, "endDateTab");
    startDateLabel = chooseLabel(shared_from_this(), Rect{0, 8, half, 22}, 15,
                                 KQVCurrentDayAssetsDateActiveColor, "startDateLabel");
    startDateLabel->setTextAlignment(TextAlignment::Center);
    startDateLabel->setUserInteractionEnabled(false);
    endDateLabel = chooseLabel(shared_from_this(), Rect{half, 8, half, 22}, 15,
                               KQVCurrentDayAssetsDatePlaceholderColor, "endDateLabel");
    endDateLabel->setTextAlignment(TextAlignment::Center);
    endDateLabel->setUserInteractionEnabled(false);
    endDateLabel->setText(KQVEndDateDefaultDes);
    auto dash = chooseLabel(shared_from_this(), Rect{half - 10, 8, 20, 22}, 15, 0xFF999999,
                            "dateRangeDash");
    dash->setText("至");
    dash->setTextAlignment(TextAlignment::Center);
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

    std::weak_ptr<QVCurrentDayAssetsDateTabsView> weak =
        std::static_pointer_cast<QVCurrentDayAssetsDateTabsView>(shared_from_this());
    startDateButton->addTarget(
        [weak](Control&) {
            if (auto tabs = weak.lock(); tabs && tabs->tabBlock) tabs->tabBlock(true);
        },
        ControlEventTouchUpInside);
    endDateButton->addTarget(
        [weak](Control&) {
            if (auto tabs = weak.lock(); tabs && tabs->tabBlock) tabs->tabBlock(false);
        },
        ControlEventTouchUpInside);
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
    setSelectionStyle(TableViewCellSelectionStyle::None);
    const double width = QVDeviceInfo::screenWidth();
    setFrame(Rect{0, 0, width, cellHeight()});
    // Subviews are placed against this width and follow it through their masks.
    contentView()->setFrame(bounds());
    auto content = contentView();
    content->setBackgroundColor(QVColor::colorWithValue(0xFFFFFFFF));
    titleLabel =
        chooseLabel(content, Rect{20, 15, width - 40, 20}, 15, 0xFF333333, "chooseTagTitleLabel");
    titleLabel->setText("交易类型");

    const auto sizeType = QVDeviceInfo::deviceScreenSizeType();
    const bool narrow = sizeType == 1 || sizeType == 2;
    tagListView = View::make<QVTagView>(Rect{0, cellHeight(), width, 0});
    tagListView->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    tagListView->setLeftMargin(20);
    tagListView->setTopMargin(20);
    tagListView->setCornerRadius(15);
    tagListView->setTitleFontSize(narrow ? 12 : 14);
    tagListView->setTagVerticalSpace(narrow ? 12 : 20);
    tagListView->setTagHorizontalSpace(10);
    tagListView->setTagHeight(30);
    tagListView->setTagViewWidth(width);
    tagListView->setIsEqualTagWidth(true);
    tagListView->setNormalBgImage(QVImage::stretchImage("icon_tagButton_normal"));
    tagListView->setSelectedBgImage(QVImage::stretchImage("icon_tagButton_selected"));
    tagListView->setTitleNormalColor(QVColor::colorWithValue(0xFF333333));
    tagListView->setTitleSelectedColor(QVColor::colorWithValue(0xFF976A01));
    tagListView->setAccessibilityIdentifier("chooseTagListView");
    content->addSubview(tagListView);
}

void QVCurrentDayAssetsChooseTagCell::setTagList(const QVCurrentDayAssetsChooseTagList& list) {
    tagList_ = list;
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
    setSelectionStyle(TableViewCellSelectionStyle::None);
    const double width = QVDeviceInfo::screenWidth();
    setFrame(Rect{0, 0, width, cellHeight()});
    // Subviews are placed against this width and follow it through their masks.
    contentView()->setFrame(bounds());
    auto content = contentView();
    content->setBackgroundColor(QVColor::colorWithValue(0xFFFFFFFF));
    auto top = View::make<View>(Rect{0, 0, width, 10});
    top->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    top->setAutoresizingMask(FlexibleWidth);
    content->addSubview(top);
    titleLabel =
        chooseLabel(content, Rect{20, 25, width - 80, 20}, 15, 0xFF333333, "chooseDateTitleLabel");
    titleLabel->setText("按时间筛选");
    arrowImageView = View::make<ImageView>(Rect{width - 35, 29, 15, 12});
    arrowImageView->setAutoresizingMask(FlexibleLeftMargin);
    arrowImageView->setImage(platform::media::Image::named("currentDayAssets_arrow_down"));
    content->addSubview(arrowImageView);
    tapButton = Button::buttonWithType(ButtonType::Custom);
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
    setSelectionStyle(TableViewCellSelectionStyle::None);
    const double width = QVDeviceInfo::screenWidth();
    setFrame(Rect{0, 0, width, cellHeight()});
    // Subviews are placed against this width and follow it through their masks.
    contentView()->setFrame(bounds());
    auto content = contentView();
    content->setClipsToBounds(true);
    content->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));

    tabsView = View::make<QVCurrentDayAssetsDateTabsView>();
    tabsView->setFrame(Rect{0, 10, width, QVCurrentDayAssetsDateTabsView::kHeight});
    content->addSubview(tabsView);
    datePickerView = tabsView->datePickerView;
    startDateLabel = tabsView->startDateLabel;
    endDateLabel = tabsView->endDateLabel;
    startLineView = tabsView->startLineView;
    endLineView = tabsView->endLineView;

    // The confirm area lies over the picker while the block is closed and moves below it
    // when the block opens.
    auto confirmView = View::make<View>();
    confirmView->setTranslatesAutoresizingMaskIntoConstraints(false);
    confirmView->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    content->addSubview(confirmView);
    confirmButton = View::make<QVCommonButton>(Rect{20, 25, width - 40, 44});
    confirmButton->setTitle(std::string("确定"), ControlStateNormal);
    confirmButton->setAccessibilityIdentifier("chooseConfirmButton");
    confirmView->addSubview(confirmButton);
    confirmViewTopConstraint =
        confirmView->topAnchor().constraintEqualToAnchor(content->topAnchor(), 0);
    LayoutConstraint::activateConstraints({
        confirmViewTopConstraint,
        confirmView->leadingAnchor().constraintEqualToAnchor(content->leadingAnchor()),
        confirmView->trailingAnchor().constraintEqualToAnchor(content->trailingAnchor()),
        confirmView->heightAnchor().constraintEqualToConstant(cellHeight()),
    });

    std::weak_ptr<QVCurrentDayAssetsChooseDateCell> weak =
        std::static_pointer_cast<QVCurrentDayAssetsChooseDateCell>(shared_from_this());
    confirmButton->addTarget(
        [weak](Control& sender) {
            if (auto cell = weak.lock()) cell->confirmButtonActionEvent(sender.shared_from_this());
        },
        ControlEventTouchUpInside);
    tabsView->tabBlock = [weak](bool startPart) {
        auto cell = weak.lock();
        if (!cell) return;
        if (startPart)
            cell->startDateAction(nullptr);
        else
            cell->endDateAction(nullptr);
    };
}

void QVCurrentDayAssetsChooseDateCell::awakeFromNib() {
    isSelectedStartPart_ = true;
    confirmButton->setCommonButtonStyle(0);
    datePickerView->setPickerViewFrame(Rect{0, 20, QVDeviceInfo::screenWidth(), 113});
    std::weak_ptr<QVCurrentDayAssetsChooseDateCell> weak =
        std::static_pointer_cast<QVCurrentDayAssetsChooseDateCell>(shared_from_this());
    datePickerView->setSelectedBlock([weak](const std::string& date) {
        if (auto cell = weak.lock()) cell->handleSelectedEvent(date);
    });
}

void QVCurrentDayAssetsChooseDateCell::setTodayDate(QVDateValue todayDate) {
    todayDate_ = todayDate;
    if (!datePickerView->minDate() || !datePickerView->maxDate()) {
        datePickerView->setMinDate(QVCurrentDayAssetsChooseModel::minimumDateForToday(todayDate));
        datePickerView->setMaxDate(todayDate);
    }
    if (isSelectedStartPart_) {
        if (startDate_) {
            datePickerView->getNowDate(startDate_, true);
        } else {
            startDate_ = QVCurrentDayAssetsChooseModel::defaultStartDateForToday(todayDate);
            datePickerView->setSelectedDate(startDate_);
        }
    } else {
        datePickerView->getNowDate(endDate_, true);
    }
    startDateLabel->setText(chooseDayText(startDate_));
    if (endDate_) {
        endDateLabel->setText(chooseDayText(endDate_));
        endDateLabel->setTextColor(
            QVColor::colorWithValue(KQVCurrentDayAssetsDateInactiveTextColor));
    } else {
        endDateLabel->setText(KQVEndDateDefaultDes);
        endDateLabel->setTextColor(
            QVColor::colorWithValue(KQVCurrentDayAssetsDatePlaceholderColor));
    }
}

void QVCurrentDayAssetsChooseDateCell::setIsShowDatePickerView(bool show) {
    isShowDatePickerView_ = show;
    layoutIfNeeded();
    View::animateWithDuration(kChooseDateAnimation, [this, show] {
        confirmViewTopConstraint->setConstant(show ? kChooseDateOpenConfirmTop : 0);
        layoutIfNeeded();
    });
}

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

void QVCurrentDayAssetsChooseDateCell::changeTopViewSelectedEvent(bool isStartPart) {
    isSelectedStartPart_ = isStartPart;
    const Color gold = QVColor::colorWithValue(KQVCurrentDayAssetsDateActiveColor);
    if (isStartPart) {
        startLineView->setBackgroundColor(gold);
        startDateLabel->setTextColor(gold);
        endLineView->setBackgroundColor(
            QVColor::colorWithValue(KQVCurrentDayAssetsDateInactiveLineColor));
        endDateLabel->setTextColor(
            QVColor::colorWithValue(endDateLabel->text() == KQVEndDateDefaultDes
                                        ? KQVCurrentDayAssetsDatePlaceholderColor
                                        : KQVCurrentDayAssetsDateInactiveTextColor));
        datePickerView->getNowDate(startDate_, true);
        startDateLabel->setText(chooseDayText(startDate_));
    } else {
        startLineView->setBackgroundColor(
            QVColor::colorWithValue(KQVCurrentDayAssetsDateInactiveLineColor));
        startDateLabel->setTextColor(
            QVColor::colorWithValue(KQVCurrentDayAssetsDateInactiveTextColor));
        endLineView->setBackgroundColor(gold);
        endDateLabel->setTextColor(gold);
        if (!endDate_) endDate_ = todayDate_;
        datePickerView->getNowDate(endDate_, true);
        endDateLabel->setText(chooseDayText(endDate_));
    }
}

void QVCurrentDayAssetsChooseDateCell::handleSelectedEvent(const std::string& date) {
    const auto picked = QVDate::dateWithString(date, QVDateFormatterTypeSlashDate);
    if (isSelectedStartPart_) {
        startDateLabel->setText(date);
        startDate_ = picked;
    } else {
        endDateLabel->setText(date);
        endDate_ = picked;
    }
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
    setSelectionStyle(TableViewCellSelectionStyle::None);
    const double width = QVDeviceInfo::screenWidth();
    setFrame(Rect{0, 0, width, cellHeight()});
    // Subviews are placed against this width and follow it through their masks.
    contentView()->setFrame(bounds());
    auto content = contentView();
    content->setBackgroundColor(QVColor::colorWithValue(0xFFFFFFFF));
    titleLabel = chooseLabel(content, Rect{15, 10, 170, 20}, 15, 0xFF333333, "resultTitleLabel");
    dateLabel = chooseLabel(content, Rect{15, 34, 170, 16}, 11, 0xFF999999, "resultDateLabel");
    dateLabel->setFont(QVFont::fontBiggerWithName("HelveticaNeue-Light", 11));
    amountLabel =
        chooseLabel(content, Rect{width - 190, 10, 175, 22}, 16, 0xFF333333, "resultAmountLabel");
    amountLabel->setTextAlignment(TextAlignment::Right);
    amountLabel->setAutoresizingMask(FlexibleLeftMargin);
    balanceLabel =
        chooseLabel(content, Rect{width - 190, 34, 175, 16}, 11, 0xFF999999, "resultBalanceLabel");
    balanceLabel->setTextAlignment(TextAlignment::Right);
    balanceLabel->setAutoresizingMask(FlexibleLeftMargin);
    auto line = View::make<View>(Rect{15, cellHeight() - 0.5, width - 15, 0.5});
    line->setBackgroundColor(QVColor::colorWithValue(0xFFE5E5E5));
    line->setAutoresizingMask(FlexibleWidth | FlexibleTopMargin);
    content->addSubview(line);
}

void QVCurrentDayAssetsChooseResultListCell::setListItem(
    const std::shared_ptr<QVCurrentDayAssetsChooseResultListItem>& item) {
    if (!item) return;
    titleLabel->setText(item->currentAssetsTitle);
    dateLabel->setText(item->currentAssetsDate);
    balanceLabel->setText(item->balance.empty() ? std::string() : "余额 " + item->balance);
    fillAmountLabel(amountLabel, item->currentAssetsAmount);
}

void QVCurrentDayAssetsChooseResultListCell::fillAmountLabel(const std::shared_ptr<Label>& label,
                                                             const std::string& amount) {
    // The layout's look first, so a reused row does not keep an earlier amount's style.
    label->setFont(QVFont::fontSize(16));
    label->setTextColor(QVColor::colorWithValue(0xFF333333));
    label->setTextAlignment(TextAlignment::Right);
    label->setText(amount);
    if (amount.empty() || amount.find("元") == std::string::npos) return;
    auto text = QVBaseUICommon::fillLabel(
        amount, QVFont::fontBiggerWithName("HelveticaNeue-Light", 16), Font::systemFont(15));
    if (!text) return;
    const Color colour =
        QVColor::colorWithValue(amount.rfind("+", 0) == 0 ? 0xFF976A01 : 0xFF333333);
    TextAttributes look;
    look.foregroundColor = colour;
    ParagraphStyle right;
    right.alignment = TextAlignment::Right;
    look.paragraphStyle = right;
    text->addAttributes(look, {0, text->length()});
    label->setAttributedText(*text);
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
    setSelectionStyle(TableViewCellSelectionStyle::None);
    const double width = QVDeviceInfo::screenWidth();
    setFrame(Rect{0, 0, width, cellHeight()});
    // Subviews are placed against this width and follow it through their masks.
    contentView()->setFrame(bounds());
    auto content = contentView();
    content->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    auto caption = chooseLabel(content, Rect{15, 0, 150, cellHeight()}, 13, 0xFF999999,
                               "totalBalanceCaptionLabel");
    caption->setText("可转出余额(元)");
    totalBalanceLabel = chooseLabel(content, Rect{165, 0, width - 180, cellHeight()}, 13,
                                    0xFF999999, "totalBalanceLabel");
    totalBalanceLabel->setTextAlignment(TextAlignment::Right);
    totalBalanceLabel->setAutoresizingMask(FlexibleWidth);
}
