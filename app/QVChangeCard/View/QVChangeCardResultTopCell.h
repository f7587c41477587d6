#pragma once
// QVChangeCardResultTopCell
// The one row of the replacement result: the new card's bank icon, "<bank> (<last four>)"
// and the button back to the bank-card list. Main thread only.

#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

class QVChangeCardResultTopCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVChangeCardResultTopCellIdentifier";
    explicit QVChangeCardResultTopCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    void layoutSubviews() override;
    static void registerNib();
    static double cellHeight() { return 323; }

    // "<bank> (<last four>)" when the bank is named and the number has more than four
    // characters; otherwise "".
    static std::string cardText(const std::string& bankName, const std::string& cardNumber);

    std::shared_ptr<platform::ui::ImageView> bankcardIconImageView;
    std::shared_ptr<platform::ui::Label> bankcardLabel;
    std::shared_ptr<platform::ui::Button> backButton;
};
