#pragma once
// The rows of the debit-card binding form, reused by the card-change form and (tips and
// button rows) the credit-card add page. The cells carry no binding logic: they show a bank
// or a reward and run their callbacks; the host does everything else.
//
//   QVBindCardTopCell                holder's name and ID number        170
//   QVBindCardNumberCell             card number and scan button         50
//   QVBindCardCommunicationsBankCell bank, account area, phone, SMS code 200
//   QVBindCardOtherBankCell          bank, phone, SMS code              150
//   QVBindCardTipsCell               warning line and no-code button     30
//   QVBindCardNewUserRewardCell      new-user reward banner              42 (0 when hidden)
//   QVBindCardButtonCell             submit button                       98
//
// Guarantees:
//  - Main thread only. Each cell is reused under its class name (the button cell under
//    "QVBindCardButtonCellIdentifier") and made with cellWithTableView.
//  - A callback runs only when set; the cell keeps no reference to the records it shows.

#include <functional>
#include <memory>
#include <string>

#include "QVBaseUI/QVTextField/QVTextField.h"
#include "QVBindCards/Model/QVBankInfo.h"
#include "QVBindCards/Model/QVBindCardRequests.h"
#include "QVCommonUI/QVCommonButton/QVCommonButton.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

using QVBindCardCellBlock = std::function<void()>;

class QVBindCardTopCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kIdentifier = "QVBindCardTopCell";
    using platform::ui::TableViewCell::TableViewCell;
    void init() override;
    void layoutSubviews() override;
    static double cellHeight() { return 170; }
    static std::shared_ptr<QVBindCardTopCell> cellWithTableView(platform::ui::TableView& tableView);

    const QVBindCardCellBlock& bindCardCardHolderDescCellButtonBlock() const {
        return bindCardCardHolderDescCellButtonBlock_;
    }
    void setBindCardCardHolderDescCellButtonBlock(QVBindCardCellBlock block) {
        bindCardCardHolderDescCellButtonBlock_ = std::move(block);
    }
    const QVBindCardCellBlock& bindCardCheckSupportCardListButtonBlock() const {
        return bindCardCheckSupportCardListButtonBlock_;
    }
    void setBindCardCheckSupportCardListButtonBlock(QVBindCardCellBlock block) {
        bindCardCheckSupportCardListButtonBlock_ = std::move(block);
    }

    std::shared_ptr<QVTextField> textFieldCardOwner;
    std::shared_ptr<QVTextField> textFieldOwnerIDNumber;
    std::shared_ptr<platform::ui::Button> cardHolderDescButton;
    std::shared_ptr<platform::ui::Button> supportCardListButton;

  private:
    QVBindCardCellBlock bindCardCardHolderDescCellButtonBlock_;
    QVBindCardCellBlock bindCardCheckSupportCardListButtonBlock_;
};

class QVBindCardNumberCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kIdentifier = "QVBindCardNumberCell";
    using platform::ui::TableViewCell::TableViewCell;
    void init() override;
    void layoutSubviews() override;
    static double cellHeight() { return 50; }
    static std::shared_ptr<QVBindCardNumberCell> cellWithTableView(
        platform::ui::TableView& tableView);

    const QVBindCardCellBlock& bindCardNumberCellOcrEventBlock() const {
        return bindCardNumberCellOcrEventBlock_;
    }
    void setBindCardNumberCellOcrEventBlock(QVBindCardCellBlock block) {
        bindCardNumberCellOcrEventBlock_ = std::move(block);
    }
    // The gap between the field's trailing edge and the cell's: 47 beside the scan icon,
    // 12 when the field widens over it.
    double trailingConstantOfTextField() const { return trailingConstantOfTextField_; }
    void setTrailingConstantOfTextField(double constant);

    std::shared_ptr<QVTextField> cardNumberTextField;
    std::shared_ptr<platform::ui::ImageView> ocrImageView;
    std::shared_ptr<platform::ui::Button> eventButton;

  private:
    QVBindCardCellBlock bindCardNumberCellOcrEventBlock_;
    double trailingConstantOfTextField_ = 47;
};

// What both bank rows share: the bank line, the phone and SMS-code fields and the get-code
// button.
class QVBindCardBankCellBase : public platform::ui::TableViewCell {
  public:
    using platform::ui::TableViewCell::TableViewCell;
    void init() override;
    void layoutSubviews() override;
    // Shows the bank (name, limit text, logo) or, for none, the placeholder.
    void setBankInfo(const std::shared_ptr<QVBankInfo>& bankInfo);

    std::shared_ptr<platform::ui::Label> bankPlaceHolderLabel;
    std::shared_ptr<platform::ui::View> bankInfoView;
    std::shared_ptr<platform::ui::ImageView> bankLogo;
    std::shared_ptr<platform::ui::Label> bankNameLabel;
    std::shared_ptr<platform::ui::Label> bankDescriptionLabel;
    std::shared_ptr<platform::ui::ImageView> bankArrowImageView;
    std::shared_ptr<platform::ui::Button> bankButton;
    std::shared_ptr<QVTextField> phoneNumberTextField;
    std::shared_ptr<QVTextField> verifyCodeTextField;
    std::shared_ptr<platform::ui::Button> verifyCodeButton;
    std::shared_ptr<platform::ui::Button> phoneTipsButton;

  protected:
    // Lays out the phone and code lines from this top edge down.
    void layoutPhoneAndCode(double top);
    virtual void runSelectBank() = 0;
    virtual void runVerifyCode() = 0;
    virtual void runShowTips() = 0;
};

class QVBindCardOtherBankCell : public QVBindCardBankCellBase {
  public:
    static constexpr const char* kIdentifier = "QVBindCardOtherBankCell";
    using QVBindCardBankCellBase::QVBindCardBankCellBase;
    void layoutSubviews() override;
    static double cellHeight() { return 150; }
    static std::shared_ptr<QVBindCardOtherBankCell> cellWithTableView(
        platform::ui::TableView& tableView);

    const QVBindCardCellBlock& bindCardOtherBankSelectBankBlock() const { return selectBankBlock_; }
    void setBindCardOtherBankSelectBankBlock(QVBindCardCellBlock block) {
        selectBankBlock_ = std::move(block);
    }
    const QVBindCardCellBlock& bindCardOtherBankVerifyCodeBlock() const { return verifyCodeBlock_; }
    void setBindCardOtherBankVerifyCodeBlock(QVBindCardCellBlock block) {
        verifyCodeBlock_ = std::move(block);
    }
    const QVBindCardCellBlock& bindCardOtherBankShowTipsBlock() const { return showTipsBlock_; }
    void setBindCardOtherBankShowTipsBlock(QVBindCardCellBlock block) {
        showTipsBlock_ = std::move(block);
    }

  protected:
    void runSelectBank() override;
    void runVerifyCode() override;
    void runShowTips() override;

  private:
    QVBindCardCellBlock selectBankBlock_;
    QVBindCardCellBlock verifyCodeBlock_;
    QVBindCardCellBlock showTipsBlock_;
};

class QVBindCardCommunicationsBankCell : public QVBindCardBankCellBase {
  public:
    static constexpr const char* kIdentifier = "QVBindCardCommunicationsBankCell";
    using QVBindCardBankCellBase::QVBindCardBankCellBase;
    void init() override;
    void layoutSubviews() override;
    static double cellHeight() { return 200; }
    static std::shared_ptr<QVBindCardCommunicationsBankCell> cellWithTableView(
        platform::ui::TableView& tableView);

    const QVBindCardCellBlock& bindCardCommunicationsBankSelectBankBlock() const {
        return selectBankBlock_;
    }
    void setBindCardCommunicationsBankSelectBankBlock(QVBindCardCellBlock block) {
        selectBankBlock_ = std::move(block);
    }
    const QVBindCardCellBlock& bindCardCommunicationsBankSelectAreaBlock() const {
        return selectAreaBlock_;
    }
    void setBindCardCommunicationsBankSelectAreaBlock(QVBindCardCellBlock block) {
        selectAreaBlock_ = std::move(block);
    }
    const QVBindCardCellBlock& bindCardCommunicationsBankVerifyCodeBlock() const {
        return verifyCodeBlock_;
    }
    void setBindCardCommunicationsBankVerifyCodeBlock(QVBindCardCellBlock block) {
        verifyCodeBlock_ = std::move(block);
    }
    const QVBindCardCellBlock& bindCardCommunicationsBankShowTipsBlock() const {
        return showTipsBlock_;
    }
    void setBindCardCommunicationsBankShowTipsBlock(QVBindCardCellBlock block) {
        showTipsBlock_ = std::move(block);
    }

    std::shared_ptr<platform::ui::Label> areaLabel;
    std::shared_ptr<platform::ui::ImageView> areaArrowImageView;
    std::shared_ptr<platform::ui::Button> areaButton;

  protected:
    void runSelectBank() override;
    void runVerifyCode() override;
    void runShowTips() override;

  private:
    QVBindCardCellBlock selectBankBlock_;
    QVBindCardCellBlock selectAreaBlock_;
    QVBindCardCellBlock verifyCodeBlock_;
    QVBindCardCellBlock showTipsBlock_;
};

class QVBindCardTipsCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kIdentifier = "QVBindCardTipsCell";
    using platform::ui::TableViewCell::TableViewCell;
    void init() override;
    void layoutSubviews() override;
    static double cellHeight() { return 40; }
    static std::shared_ptr<QVBindCardTipsCell> cellWithTableView(
        platform::ui::TableView& tableView);

    const QVBindCardCellBlock& bindCardDidnotGetVerifyCodeBlock() const {
        return bindCardDidnotGetVerifyCodeBlock_;
    }
    void setBindCardDidnotGetVerifyCodeBlock(QVBindCardCellBlock block) {
        bindCardDidnotGetVerifyCodeBlock_ = std::move(block);
    }

    std::shared_ptr<platform::ui::View> tipsView;  // the warning line, hidden when empty
    std::shared_ptr<platform::ui::Label> tipsLabel;
    std::shared_ptr<platform::ui::Button> didNotGetCodeButton;

  private:
    QVBindCardCellBlock bindCardDidnotGetVerifyCodeBlock_;
};

class QVBindCardNewUserRewardCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kIdentifier = "QVBindCardNewUserRewardCell";
    using platform::ui::TableViewCell::TableViewCell;
    void init() override;
    void layoutSubviews() override;
    // 42 while the item shows, else 0.
    static double cellHeight(const std::shared_ptr<QVBindCardNewUserRewardItem>& item);
    static std::shared_ptr<QVBindCardNewUserRewardCell> cellWithTableView(
        platform::ui::TableView& tableView);

    // Keeps the item; a non-empty image URL and HTML text replace the banner's image and
    // text, empty ones leave them.
    void setRewardItem(const std::shared_ptr<QVBindCardNewUserRewardItem>& item);
    std::shared_ptr<QVBindCardNewUserRewardItem> rewardItem() const { return rewardItem_; }

    std::shared_ptr<platform::ui::ImageView> rewardImageView;
    std::shared_ptr<platform::ui::Label> rewardLabel;

  private:
    std::shared_ptr<QVBindCardNewUserRewardItem> rewardItem_;
};

class QVBindCardButtonCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kIdentifier = "QVBindCardButtonCellIdentifier";
    using platform::ui::TableViewCell::TableViewCell;
    void init() override;
    void layoutSubviews() override;
    static double cellHeight() { return 98; }
    static std::shared_ptr<QVBindCardButtonCell> cellWithTableView(
        platform::ui::TableView& tableView);

    std::shared_ptr<QVCommonButton> okButton;
    std::shared_ptr<platform::ui::Label> warningLabel;
};
