#pragma once
// The salary plan page's rows:
//  - QVSalaryPlanDetailImageCell: the header (months saved, total turned in, the use button,
//    the description line), 243 points high;
//  - QVSalaryPlanDetailContentCell: the year calendar with its fold arrow and year buttons,
//    then the next-month strip, the card and amount block and the restriction text;
//  - QVSalaryPlanDetailMainCollectionCell: one year's grid of months, six to a row;
//  - QVSalaryPlanDetailCalendarMonthCell: one month, coloured by its status.
// The page fills them and answers their blocks; months of status 0 and 3 cannot be opened.
//
// Main thread only. Blocks are set by the page and hold it weakly.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

struct QVSalaryPlanDetailImageItem;
struct QVSalaryPlanDetailCalendarItem;
struct QVSalaryPlanDetailCalendarMonthItem;
struct QVSalaryPlanDetailBankCardInfoItem;

class QVSalaryPlanDetailImageCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kIdentifier = "QVSalaryPlanDetailImageCell";
    static double cellHeight() { return 243; }
    QVSalaryPlanDetailImageCell();
    void init() override;

    std::shared_ptr<platform::ui::Label> persistMonthsLabel;
    std::shared_ptr<platform::ui::Label> turnInTotalMoneyLabel;
    std::shared_ptr<platform::ui::Button> withdrawButton;
    std::shared_ptr<platform::ui::Label> descriptionLabel;
    // Horizontal offset of the total (0 with the use button, else 30 scaled).
    double turnInTotalMoneyLblCenterXConstraint = 0;
    void setTurnInTotalMoneyLblCenterX(double offset);
    std::shared_ptr<QVSalaryPlanDetailImageItem> salaryPlanDetailImageItem;
    std::function<void(const std::shared_ptr<QVSalaryPlanDetailImageItem>&)>
        salaryPlanWithdrawEventBlock;
    void handleWithdrawEvent();
};

using QVSalaryPlanMonthBlock =
    std::function<void(const std::shared_ptr<QVSalaryPlanDetailCalendarMonthItem>&)>;

class QVSalaryPlanDetailCalendarMonthCell : public platform::ui::Button {
  public:
    using Button::Button;
    void init() override;
    void setCalendarMonthItem(const std::shared_ptr<QVSalaryPlanDetailCalendarMonthItem>& item,
                              long index);
    std::shared_ptr<QVSalaryPlanDetailCalendarMonthItem> calendarMonthItem() const {
        return calendarMonthItem_;
    }
    std::shared_ptr<platform::ui::ImageView> backgroundImageView;
    std::shared_ptr<platform::ui::Label> monthLabel;
    std::shared_ptr<platform::ui::Label> monthStatusLabel;
    std::shared_ptr<platform::ui::ImageView> monthStatusImageView;
    // The background picture chosen for the month.
    const std::string& backgroundImageName() const { return backgroundImageName_; }

  private:
    std::shared_ptr<QVSalaryPlanDetailCalendarMonthItem> calendarMonthItem_;
    std::string backgroundImageName_;
};

class QVSalaryPlanDetailMainCollectionCell : public platform::ui::View {
  public:
    using View::View;
    void init() override;
    void setSelectedCalendarItem(const std::shared_ptr<QVSalaryPlanDetailCalendarItem>& item);
    std::shared_ptr<QVSalaryPlanDetailCalendarItem> selectedCalendarItem() const {
        return selectedCalendarItem_;
    }
    const std::vector<std::shared_ptr<QVSalaryPlanDetailCalendarMonthCell>>& monthCells() const {
        return monthCells_;
    }
    long itemWidth = 56;
    long itemGap = 19;
    QVSalaryPlanMonthBlock salaryPlanDetailCalendarMonthEventBlock;
    // A tap on the month at index: reported unless the month cannot be opened.
    void collectionView_didSelectItemAtIndex(long index);

  private:
    std::shared_ptr<QVSalaryPlanDetailCalendarItem> selectedCalendarItem_;
    std::vector<std::shared_ptr<QVSalaryPlanDetailCalendarMonthCell>> monthCells_;
};

class QVSalaryPlanDetailContentCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kIdentifier = "QVSalaryPlanDetailContentCell";
    static double cellHeight();
    QVSalaryPlanDetailContentCell();
    void init() override;

    // ---- Calendar
    std::shared_ptr<platform::ui::View> topBgView;
    std::shared_ptr<platform::ui::Button> arrowButton;
    double topConstraintOfArrowImageView = 6;
    std::shared_ptr<QVSalaryPlanDetailMainCollectionCell> collectionView;
    std::shared_ptr<platform::ui::Button> lastYearButton;
    std::shared_ptr<platform::ui::Button> nextYearButton;
    std::shared_ptr<platform::ui::Label> yearLabel;
    // ---- Card and amount
    std::shared_ptr<platform::ui::Label> titleLabel;
    std::shared_ptr<platform::ui::Label> valueLabel;
    std::shared_ptr<platform::ui::ImageView> bankImageView;
    std::shared_ptr<platform::ui::Button> bankButton;
    std::shared_ptr<platform::ui::ImageView> shadowImageView;
    std::shared_ptr<platform::ui::Label> amoutTitleLabel;
    std::shared_ptr<platform::ui::Label> amountValueLabel;
    std::shared_ptr<platform::ui::Label> timeTitleLabel;
    std::shared_ptr<platform::ui::Label> timeValueLabel;
    // ---- Next-month strip and restriction text
    std::shared_ptr<platform::ui::Button> bgViewOfNextMonth;
    double heightConstraintOfNextMonth = 0;
    std::shared_ptr<platform::ui::Label> nextMonthStartLabel;
    std::shared_ptr<platform::ui::View> bgViewOfBottom;
    std::shared_ptr<platform::ui::Label> bottomTitleLabel;

    std::vector<std::shared_ptr<QVSalaryPlanDetailCalendarItem>> itemList;
    long selectedYearIndex() const { return selectedYearIndex_; }
    void setSelectedYearIndex(long index);
    std::shared_ptr<QVSalaryPlanDetailCalendarItem> selectedCalendarItem;
    std::shared_ptr<QVSalaryPlanDetailBankCardInfoItem> salaryPlanDetailBankCardInfoItem;

    QVSalaryPlanMonthBlock calendarMonthEventBlock;
    std::function<void(long)> calendarYearEventBlock;
    std::function<void()> salaryPlanDetailCalendarTapCellBlock;
    std::function<void(const std::shared_ptr<QVSalaryPlanDetailBankCardInfoItem>&)>
        salaryPlanBankEventBlock;
    std::function<void()> nextMothTipsBlock;

    void handleLastYearEvent();
    void handleNextYearEvent();
    void handleTapEvent();
    void handleBankButtonEvent();
    void handleNextMothTipsAction();
    // The year label and the two buttons for the shown year.
    void refreshYearControls();
    // The calendar folded (grid hidden) or unfolded.
    void setCalendarExpanded(bool expanded);
    // Places the blocks below the calendar for the strip's height.
    void layoutBlocks();

  private:
    void reloadYear();
    long selectedYearIndex_ = 0;
};
