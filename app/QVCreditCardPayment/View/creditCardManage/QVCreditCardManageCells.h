#pragma once
// The rows of a card's management page, the first two also used by the add-card page:
//  - QVCreditCardManageRemindSwitchCell: "还款提醒" and its switch;
//  - QVCreditCardManageRemindDateCell: "提醒日期" and the chosen day ("每月%ld日"), the row
//    opens the day picker;
//  - QVCreditCardManageDeleteCell: the delete button.
// Each acts through the block its page sets; an unset block does nothing. Main thread only.

#include <functional>
#include <memory>

#include "QVCommonUI/QVCommonButton/QVCommonButton.h"
#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableViewCell.h"

class QVCreditCardManageRemindSwitchCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVCreditCardManageRemindSwitchCell";
    using platform::ui::TableViewCell::TableViewCell;
    static double cellHeight() { return 50; }
    void init() override;
    void switchAction();
    void setSwitchBlock(std::function<void(bool)> block) { switchBlock_ = std::move(block); }

    std::shared_ptr<platform::ui::Switch> remindSwitch;
    std::shared_ptr<platform::ui::Label> leftLabel;

  private:
    std::function<void(bool)> switchBlock_;
};

class QVCreditCardManageRemindDateCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVCreditCardManageRemindDateCell";
    using platform::ui::TableViewCell::TableViewCell;
    static double cellHeight() { return 50; }
    void init() override;
    void selectedAction();
    void setRemindDateBlock(std::function<void()> block) { remindDateBlock_ = std::move(block); }

    std::shared_ptr<platform::ui::Label> remindDatelabel;
    std::shared_ptr<platform::ui::Label> leftLabel;

  private:
    std::function<void()> remindDateBlock_;
};

class QVCreditCardManageDeleteCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVCreditCardManageDeleteCell";
    using platform::ui::TableViewCell::TableViewCell;
    static double cellHeight() { return 100; }
    void init() override;
    void deleteAction();
    void setDeleteBlock(std::function<void()> block) { deleteBlock_ = std::move(block); }

    std::shared_ptr<QVCommonButton> deleteButton;

  private:
    std::function<void()> deleteBlock_;
};

// "每月%ld日" filled with the day.
std::string QVCreditCardRemindDayText(long day);
