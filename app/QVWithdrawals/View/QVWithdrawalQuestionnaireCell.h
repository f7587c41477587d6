#pragma once
// One answer row of the withdrawal questionnaire: the option's name and a tick. A tap on the
// tick toggles it and calls questionnaireItemBlock with the new state. Made from its
// interface file "QVWithdrawalQuestionnaireCell". Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

struct QVWithdrawalQuestionnaireItem;

class QVWithdrawalQuestionnaireCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVWithdrawalQuestionnaireCell";
    static constexpr const char* kDefaultImage = "withdrawal_questionnaire_default";
    static constexpr const char* kSelectedImage = "withdrawal_questionnaire_selected";
    static constexpr double kBaseHeight = 36;

    explicit QVWithdrawalQuestionnaireCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    void layoutSubviews() override;
    // 36 points times the screen width over 375.
    static double cellHeight();
    static void registerNib();

    void setQuestionnaireItem(const std::shared_ptr<QVWithdrawalQuestionnaireItem>& item);
    // Shows the tick for the state.
    void setSelectedIndex(bool selected);
    bool selectedIndex() const { return selectedIndex_; }
    void handleSelectButtonClickEvent(platform::ui::Control& sender);

    std::function<void(bool selected)> questionnaireItemBlock;

    std::shared_ptr<platform::ui::Label> titleLabel;
    std::shared_ptr<platform::ui::Button> selectButton;

  private:
    bool selectedIndex_ = false;
};
