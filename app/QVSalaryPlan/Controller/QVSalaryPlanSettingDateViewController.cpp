/*
 * Builds the page for choosing the monthly transfer day and records the choice as a row index and
 * a label. A pick on the wheel or in the pop-up panel ends in handleGetIsOrNoForPurchasingEvent,
 * which stores the row, tests the next transfer against the restriction window and lets
 * setIsRestriction show or hide the warning. A day that is already known comes in through
 * setInputDateString, which does not run that test, so handleFixForPurchasingEvent has to be
 * called before the day is used. Joining itself is handed to the block in addPlanEventBlock_.
 */
#include "QVSalaryPlan/Controller/QVSalaryPlanSettingDateViewController.h"

#include <algorithm>

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVCommonUI/QVCommonButton/QVCommonButton.h"
#include "QVSalaryPlan/Model/NewProtocolModel/QVSalaryPlanSettingRequests.h"
#include "QVSalaryPlan/Model/QVSalaryPlanRules.h"
#include "QVSalaryPlan/View/QVSalaryPlanSettingView/QVSalaryPlanDatePickerViewController.h"

using namespace platform::ui;

void QVSalaryPlanSettingDateViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    isFirst_ = true;
    pickerViewDataSourceArray_ = QVSalaryPlanRules::dayTexts();
    auto root = view();
    root->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    const double width = root->bounds().size.width;

    auto panel = View::make<View>(Rect{10, 20, width - 20, 160});
    panel->setAutoresizingMask(FlexibleWidth);
    panel->setBackgroundColor(QVColor::colorWithValue(0xFFFFFFFF));
    panel->layer().setCornerRadius(5);
    panel->setClipsToBounds(true);
    root->addSubview(panel);
    auto caption = View::make<Label>(Rect{15, 8, width - 50, 20});
    caption->setText("每月转入日期");
    caption->setFont(QVFont::fontSize(14));
    caption->setTextColor(QVColor::colorWithValue(0xFF333333));
    panel->addSubview(caption);
    chooseDayButton_ = View::make<Button>(Rect{width - 150, 4, 120, 26});
    chooseDayButton_->setTitle("每月1日", ControlStateNormal);
    chooseDayButton_->setTitleColor(QVColor::colorWithValue(0xFF976A01), ControlStateNormal);
    chooseDayButton_->setAccessibilityIdentifier("salaryDayChooseButton");
    panel->addSubview(chooseDayButton_);
    datePickerView_ = View::make<PickerView>(Rect{0, 30, width - 20, 120});
    datePickerView_->setAccessibilityIdentifier("salaryDayPicker");
    // shared_from_this needs a page that a shared_ptr already owns, so the page has to be built
    // through make. The wheel gets weak pointers, because the page owns the wheel and a strong one
    // would keep both alive.
    auto self = std::static_pointer_cast<QVSalaryPlanSettingDateViewController>(shared_from_this());
    datePickerView_->setDataSource(
        std::weak_ptr<PickerViewDataSource>(std::static_pointer_cast<PickerViewDataSource>(self)));
    datePickerView_->setDelegate(
        std::weak_ptr<PickerViewDelegate>(std::static_pointer_cast<PickerViewDelegate>(self)));
    panel->addSubview(datePickerView_);

    promptBgView_ = View::make<View>(Rect{10, 190, width - 20, 40});
    promptBgView_->setHidden(true);
    promptLabel_ = View::make<Label>(Rect{20, 0, width - 40, 40});
    promptLabel_->setNumberOfLines(0);
    promptLabel_->setFont(QVFont::fontSize(11));
    promptLabel_->setTextColor(QVColor::colorWithValue(0xFFC9353B));
    promptLabel_->setAccessibilityIdentifier("salaryDayPrompt");
    promptBgView_->addSubview(promptLabel_);
    root->addSubview(promptBgView_);

    // The buttons belong to the page and keep these closures, so a strong capture would form a
    // cycle. tap turns a member function into a handler that does nothing once the page is gone.
    std::weak_ptr<QVSalaryPlanSettingDateViewController> weak = self;
    auto tap = [weak](void (QVSalaryPlanSettingDateViewController::*action)()) {
        return [weak, action](Control&) {
            if (auto page = weak.lock()) ((*page).*action)();
        };
    };
    chooseDayButton_->addTarget(tap(&QVSalaryPlanSettingDateViewController::handleChooseDayEvent),
                                ControlEventTouchUpInside);
    checkBoxButton_ = View::make<Button>(Rect{15, 240, 24, 24});
    checkBoxButton_->setTitle("□", ControlStateNormal);
    checkBoxButton_->setTitle("☑", ControlStateSelected);
    checkBoxButton_->setSelected(true);
    checkBoxButton_->setTitleColor(QVColor::colorWithValue(0xFF976A01), ControlStateNormal);
    checkBoxButton_->setAccessibilityIdentifier("salaryDayCheckBox");
    checkBoxButton_->addTarget(tap(&QVSalaryPlanSettingDateViewController::handleClickCheckEvent),
                               ControlEventTouchUpInside);
    root->addSubview(checkBoxButton_);
    protocolButton_ = View::make<Button>(Rect{45, 240, width - 60, 24});
    protocolButton_->setTitleColor(QVColor::colorWithValue(0xFF976A01), ControlStateNormal);
    protocolButton_->setTitle(addPlanItem_ ? addPlanItem_->salaryPlanServiceName : "",
                              ControlStateNormal);
    protocolButton_->addTarget(
        tap(&QVSalaryPlanSettingDateViewController::handlePreviewAgreementEvent),
        ControlEventTouchUpInside);
    root->addSubview(protocolButton_);
    joinButton_ = View::make<QVCommonButton>(Rect{15, 280, width - 30, 45});
    joinButton_->setAutoresizingMask(FlexibleWidth);
    joinButton_->setCommonButtonStyle(0);
    joinButton_->setTitle("加入工资计划", ControlStateNormal);
    joinButton_->setAccessibilityIdentifier("salaryJoinButton");
    joinButton_->addTarget(tap(&QVSalaryPlanSettingDateViewController::handleAddPlanEvent),
                           ControlEventTouchUpInside);
    root->addSubview(joinButton_);
    // The labels and the data source are both in place by now, so the wheel can ask for its rows.
    datePickerView_->reloadAllComponents();
    // A day given before the view existed.
    if (!inputDateString_.empty()) {
        // setInputDateString returns early when the day equals the stored one. With "15" stored
        // before loading, a plain call would compare "15" with "15" and leave the new wheel and
        // button untouched. The copy keeps the value while the member is cleared.
        const std::string given = inputDateString_;
        inputDateString_.clear();
        setInputDateString(given);
    }
}

// The wheel is put on row 0 at the first appearance without a given day. A given day skips this
// block and leaves isFirst_ true, which does no harm because handleFixForPurchasingEvent also asks
// for an empty inputDateString_. dateString_ is not set here.
void QVSalaryPlanSettingDateViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    if (isFirst_ && inputDateString_.empty()) {
        datePickerView_->selectRow(0, 0, false);
        selectedIndex_ = 0;
        isFirst_ = false;
    }
}

void QVSalaryPlanSettingDateViewController::setAddPlanItem(
    const std::shared_ptr<QVSalaryPlanSettingAddPlanItem>& item) {
    if (!item) return;
    addPlanItem_ = item;
    // The service name can arrive before or after loading: viewDidLoad reads the stored item, and
    // this line updates a button that already exists.
    if (protocolButton_) protocolButton_->setTitle(item->salaryPlanServiceName, ControlStateNormal);
}

// Works before and after the view is loaded: the row and label are stored either way, and the
// widgets are touched if they exist. An empty day given first equals the initial value and is
// ignored.
void QVSalaryPlanSettingDateViewController::setInputDateString(const std::string& day) {
    if (day == inputDateString_) return;
    inputDateString_ = day;
    if (pickerViewDataSourceArray_.empty())
        pickerViewDataSourceArray_ = QVSalaryPlanRules::dayTexts();
    // The row indexes the label list directly below, so rowForDay has to answer with a row inside
    // dayTexts.
    const long row = QVSalaryPlanRules::rowForDay(day);
    if (datePickerView_) datePickerView_->selectRow(row, 0, false);
    selectedIndex_ = static_cast<std::uint64_t>(row);
    dateString_ = pickerViewDataSourceArray_[static_cast<std::size_t>(row)];
    if (chooseDayButton_) chooseDayButton_->setTitle(dateString_, ControlStateNormal);
}

// Handles the current row again even if the user has picked nothing. This is what fills
// dateString_ for an untouched wheel, so it has to run before the label is read for a request.
void QVSalaryPlanSettingDateViewController::handleFixForPurchasingEvent() {
    if (isFirst_ && inputDateString_.empty()) {
        handleGetIsOrNoForPurchasingEvent(0);
        return;
    }
    handleGetIsOrNoForPurchasingEvent(static_cast<long>(selectedIndex_));
}

// The common end of each pick. A row outside the list is dropped before any state changes;
// otherwise index, label and button title change together. The labels are filled on demand because
// the call may come before viewDidLoad.
void QVSalaryPlanSettingDateViewController::handleGetIsOrNoForPurchasingEvent(long row) {
    if (pickerViewDataSourceArray_.empty())
        pickerViewDataSourceArray_ = QVSalaryPlanRules::dayTexts();
    if (row < 0 || row >= static_cast<long>(pickerViewDataSourceArray_.size())) return;
    selectedIndex_ = static_cast<std::uint64_t>(row);
    dateString_ = pickerViewDataSourceArray_[static_cast<std::size_t>(row)];
    if (chooseDayButton_) chooseDayButton_->setTitle(dateString_, ControlStateNormal);
    // Without a restriction record there is no window to test, so the pick is kept and the warning
    // stays as it was.
    if (!restrictionItem_) return;
    // Rows count from 0 and days from 1: row 14 asks for the next transfer on day 15, reckoned
    // from dealTime_.
    const double transfer = QVSalaryPlanRules::nextTransferMilliseconds(row + 1, dealTime_);
    setIsRestriction(QVSalaryPlanRules::isInRestriction(transfer, restrictionItem_->startDate,
                                                        restrictionItem_->endDate));
}

// The flag is stored even when there is no view yet to show it. A restriction with an empty
// description sets isRestriction_ but keeps the prompt hidden, so the flag and the visible warning
// can differ.
void QVSalaryPlanSettingDateViewController::setIsRestriction(bool restriction) {
    isRestriction_ = restriction;
    if (!promptBgView_) return;
    if (restriction && restrictionItem_ && !restrictionItem_->restrictionDescription.empty()) {
        promptLabel_->setText(restrictionItem_->restrictionDescription);
        promptBgView_->setHidden(false);
    } else {
        promptBgView_->setHidden(true);
    }
    view()->setNeedsLayout();
}

void QVSalaryPlanSettingDateViewController::handleAddPlanEvent() {
    if (addPlanEventBlock_) addPlanEventBlock_();
}

// The tick and the Join button move together: clearing the agreement disables joining, and ticking
// it again enables it.
void QVSalaryPlanSettingDateViewController::handleClickCheckEvent() {
    checkBoxButton_->setSelected(!checkBoxButton_->isSelected());
    joinButton_->setEnabled(checkBoxButton_->isSelected());
}

void QVSalaryPlanSettingDateViewController::handlePreviewAgreementEvent() {
    if (salaryPlanSettingType_ == 1)
        QVBuriedPointTool::salary01ModuleBuriedPointEvent("salary01013");
    else if (salaryPlanSettingType_ == 2)
        QVBuriedPointTool::salary02ModuleBuriedPointEvent("salary02010");
    if (addPlanItem_)
        QVBaseUICommon::showWebViewControllerWithUrl(addPlanItem_->salaryPlanServiceUrl);
}

long QVSalaryPlanSettingDateViewController::numberOfComponentsInPickerView(PickerView&) {
    return 1;
}

long QVSalaryPlanSettingDateViewController::pickerView_numberOfRowsInComponent(PickerView&, long) {
    return static_cast<long>(pickerViewDataSourceArray_.size());
}

double QVSalaryPlanSettingDateViewController::pickerView_rowHeightForComponent(PickerView&, long) {
    return 40;
}

std::optional<std::string>
QVSalaryPlanSettingDateViewController::pickerView_titleForRow_forComponent(PickerView&, long row,
                                                                           long) {
    if (row < 0 || row >= static_cast<long>(pickerViewDataSourceArray_.size())) return std::nullopt;
    return pickerViewDataSourceArray_[static_cast<std::size_t>(row)];
}

void QVSalaryPlanSettingDateViewController::pickerView_didSelectRow_inComponent(PickerView&,
                                                                                long row, long) {
    handleGetIsOrNoForPurchasingEvent(row);
}

// The panel is shown in the parent controller, so without a parent nothing opens. It starts on the
// current label, or on the first one while dateString_ is still empty.
void QVSalaryPlanSettingDateViewController::handleChooseDayEvent() {
    auto host = parentViewController();
    if (!host) return;
    auto panel = ViewController::make<QVSalaryPlanDatePickerViewController>();
    panel->setPeriodsType(0);
    panel->setSelectedDay(dateString_.empty() ? pickerViewDataSourceArray_.front() : dateString_);
    std::weak_ptr<QVSalaryPlanSettingDateViewController> weak =
        std::static_pointer_cast<QVSalaryPlanSettingDateViewController>(shared_from_this());
    panel->setPickerSelectedBlock([weak](const std::string& label) {
        auto page = weak.lock();
        if (!page) return;
        const auto& texts = page->pickerViewDataSourceArray_;
        // The panel answers with a label, which is looked up to find the wheel's row. A label that
        // is not in the list changes nothing.
        const auto found = std::find(texts.begin(), texts.end(), label);
        if (found == texts.end()) return;
        const long row = static_cast<long>(found - texts.begin());
        page->datePickerView_->selectRow(row, 0, false);
        // Marks the choice as made, so that a later handleFixForPurchasingEvent uses
        // selectedIndex_ and does not fall back to row 0.
        page->isFirst_ = false;
        page->handleGetIsOrNoForPurchasingEvent(row);
    });
    panel->showInViewController(host);
}
