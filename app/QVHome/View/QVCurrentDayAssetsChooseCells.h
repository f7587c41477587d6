#pragma once
// The rows of the current-assets filter and its result page: the category grid, the date
// block's title row, the date block (start and end tabs over the day picker, and the
// confirm button), one filtered record and the total-balance row. Each is made from its
// interface file (registered under its class name, which is also its reuse identifier).
//
// QVCurrentDayAssetsDateTabsView is the part the date block shares with the result page's
// date sheet: the two tabs with their labels and lines, and the picker.
//
// Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "QVBaseLib/QVCommon/QVDate.h"
#include "QVBaseUI/QVTagView/QVTagView.h"
#include "QVBaseUI/QVTargetAction.h"
#include "QVCommonUI/QVCommonButton/QVCommonButton.h"
#include "QVHome/Model/QVCurrentDayAssetsChooseRequests.h"
#include "QVHome/View/QVCurrentAssetsDatePickerView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/TableViewCell.h"

// The end tab's text while no end day is held.
inline constexpr const char KQVEndDateDefaultDes[] = "结束时间";

// Active tab gold, inactive line and placeholder light grey, inactive text dark grey.
inline constexpr std::uint32_t KQVCurrentDayAssetsDateActiveColor = 0xFFC8A556;
inline constexpr std::uint32_t KQVCurrentDayAssetsDateInactiveLineColor = 0xFFCCCCCC;
inline constexpr std::uint32_t KQVCurrentDayAssetsDateInactiveTextColor = 0xFF333333;
inline constexpr std::uint32_t KQVCurrentDayAssetsDatePlaceholderColor = 0xFFCCCCCC;

class QVCurrentDayAssetsDateTabsView : public platform::ui::View {
  public:
    static constexpr double kHeight = 173;
    void init() override;
    // Marks the start (true) or the end tab active in gold and the other inactive; an end
    // tab that still shows KQVEndDateDefaultDes keeps the placeholder colour.
    void selectTab(bool startPart);
    // Turns the picker to `day` and shows it on the start (true) or the end tab.
    void showDay(bool startPart, std::optional<QVDateValue> day);
    // Shows a picked "yyyy/MM/dd" on the start (true) or the end tab; returns its day.
    std::optional<QVDateValue> showPickedDay(bool startPart, const std::string& date);
    // A day as the tabs show it ("yyyy/MM/dd"); "" for none.
    static std::string dayText(std::optional<QVDateValue> date);

    // Tab taps: true for the start tab.
    std::function<void(bool startPart)> tabBlock;

    std::shared_ptr<platform::ui::Button> startDateButton;
    std::shared_ptr<platform::ui::Button> endDateButton;
    std::shared_ptr<platform::ui::Label> startDateLabel;
    std::shared_ptr<platform::ui::Label> endDateLabel;
    std::shared_ptr<platform::ui::View> startLineView;
    std::shared_ptr<platform::ui::View> endLineView;
    std::shared_ptr<QVCurrentAssetsDatePickerView> datePickerView;
};

class QVCurrentDayAssetsChooseTagCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVCurrentDayAssetsChooseTagCell";
    explicit QVCurrentDayAssetsChooseTagCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    static void registerNib();
    static double cellHeight() { return 40; }

    // Stores the tags and hands them to the grid.
    void setTagList(const QVCurrentDayAssetsChooseTagList& list);
    const QVCurrentDayAssetsChooseTagList& tagList() const { return tagList_; }

    std::shared_ptr<platform::ui::Label> titleLabel;
    std::shared_ptr<QVTagView> tagListView;

  private:
    QVCurrentDayAssetsChooseTagList tagList_;
};

class QVCurrentDayAssetsChooseDateTitleCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVCurrentDayAssetsChooseDateTitleCell";
    explicit QVCurrentDayAssetsChooseDateTitleCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    static void registerNib();
    static double cellHeight() { return 60; }

    // Runs chooseDateTitleBlock when set.
    void handleCellTapEvent(platform::ui::Control& sender);
    std::function<void()> chooseDateTitleBlock;

    std::shared_ptr<platform::ui::Label> titleLabel;
    std::shared_ptr<platform::ui::ImageView> arrowImageView;
    std::shared_ptr<platform::ui::Button> tapButton;
};

class QVCurrentDayAssetsChooseDateCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVCurrentDayAssetsChooseDateCell";
    explicit QVCurrentDayAssetsChooseDateCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    // Start tab active, confirm button style 0, the picker placed and wired.
    void awakeFromNib();
    static void registerNib();
    static double cellHeight() { return 305; }

    // Limits (from the first today only) and defaults, then the tabs.
    void setTodayDate(QVDateValue todayDate);
    // Opens or closes the picker area.
    void setIsShowDatePickerView(bool show);
    // A missing date keeps the one held.
    void setStartDate(std::optional<QVDateValue> date);
    void setEndDate(std::optional<QVDateValue> date);
    void confirmButtonActionEvent(QVSender sender);
    void startDateAction(QVSender sender);
    void endDateAction(QVSender sender);
    void changeTopViewSelectedEvent(bool isStartPart);
    // A picked "yyyy/MM/dd" goes to the active tab.
    void handleSelectedEvent(const std::string& date);

    std::function<void()> confirmBlock;

    QVDateValue todayDate() const { return todayDate_; }
    const std::optional<QVDateValue>& startDate() const { return startDate_; }
    const std::optional<QVDateValue>& endDate() const { return endDate_; }
    bool isSelectedStartPart() const { return isSelectedStartPart_; }
    bool isShowDatePickerView() const { return isShowDatePickerView_; }

    std::shared_ptr<QVCurrentDayAssetsDateTabsView> tabsView;
    std::shared_ptr<QVCurrentAssetsDatePickerView> datePickerView;
    std::shared_ptr<platform::ui::Label> startDateLabel;
    std::shared_ptr<platform::ui::Label> endDateLabel;
    std::shared_ptr<platform::ui::View> startLineView;
    std::shared_ptr<platform::ui::View> endLineView;
    std::shared_ptr<QVCommonButton> confirmButton;
    platform::ui::LayoutConstraintPtr confirmViewTopConstraint;

  private:
    QVDateValue todayDate_ = 0;
    std::optional<QVDateValue> startDate_, endDate_;
    bool isSelectedStartPart_ = true;
    bool isShowDatePickerView_ = false;
};

class QVCurrentDayAssetsChooseResultListCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVCurrentDayAssetsChooseResultListCell";
    explicit QVCurrentDayAssetsChooseResultListCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    static void registerNib();
    static double cellHeight() { return 60; }

    void setListItem(const std::shared_ptr<QVCurrentDayAssetsChooseResultListItem>& item);
    // A signed amount: with "元", thin digits at 16 and the unit at 15, right-aligned, gold
    // when it begins with "+", else dark grey; without "元", the plain text in the label's
    // own look. Also the entry rows of the current-assets list.
    static void fillAmountLabel(const std::shared_ptr<platform::ui::Label>& label,
                                const std::string& amount);

    std::shared_ptr<platform::ui::Label> titleLabel;
    std::shared_ptr<platform::ui::Label> dateLabel;
    std::shared_ptr<platform::ui::Label> amountLabel;
    std::shared_ptr<platform::ui::Label> balanceLabel;
};

class QVCurrentDayAssetsChooseResultTotalBalanceCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier =
        "QVCurrentDayAssetsChooseResultTotalBalanceCell";
    explicit QVCurrentDayAssetsChooseResultTotalBalanceCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    static void registerNib();
    static double cellHeight() { return 35; }

    std::shared_ptr<platform::ui::Label> totalBalanceLabel;
};
