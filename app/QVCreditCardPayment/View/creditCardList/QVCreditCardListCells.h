#pragma once
// The rows of the credit-card list:
//  - QVCreditCardListCell: one card (logo, bank, category, number, the repayment texts, a
//    repay button and either the check-bill button or the two bill texts);
//  - QVCreditCardListAddCardCell: the add-a-card button;
//  - QVCreditCardListApplyCell: the apply-for-a-card button with its arrow (nothing shows
//    while the main frame shows its review banner; the row keeps its height).
// Buttons act through the blocks the list sets; an unset block does nothing. Rows themselves
// do nothing when tapped. Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "QVCreditCardPayment/Model/ItemModel/CreditCardList/QVCreditCardBankInfoItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

class QVCreditCardListCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVCreditCardListCell";
    static constexpr const char* kPlaceholderImage = "buy_bank_logo";
    using CheckBillBlock = std::function<void(const std::shared_ptr<QVCreditCardBankInfoItem>&)>;
    using platform::ui::TableViewCell::TableViewCell;

    static double cellHeight();
    void init() override;
    void setBankInfoItem(const std::shared_ptr<QVCreditCardBankInfoItem>& item);
    const std::shared_ptr<QVCreditCardBankInfoItem>& bankInfoItem() const { return bankInfoItem_; }
    void cardListClickEvent();
    void checkBillAction();

    const std::function<void()>& listClickBlock() const { return listClickBlock_; }
    void setListClickBlock(std::function<void()> block) { listClickBlock_ = std::move(block); }
    const CheckBillBlock& checkBillBlock() const { return checkBillBlock_; }
    void setCheckBillBlock(CheckBillBlock block) { checkBillBlock_ = std::move(block); }

    std::shared_ptr<platform::ui::ImageView> creditCardIconImageView;
    std::shared_ptr<platform::ui::Label> creditCardNameLabel;
    std::shared_ptr<platform::ui::Label> creditCardCategoryLabel;
    std::shared_ptr<platform::ui::Label> creditCardNumLabel;
    std::shared_ptr<platform::ui::Label> repayInfoDescLabel;
    std::shared_ptr<platform::ui::Label> repayDateRemindLabel;
    std::shared_ptr<platform::ui::Button> listClickButton;
    std::shared_ptr<platform::ui::Label> billDescLabel;
    std::shared_ptr<platform::ui::Button> checkBillButton;
    std::shared_ptr<platform::ui::Label> billOverdueDesc;

  private:
    void layoutForScreen();
    void fitCategoryLabel();

    std::shared_ptr<QVCreditCardBankInfoItem> bankInfoItem_;
    std::function<void()> listClickBlock_;
    CheckBillBlock checkBillBlock_;
};

class QVCreditCardListAddCardCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVCreditCardListAddCardCell";
    static constexpr const char* kTitle = "+ 添加信用卡";
    using platform::ui::TableViewCell::TableViewCell;

    static double cellHeight();
    void init() override;
    void addCardAction();
    const std::function<void()>& addCardBlock() const { return addCardBlock_; }
    void setAddCardBlock(std::function<void()> block) { addCardBlock_ = std::move(block); }

    std::shared_ptr<platform::ui::Button> actionButton;

  private:
    std::function<void()> addCardBlock_;
};

class QVCreditCardListApplyCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVCreditCardListApplyCell";
    static constexpr const char* kArrowImage = "icon_home_rightarrow_lightyellow";
    static constexpr const char* kArrowHighlightImage = "icon_rightArrow_highlight";
    using platform::ui::TableViewCell::TableViewCell;

    static double cellHeight() { return 50; }
    void init() override;
    void handleApplyEvent();
    void handleApplyButtonTouchDown();
    void handleApplyButtonTouchDragOutside();
    const std::function<void()>& applyBlock() const { return applyBlock_; }
    void setApplyBlock(std::function<void()> block) { applyBlock_ = std::move(block); }

    std::shared_ptr<platform::ui::ImageView> rightArrowImageView;
    std::shared_ptr<platform::ui::Button> applyButton;

  private:
    std::function<void()> applyBlock_;
};
