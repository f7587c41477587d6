/*
 * Declares table rows that act as thin views between a page and its data. Data enters through
 * setters, mostly as shared model items or plain values. User actions leave through a
 * std::function the page stores in the row, usually by way of a public handler that takes the
 * sender. Getters hand out the live controls, so a page reads typed text from the field itself and
 * not from the cell. Heights are static, so they can be asked for before a cell exists. The two
 * submit rows share one class through inheritance; the other rows stand alone.
 */
#pragma once
// The rows of the bill-import pages: the mailbox page (explanation, account and password,
// agreement and submit, add a mailbox, one known mailbox), the online-bank login form
// (account and password, keep-password with its warning, agreement and submit), the
// imported bills page (state, description, another way, one bill, complete) and the
// mailbox management page (one mailbox with its tick, delete).
//
// Each cell is registered under its class name (its reuse identifier), answers its row
// height with cellHeight() and reports taps through copied blocks, which the page sets
// holding itself weakly. The password fields are secure: what is typed is never shown back.
//
// Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "QVBaseUI/QVTargetAction.h"
#include "QVBaseUI/QVTextField/QVTextField.h"
#include "QVCommonUI/QVCommonButton/QVCommonButton.h"
#include "QVCreditCardPayment/Model/ItemModel/CreditCardBill/QVCreditCardBillItems.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"

namespace QVCreditCardBillCells {
// Makes every cell below known to QVBaseUICommon::cellFromIdentifier.
void registerInterfaceFiles();
}  // namespace QVCreditCardBillCells

// ---- Mailbox page

class QVCreditCardBillMailIntroductionCell : public platform::ui::TableViewCell {
  public:
    // Takes no arguments, so the class can be built without the caller knowing its identifier.
    QVCreditCardBillMailIntroductionCell();
    // Virtual in the base, so content set up here is still built when the cell is held as a plain
    // TableViewCell.
    void init() override;
    // A constant that does not depend on the text: wording that needs more room also needs a new
    // number here.
    static double cellHeight() { return 170; }
};

// Has no block of its own. The page gets at what was typed through the two field getters, so it
// needs this cell, or the fields, at the time of submitting.
class QVCreditCardBillMailInputCell : public platform::ui::TableViewCell {
  public:
    QVCreditCardBillMailInputCell();
    void init() override;
    static double cellHeight() { return 100; }
    // Returns a shared pointer to the control and not a copy of its text, so a caller that keeps
    // it also keeps the field alive after the cell is gone.
    std::shared_ptr<platform::ui::TextField> userNameTextField() const { return userName_; }
    std::shared_ptr<platform::ui::TextField> passwordTextField() const { return password_; }

  private:
    // Both pointers start out null, and the getters return them unchecked, so ask for them only
    // once the fields have been built.
    std::shared_ptr<platform::ui::TextField> userName_, password_;
};

// The agreement check box, its link and the submit button (also the online-bank form's).
class QVCreditCardBillMailSubmitCell : public platform::ui::TableViewCell {
  public:
    using CheckBlock = std::function<void(bool checked)>;
    using VoidBlock = std::function<void()>;

    // The default constructor serves this class itself. The one below takes an identifier, so a
    // derived row can use its own reuse identifier while sharing this content.
    QVCreditCardBillMailSubmitCell();
    // Explicit, so a string literal is not silently turned into a cell where one is expected.
    explicit QVCreditCardBillMailSubmitCell(const char* identifier);
    void init() override;
    static double cellHeight() { return 150; }

    // The handlers are public members taking a QVSender, so they can be wired as button targets
    // and also called directly.
    void handleCheckBoxBtnEvent(QVSender sender);
    void handleSubmitBtnEvent(QVSender sender);
    void handleClickProtocolBtnEvent(QVSender sender);

    std::shared_ptr<platform::ui::Button> checkBoxButton() const { return checkBoxButton_; }
    std::shared_ptr<QVCommonButton> submitButton() const { return submitButton_; }
    std::shared_ptr<platform::ui::Button> protocolButton() const { return protocolButton_; }
    // Returns a reference into the cell: copy the string if it must outlive the cell or the next
    // setBankProtocolUrl call.
    const std::string& bankProtocolUrl() const { return bankProtocolUrl_; }
    // Only stores the address; nothing is opened or redrawn. The argument is taken by value and
    // moved in, so the caller's own string stays intact unless it was moved.
    void setBankProtocolUrl(std::string url) { bankProtocolUrl_ = std::move(url); }
    // May refer to an empty function when the page has set none. Calling an empty std::function
    // throws std::bad_function_call, so test it first.
    const CheckBlock& checkBoxButtonEventBlock() const { return checkBlock_; }
    // Replaces the earlier block, so there is one listener at a time, and passing nullptr clears
    // it. A reused cell keeps its old block until this is called again.
    void setCheckBoxButtonEventBlock(CheckBlock block) { checkBlock_ = std::move(block); }
    const VoidBlock& submitButtonEventBlock() const { return submitBlock_; }
    void setSubmitButtonEventBlock(VoidBlock block) { submitBlock_ = std::move(block); }

  private:
    // No checked flag is declared beside the button, unlike isRemember_ in
    // QVCreditCardBillEbankWarningCell. The tick reaches the page as the argument of CheckBlock.
    std::shared_ptr<platform::ui::Button> checkBoxButton_, protocolButton_;
    std::shared_ptr<QVCommonButton> submitButton_;
    std::string bankProtocolUrl_;
    // The cell owns what these blocks capture. A page that captured itself strongly would form a
    // cycle if it also keeps the cell alive, and neither would be freed.
    CheckBlock checkBlock_;
    VoidBlock submitBlock_;
};

class QVCreditCardBillMailAddCell : public platform::ui::TableViewCell {
  public:
    QVCreditCardBillMailAddCell();
    void init() override;
    static double cellHeight() { return 150; }
    void addMailAction(QVSender sender);
    std::shared_ptr<platform::ui::Button> actionButton() const { return actionButton_; }
    const std::function<void()>& addMailBlock() const { return addMailBlock_; }
    // The block takes no arguments because the row stands for no particular mailbox; the page
    // needs nothing from it but the tap.
    void setAddMailBlock(std::function<void()> block) { addMailBlock_ = std::move(block); }

  private:
    std::shared_ptr<platform::ui::Button> actionButton_;
    std::function<void()> addMailBlock_;
};

// Pairs one mailbox item with a button. The item and the block are set separately, so when the
// cell is reused for another mailbox both have to be renewed together.
class QVCreditCardMailListCell : public platform::ui::TableViewCell {
  public:
    QVCreditCardMailListCell();
    void init() override;
    static double cellHeight() { return 75; }
    void setMailItem(const std::shared_ptr<QVCreditCardBillMailItem>& item);
    void handleMailListButtonEvent(QVSender sender);
    std::shared_ptr<QVCreditCardBillMailItem> mailItem() const { return mailItem_; }
    std::shared_ptr<platform::ui::Label> mailNameLabel() const { return mailNameLabel_; }
    std::shared_ptr<platform::ui::Label> lastImportTimeLabel() const { return lastImportLabel_; }
    std::shared_ptr<platform::ui::Button> mailButton() const { return mailButton_; }
    // Carries no mailbox, so the page either captures the right one in the block or reads
    // mailItem() from the cell.
    const std::function<void()>& mailListButtonBlock() const { return buttonBlock_; }
    void setMailListButtonBlock(std::function<void()> block) { buttonBlock_ = std::move(block); }

  private:
    // A shared pointer to the model object, not a private copy: changes made to the object
    // elsewhere are visible through mailItem(), while the labels hold text of their own.
    std::shared_ptr<QVCreditCardBillMailItem> mailItem_;
    std::shared_ptr<platform::ui::Label> mailNameLabel_, lastImportLabel_;
    std::shared_ptr<platform::ui::Button> mailButton_;
    std::function<void()> buttonBlock_;
};

// ---- Online-bank login form

class QVCreditCardBillEbankInputCell : public platform::ui::TableViewCell {
  public:
    QVCreditCardBillEbankInputCell();
    void init() override;
    static double cellHeight() { return 100; }
    // Labels, start texts, placeholders and the account field's type from the way.
    void setSupportSearchWayItem(const std::shared_ptr<QVCreditCardBillSupportSearchWayItem>& item);
    // Takes the way as a bare number, apart from the item, so the two arguments must describe the
    // same way when both calls are used.
    void updateSubviews(std::int64_t searchWay);
    std::shared_ptr<QVCreditCardBillSupportSearchWayItem> supportSearchWayItem() const {
        return item_;
    }
    std::shared_ptr<platform::ui::Label> accountDescLabel() const { return accountDesc_; }
    // This field is a QVTextField while the password field is a plain platform TextField, so
    // QVTextField's additions are available for the account only.
    std::shared_ptr<QVTextField> accountContentTextField() const { return account_; }
    std::shared_ptr<platform::ui::Label> passwordDescLabel() const { return passwordDesc_; }
    std::shared_ptr<platform::ui::TextField> passwordContentTextField() const { return password_; }

  private:
    // Null until a way has been set, so callers of supportSearchWayItem() have to allow for a row
    // without one.
    std::shared_ptr<QVCreditCardBillSupportSearchWayItem> item_;
    std::shared_ptr<platform::ui::Label> accountDesc_, passwordDesc_;
    std::shared_ptr<QVTextField> account_;
    std::shared_ptr<platform::ui::TextField> password_;
};

class QVCreditCardBillEbankWarningCell : public platform::ui::TableViewCell {
  public:
    QVCreditCardBillEbankWarningCell();
    void init() override;
    static double cellHeight() { return 34; }
    void handleRememberBtnEvent(QVSender sender);
    bool isRemember() const { return isRemember_; }
    // Sets the state from code, while handleRememberBtnEvent is the entry for a tap. A page
    // showing a reused row passes its own value here, so the tick of an earlier use does not stay.
    void setRemember(bool remember);
    std::shared_ptr<platform::ui::ImageView> rememberImageView() const { return rememberImage_; }
    std::shared_ptr<platform::ui::Button> rememberButton() const { return rememberButton_; }
    std::shared_ptr<platform::ui::Label> tipsLabel() const { return tipsLabel_; }
    std::shared_ptr<platform::ui::View> warningView() const { return warningView_; }
    // The bool argument hands the page the keep-password choice, so it need not look up the cell
    // to read isRemember().
    const std::function<void(bool)>& rememberButtonBlcok() const { return rememberBlock_; }
    void setRememberButtonBlcok(std::function<void(bool)> block) {
        rememberBlock_ = std::move(block);
    }

  private:
    bool isRemember_ = false;  // off until the user ticks it
    std::shared_ptr<platform::ui::ImageView> rememberImage_;
    std::shared_ptr<platform::ui::Button> rememberButton_;
    std::shared_ptr<platform::ui::Label> tipsLabel_;
    std::shared_ptr<platform::ui::View> warningView_;
    std::function<void(bool)> rememberBlock_;
};

// Adds only a constructor. Height, init(), handlers, blocks and controls are inherited, so a
// change to the base row also changes the online-bank form.
class QVCreditCardBillEbankSubmitCell : public QVCreditCardBillMailSubmitCell {
  public:
    QVCreditCardBillEbankSubmitCell();
};

// ---- Imported bills page

class QVCreditCardBillInfoImageTipsCell : public platform::ui::TableViewCell {
  public:
    QVCreditCardBillInfoImageTipsCell();
    void init() override;
    static double cellHeight() { return 199; }
    void setSuccessFlag(bool success);
    bool successFlag() const { return successFlag_; }
    std::shared_ptr<platform::ui::ImageView> statusImageView() const { return statusImage_; }
    std::shared_ptr<platform::ui::Label> statusLabel() const { return statusLabel_; }

  private:
    // Reads false before setSuccessFlag is called, so false alone does not tell a failed import
    // from a row that was never given a result.
    bool successFlag_ = false;
    std::shared_ptr<platform::ui::ImageView> statusImage_;
    std::shared_ptr<platform::ui::Label> statusLabel_;
};

class QVCreditCardBillInfoDescriptionCell : public platform::ui::TableViewCell {
  public:
    QVCreditCardBillInfoDescriptionCell();
    void init() override;
    static double cellHeight() { return 38; }
    void setDescriptionString(const std::string& text);
    // The text is kept apart from the label, so it can be read back without touching the control.
    // The reference is good only while the cell lives.
    const std::string& descriptionString() const { return description_; }
    std::shared_ptr<platform::ui::Label> descriptionLabel() const { return label_; }

  private:
    std::string description_;
    std::shared_ptr<platform::ui::Label> label_;
};

class QVCreditCardBillInfoChangeWayCell : public platform::ui::TableViewCell {
  public:
    QVCreditCardBillInfoChangeWayCell();
    void init() override;
    static double cellHeight() { return 50; }
    // 1 "网银导入" with its line, 2 "换一个邮箱" without; other values change nothing.
    void setChangeWayType(long type);
    long changeWayType() const { return type_; }
    void handleChangeWayButtonEvent(QVSender sender);
    std::shared_ptr<platform::ui::Label> wayNameLabel() const { return wayName_; }
    std::shared_ptr<platform::ui::View> lineView() const { return line_; }
    std::shared_ptr<platform::ui::Button> changeWayButton() const { return button_; }
    // The block does not say which way was tapped; a page that shares one block between both kinds
    // of row can tell them apart with changeWayType().
    const std::function<void()>& changeWayButtonBlock() const { return block_; }
    void setChangeWayButtonBlock(std::function<void()> block) { block_ = std::move(block); }

  private:
    // Zero is neither of the two documented types, so it marks a row whose type has not been set.
    long type_ = 0;
    std::shared_ptr<platform::ui::Label> wayName_;
    std::shared_ptr<platform::ui::View> line_;
    std::shared_ptr<platform::ui::Button> button_;
    std::function<void()> block_;
};

// Declares no button and no block: it only displays a bill. Making it react to taps would need a
// control, a handler and a block like those of its neighbours.
class QVCreditCardBillInfoBankCell : public platform::ui::TableViewCell {
  public:
    QVCreditCardBillInfoBankCell();
    void init() override;
    static double cellHeight() { return 50; }
    void setBillItem(const std::shared_ptr<QVCreditCardBillItem>& item);
    std::shared_ptr<QVCreditCardBillItem> billItem() const { return item_; }
    std::shared_ptr<platform::ui::ImageView> bankImageView() const { return bankImage_; }
    std::shared_ptr<platform::ui::Label> bankNameLabel() const { return bankName_; }
    std::shared_ptr<platform::ui::Label> billNumberLabel() const { return billNumber_; }

  private:
    std::shared_ptr<QVCreditCardBillItem> item_;
    std::shared_ptr<platform::ui::ImageView> bankImage_;
    std::shared_ptr<platform::ui::Label> bankName_, billNumber_;
};

class QVCreditCardBillInfoCompleteCell : public platform::ui::TableViewCell {
  public:
    QVCreditCardBillInfoCompleteCell();
    void init() override;
    // Layout can run many times for one cell, so whatever is placed here must come out the same on
    // each pass and start from top_, not from the button's present position.
    void layoutSubviews() override;
    static double cellHeight() { return 150; }
    void handleCompleteButtonEvent(QVSender sender);
    std::shared_ptr<QVCommonButton> completeButton() const { return button_; }
    // The button's distance from the cell's top.
    double completeButtonTopConstraint() const { return top_; }
    // The value shares the fixed 150-point height with the button: a top of 50 leaves 100 points
    // for the button and the space under it, a top of 80 leaves 70.
    void setCompleteButtonTopConstraint(double top);
    const std::function<void()>& completeButtonBlock() const { return block_; }
    void setCompleteButtonBlock(std::function<void()> block) { block_ = std::move(block); }

  private:
    std::shared_ptr<QVCommonButton> button_;
    // A plain number, despite the accessor names: no constraint object is handed out.
    double top_ = 50;
    std::function<void()> block_;
};

// ---- Mailbox management

class QVCreditCardBillMailDeleteCell : public platform::ui::TableViewCell {
  public:
    using SelectedBlock =
        std::function<void(bool selected, const std::string& mailId, const std::string& mailName)>;
    QVCreditCardBillMailDeleteCell();
    void init() override;
    static double cellHeight() { return 75; }
    // Shows the mailbox and whether the page holds it ticked.
    void setMailItem(const std::shared_ptr<QVCreditCardBillMailItem>& item, bool selected = false);
    void handleSelectedButtonEvent(QVSender sender);
    bool isSelected() const { return isSelected_; }
    std::shared_ptr<QVCreditCardBillMailItem> mailItem() const { return item_; }
    std::shared_ptr<platform::ui::Label> mailNameLabel() const { return mailName_; }
    std::shared_ptr<platform::ui::Label> lastImportTimeLabel() const { return lastImport_; }
    std::shared_ptr<platform::ui::ImageView> selectedImageView() const { return selectedImage_; }
    std::shared_ptr<platform::ui::Button> selectedButton() const { return button_; }
    // The block receives the new state with the mailbox's id and name, so the page can keep its
    // own list of ticks. The strings arrive as references; copy them to keep them after the call.
    const SelectedBlock& selectedButtonBlock() const { return block_; }
    void setSelectedButtonBlock(SelectedBlock block) { block_ = std::move(block); }

  private:
    // Holds the tick for this row only. Leaving out the second argument of setMailItem passes
    // false, so a page that reuses cells must hand over its own record of the tick each time.
    bool isSelected_ = false;
    std::shared_ptr<QVCreditCardBillMailItem> item_;
    std::shared_ptr<platform::ui::Label> mailName_, lastImport_;
    std::shared_ptr<platform::ui::ImageView> selectedImage_;
    std::shared_ptr<platform::ui::Button> button_;
    SelectedBlock block_;
};

class QVCreditCardBillMailDeleteSubmitCell : public platform::ui::TableViewCell {
  public:
    QVCreditCardBillMailDeleteSubmitCell();
    void init() override;
    static double cellHeight() { return 80; }
    void handleDeleteButtonEvent(QVSender sender);
    std::shared_ptr<QVCommonButton> submitButton() const { return button_; }
    // Takes no arguments and the row knows no mailbox, so the set to delete has to come from the
    // page's own record of ticks.
    const std::function<void()>& deleteButtonBlock() const { return block_; }
    void setDeleteButtonBlock(std::function<void()> block) { block_ = std::move(block); }

  private:
    std::shared_ptr<QVCommonButton> button_;
    std::function<void()> block_;
};
