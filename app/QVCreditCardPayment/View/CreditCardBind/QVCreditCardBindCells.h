#pragma once
// The rows of the add-card page:
//  - QVCreditCardBindOwnerCell: the holder's name and ID number, and a question button that
//    explains who may be the holder;
//  - QVCreditCardBindCardNoCell: the card number and the scan button (55 points wide with
//    its icon while the field is empty, 20 and off once digits are typed);
//  - QVCreditCardBindSpaceCell: a 10-point space;
//  - QVCreditCardBindBankCell: the issuing bank's logo and name ("请选择发卡银行" while none is
//    known); the row opens the bank chooser.
// Buttons act through the blocks the page sets; an unset block does nothing. Main thread only.

#include <functional>
#include <memory>

#include "QVBaseUI/QVTextField/QVTextField.h"
#include "QVCreditCardPayment/Model/ItemModel/CreditCardList/QVCreditCardBankInfoItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

class QVCreditCardBindOwnerCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVCreditCardBindOwnerCell";
    using platform::ui::TableViewCell::TableViewCell;
    static double cellHeight() { return 170; }
    void init() override;
    void handleQustionButtonEvent();
    void setQuestionEventBlock(std::function<void()> block) {
        questionEventBlock_ = std::move(block);
    }

    std::shared_ptr<QVTextField> textFieldCardOwner;
    std::shared_ptr<QVTextField> textFieldOwnerIDNumber;
    std::shared_ptr<platform::ui::Button> questionButton;

  private:
    std::function<void()> questionEventBlock_;
};

class QVCreditCardBindCardNoCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVCreditCardBindCardNoCell";
    static constexpr double kScanWidth = 55;
    static constexpr double kNarrowScanWidth = 20;
    using platform::ui::TableViewCell::TableViewCell;
    static double cellHeight() { return 50; }
    void init() override;
    void handleOCRButtonEvent();
    void setOcrEventBlock(std::function<void()> block) { ocrEventBlock_ = std::move(block); }
    double ocrButtonWidth() const { return ocrButtonWidth_; }
    void setOcrButtonWidth(double width);

    std::shared_ptr<platform::ui::ImageView> ocrImageView;
    std::shared_ptr<platform::ui::Button> ocrButton;
    std::shared_ptr<QVTextField> creditCardNoTextField;

  private:
    std::function<void()> ocrEventBlock_;
    double ocrButtonWidth_ = kScanWidth;
};

class QVCreditCardBindSpaceCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVCreditCardBindSpaceCell";
    using platform::ui::TableViewCell::TableViewCell;
    static double cellHeight() { return 10; }
    void init() override;
};

class QVCreditCardBindBankCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVCreditCardBindBankCell";
    static constexpr const char* kPlaceholderText = "请选择发卡银行";
    using platform::ui::TableViewCell::TableViewCell;
    static double cellHeight() { return 50; }
    void init() override;
    void setBankInfoItem(const std::shared_ptr<QVCreditCardBankInfoItem>& item);
    void handleBankEvent();
    void setBankEventBlock(std::function<void()> block) { bankEventBlock_ = std::move(block); }

    std::shared_ptr<platform::ui::ImageView> bankLogo;
    std::shared_ptr<platform::ui::Label> bankNameLabel;

  private:
    std::function<void()> bankEventBlock_;
};
