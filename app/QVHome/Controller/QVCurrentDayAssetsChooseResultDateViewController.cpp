/*
 * Lets the user pick a start and an end day on two tabs that share one picker, and writes the
 * range into the filter record on confirmation. The picks live in startDate_ and endDate_ until
 * then, and isSelectedStartPart_ decides which of the two a picked day goes to. loadView builds
 * the views and wires the controls; setupSubviews, run from viewDidLoad, loads the record into
 * them, so the record has to be set before the view loads. Confirming and cancelling both leave
 * through handleHiddenEvent.
 */
#include "QVHome/Controller/QVCurrentDayAssetsChooseResultDateViewController.h"

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVHome/View/QVCurrentDayAssetsChooseCells.h"
#include "platform/ui/Button.h"

using namespace platform::ui;

namespace {

constexpr double kDateSheetBarHeight = 50;
// Matches kHiddenBottom (-248), so the sheet starts exactly below the edge; the two have to change
// together.
constexpr double kDateSheetHeight = 248;

}  // namespace

void QVCurrentDayAssetsChooseResultDateViewController::loadView() {
    QVCurrentAssetsSheetViewController::loadView();
    auto backdrop = loadSheetViews("dateSheetBackdrop", "dateSheet", kHiddenBottom);
    const double width = QVDeviceInfo::screenWidth();

    // Called only within loadView, so it can use this directly; the lambdas further down outlive
    // the call and hold the sheet weakly.
    auto makeBarButton = [this](const Rect& frame, const char* title, std::uint32_t colour,
                                const char* identifier) {
        auto button = Button::buttonWithType(ButtonType::Custom);
        button->setFrame(frame);
        button->setTitle(std::string(title), ControlStateNormal);
        button->setTitleColor(QVColor::colorWithValue(colour), ControlStateNormal);
        button->titleLabel()->setFont(QVFont::fontSize(15));
        button->setAccessibilityIdentifier(identifier);
        containedView->addSubview(button);
        return button;
    };
    cancelButton =
        makeBarButton(Rect{0, 0, 70, kDateSheetBarHeight}, "取消", 0xFF999999, "dateSheetCancel");
    completionButton = makeBarButton(Rect{width - 70, 0, 70, kDateSheetBarHeight}, "确定",
                                     0xFF976A01, "dateSheetConfirm");
    auto title = View::make<Label>(Rect{70, 0, width - 140, kDateSheetBarHeight});
    title->setText("选择时间");
    title->setFont(QVFont::fontSize(15));
    title->setTextColor(QVColor::colorWithValue(0xFF333333));
    title->setTextAlignment(TextAlignment::Center);
    containedView->addSubview(title);

    tabsView = View::make<QVCurrentDayAssetsDateTabsView>();
    tabsView->setFrame(
        Rect{0, kDateSheetBarHeight, width, QVCurrentDayAssetsDateTabsView::kHeight});
    containedView->addSubview(tabsView);
    // These members refer to the tab view's own parts. Nothing separate is built here, so a text
    // set on startDateLabel shows up in the tab.
    datePickerView = tabsView->datePickerView;
    startDateLabel = tabsView->startDateLabel;
    endDateLabel = tabsView->endDateLabel;
    startLineView = tabsView->startLineView;
    endLineView = tabsView->endLineView;

    auto constraints = sheetConstraints();
    constraints.push_back(
        containedView->heightAnchor().constraintEqualToConstant(kDateSheetHeight));
    LayoutConstraint::activateConstraints(constraints);

    std::weak_ptr<QVCurrentDayAssetsChooseResultDateViewController> weak =
        std::static_pointer_cast<QVCurrentDayAssetsChooseResultDateViewController>(
            shared_from_this());
    // The backdrop and the cancel button share one path, so a tap outside the sheet drops the
    // picks just as cancelling does.
    for (const auto& control : {backdrop, cancelButton}) {
        control->addTarget(
            [weak](Control& sender) {
                if (auto sheet = weak.lock()) sheet->cancelAction(sender.shared_from_this());
            },
            ControlEventTouchUpInside);
    }
    completionButton->addTarget(
        [weak](Control& sender) {
            if (auto sheet = weak.lock()) sheet->completionAction(sender.shared_from_this());
        },
        ControlEventTouchUpInside);
    // The argument is true for the start tab and false for the end tab.
    tabsView->tabBlock = [weak](bool startPart) {
        auto sheet = weak.lock();
        if (!sheet) return;
        if (startPart)
            sheet->startDateAction(nullptr);
        else
            sheet->endDateAction(nullptr);
    };
}

void QVCurrentDayAssetsChooseResultDateViewController::viewDidLoad() {
    QVCurrentAssetsSheetViewController::viewDidLoad();
    setupSubviews();
}

void QVCurrentDayAssetsChooseResultDateViewController::setupSubviews() {
    setIsHiddenNavigationBar(true);
    // Without a record from the opener the sheet works on an empty one of its own, which
    // completionAction then hands back.
    if (!chooseModel_) chooseModel_ = std::make_shared<QVCurrentDayAssetsChooseModel>();
    const auto& model = *chooseModel_;
    datePickerView->setPickerViewFrame(Rect{0, 20, QVDeviceInfo::screenWidth(), 113});
    std::weak_ptr<QVCurrentDayAssetsChooseResultDateViewController> weak =
        std::static_pointer_cast<QVCurrentDayAssetsChooseResultDateViewController>(
            shared_from_this());
    datePickerView->setSelectedBlock([weak](const std::string& date) {
        if (auto sheet = weak.lock()) sheet->handleSelectedEvent(date);
    });
    datePickerView->setMinDate(QVCurrentDayAssetsChooseModel::minimumDateForToday(model.todayDate));
    datePickerView->setMaxDate(model.todayDate);
    startDate_ = model.startDate;
    endDate_ = model.endDate;
    const QVDateValue defaultStart =
        QVCurrentDayAssetsChooseModel::defaultStartDateForToday(model.todayDate);
    datePickerView->setSelectedDate(defaultStart);
    if (model.isSelectedStartPart && startDate_) {
        tabsView->showDay(true, startDate_);
    } else if (!model.isSelectedStartPart) {
        tabsView->showDay(false, endDate_);
    }
    // The default is filled in only after the check above, so showDay there receives a start day
    // that came from the record. From here on startDate_ has a value.
    if (!startDate_) startDate_ = defaultStart;
    startDateLabel->setText(QVCurrentDayAssetsDateTabsView::dayText(startDate_));
    // Before a range has been confirmed, the end is today and its label is given a fixed text
    // instead of a day. completionAction sets this flag, so a sheet opened later shows the stored
    // end.
    if (model.isShowDatePickerView) {
        endDateLabel->setText(QVCurrentDayAssetsDateTabsView::dayText(endDate_));
    } else {
        endDate_ = model.todayDate;
        endDateLabel->setText(KQVEndDateDefaultDes);
    }
    isSelectedStartPart_ = model.isSelectedStartPart;
    // Done last, because it shows the day of the chosen tab and needs both dates in place.
    changeTopViewSelectedEvent(isSelectedStartPart_);
    view()->layoutIfNeeded();
}

void QVCurrentDayAssetsChooseResultDateViewController::startDateAction(QVSender sender) {
    (void)sender;
    changeTopViewSelectedEvent(true);
}

void QVCurrentDayAssetsChooseResultDateViewController::endDateAction(QVSender sender) {
    (void)sender;
    changeTopViewSelectedEvent(false);
}

// Switching tabs changes no date; it redirects later picks and shows the day already held for that
// tab.
void QVCurrentDayAssetsChooseResultDateViewController::changeTopViewSelectedEvent(
    bool isStartPart) {
    isSelectedStartPart_ = isStartPart;
    tabsView->selectTab(isStartPart);
    tabsView->showDay(isStartPart, isStartPart ? startDate_ : endDate_);
}

// Stores the picked day in the part whose tab is selected, using the value showPickedDay returns
// for the picker's text. The record itself is not touched.
void QVCurrentDayAssetsChooseResultDateViewController::handleSelectedEvent(
    const std::string& date) {
    (isSelectedStartPart_ ? startDate_ : endDate_) =
        tabsView->showPickedDay(isSelectedStartPart_, date);
}

void QVCurrentDayAssetsChooseResultDateViewController::completionAction(QVSender sender) {
    (void)sender;
    // The tabs do not limit each other, so the end may lie before the start. Start on the 20th and
    // end on the 5th becomes the 5th to the 20th.
    if (startDate_ && endDate_ && *startDate_ > *endDate_) std::swap(startDate_, endDate_);
    // This is the record the opener passed in, not a copy, so the opener sees the new values at
    // once.
    chooseModel_->startDate = startDate_;
    chooseModel_->endDate = endDate_;
    // Remembers the tab, so that a sheet opened again with this record starts on it.
    chooseModel_->isSelectedStartPart = isSelectedStartPart_;
    chooseModel_->isShowDatePickerView = true;
    // The block runs before the slide, so the opener updates while the sheet is still on screen.
    if (completionBlock_) completionBlock_(chooseModel_);
    handleHiddenEvent();
}

void QVCurrentDayAssetsChooseResultDateViewController::cancelAction(QVSender sender) {
    (void)sender;
    handleHiddenEvent();
}

// Confirm, cancel and backdrop can be tapped again during the slide; hiding_ lets only the first
// tap start it. The flag is not reset, so a sheet serves for one showing.
void QVCurrentDayAssetsChooseResultDateViewController::handleHiddenEvent() {
    if (hiding_) return;
    hiding_ = true;
    slideSheetAway(kHiddenBottom);
}
