#pragma once
// The card-and-bill summary row at the top of the repayment, reservation and card-management
// pages: the bank logo (through the image cache, placeholder "buy_bank_logo"), bank name,
// card category and number, and by the bill's kind the paid-off mark button and the bill's
// status text (paid off: the button when its title is not empty; unpaid: button and text;
// anything else, or no bill: neither).
//
// Every setter sets all the state it changes, so a reused cell shows only its new record.
// Main thread only.

#include <functional>
#include <memory>

#include "QVBaseUI/QVTargetAction.h"
#include "QVCreditCardPayment/Model/ItemModel/CreditCardRepayment/QVCreditCardRepaymentItems.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

class QVCreditCardRepaymentCardInfoCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kIdentifier = "QVCreditCardRepaymentCardInfoCell";
    using platform::ui::TableViewCell::TableViewCell;
    void init() override;
    void layoutSubviews() override;
    // 102 on the 320-point screens, 130 on 414 × 736, 121 otherwise.
    static double cellHeight();
    // A reused cell from the table, else a new one.
    static std::shared_ptr<QVCreditCardRepaymentCardInfoCell> cellFromTableView(
        platform::ui::TableView& tableView);

    std::shared_ptr<QVCreditCardRepaymentCardInfoItem> cardInfoItem() const { return item_; }
    void setCardInfoItem(std::shared_ptr<QVCreditCardRepaymentCardInfoItem> item);

    const std::function<void()>& markStatusButtonBlock() const { return markBlock_; }
    void setMarkStatusButtonBlock(std::function<void()> block) { markBlock_ = std::move(block); }
    void handleMarkStatusButtonEvent(QVSender sender);

    std::shared_ptr<platform::ui::ImageView> cardLogoImageView() const { return logo_; }
    std::shared_ptr<platform::ui::Label> bankNameLabel() const { return bankName_; }
    std::shared_ptr<platform::ui::Label> bankTypeLabel() const { return bankType_; }
    std::shared_ptr<platform::ui::Label> cardNumberLabel() const { return cardNumber_; }
    std::shared_ptr<platform::ui::Button> repayStatusButton() const { return statusButton_; }
    std::shared_ptr<platform::ui::Label> repayStatusLabel() const { return statusLabel_; }
    // The layout's spacings for the screen class (points).
    double bankNumberLabelBottomConstraint() const;
    double repayStatusLabelTopConstraint() const { return statusLabelTop_; }

  private:
    std::shared_ptr<QVCreditCardRepaymentCardInfoItem> item_;
    std::function<void()> markBlock_;
    std::shared_ptr<platform::ui::ImageView> logo_;
    std::shared_ptr<platform::ui::Label> bankName_;
    std::shared_ptr<platform::ui::Label> bankType_;
    std::shared_ptr<platform::ui::Label> cardNumber_;
    std::shared_ptr<platform::ui::Button> statusButton_;
    std::shared_ptr<platform::ui::Label> statusLabel_;
    double statusLabelTop_ = 0;
    double iconWidth_ = 24;
};
