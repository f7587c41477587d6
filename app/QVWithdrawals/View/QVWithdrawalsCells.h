#pragma once
// The rows of the withdrawal page. Each is a table cell made from its interface file (named
// after its class, registered here) and fetched with QVBaseUICommon::cellFromIdentifier, the
// class name being the identifier. A row reports taps and edits through its block
// properties (called only when set) and holds no flow logic; the page configures it.
//
// Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "QVBaseUI/QVTextField/QVTextField.h"
#include "QVCommonUI/QVCommonButton/QVCommonButton.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

struct QVWithdrawalNormalHeadItem;
struct QVWithdrawalOperationItem;

// Registers the interface files of every withdrawal row (also done when the rows are linked).
void QVRegisterWithdrawalsCellNibs();

// Row 1: bank icon and line, the assets, the second-investment tip and the amount field
// (input type 5: digits and one point, at most two decimals). The cell is the field's
// delegate; every edit calls normalHeadCellTextFieldValueChangedBlock with the field.
// The amount field's font: the placeholder's size, and the size once digits are typed.
inline constexpr double kQVWithdrawalAmountFontSize = 15;
inline constexpr double kQVWithdrawalAmountTypedFontSize = 18;

class QVWithDrawalsNormalHeadCell : public platform::ui::TableViewCell,
                                    public platform::ui::TextFieldDelegate {
  public:
    static constexpr const char* kReuseIdentifier = "QVWithDrawalsNormalHeadCell";
    explicit QVWithDrawalsNormalHeadCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    void layoutSubviews() override;
    static double cellHeight() { return 200; }

    // Fills the rows from the record; with isFromChangeCard the field takes the whole of
    // today's remaining amount ("%.2f") in the 18-point font.
    void setWithdrawalNormalHeadItem(const std::shared_ptr<QVWithdrawalNormalHeadItem>& item);
    std::shared_ptr<QVWithdrawalNormalHeadItem> withdrawalNormalHeadItem() const {
        return withdrawalNormalHeadItem_;
    }
    bool isFromChangeCard = false;

    // The field's keystroke check (QVTextField::formatTextField).
    bool textField(platform::ui::TextField& textField, platform::ui::TextRange range,
                   const std::string& string) override;

    std::function<void(const std::shared_ptr<QVTextField>&)>
        normalHeadCellTextFieldValueChangedBlock;

    std::shared_ptr<platform::ui::ImageView> bankIconImageView;
    std::shared_ptr<platform::ui::Label> bankLabel;
    std::shared_ptr<platform::ui::Label> assetsLabel;
    std::shared_ptr<platform::ui::View> tipView;
    std::shared_ptr<platform::ui::Label> tipLabel;
    std::shared_ptr<platform::ui::Label> unitLabel;
    std::shared_ptr<QVTextField> inputTextField;

  private:
    std::shared_ptr<QVWithdrawalNormalHeadItem> withdrawalNormalHeadItem_;
};

// Row 2: the server's banner, shown only when its show type is 1.
class QVWithdrawalOperationCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVWithdrawalOperationCell";
    static constexpr const char* kPlaceholderImage = "withdrawal_operation_default";
    explicit QVWithdrawalOperationCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    void layoutSubviews() override;
    // 60 when the banner shows, else 0.
    static double cellHeight(const std::shared_ptr<QVWithdrawalOperationItem>& item);

    void setWithdrawalOperationItem(const std::shared_ptr<QVWithdrawalOperationItem>& item);

    std::function<void()> withdrawalOperationBlock;

    std::shared_ptr<platform::ui::ImageView> operationImageView;
    std::shared_ptr<platform::ui::Label> operationLabel;
    std::shared_ptr<platform::ui::Button> operationButton;
};

// Row kind 1: a mode tip the page never adds.
class QVWithdrawalModeTipCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVWithdrawalModeTipCell";
    explicit QVWithdrawalModeTipCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    static double cellHeight() { return 30; }

    std::shared_ptr<platform::ui::Label> tipLabel;
};

// Row 3: the warning line. The page shows and hides the content view, never the row.
class QVWithdrawalsWarningCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVWithdrawalsWarningCell";
    explicit QVWithdrawalsWarningCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    void layoutSubviews() override;
    static double cellHeight() { return 30; }

    std::shared_ptr<platform::ui::Label> warningLabel;
};

// Row 4: the submit button (style 0) and the credit-card link.
class QVWithdrawalsBtnCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVWithdrawalsBtnCell";
    static constexpr const char* kSubmitTitle = "下一步";
    static constexpr const char* kLinkTitle = "信用卡还款";
    explicit QVWithdrawalsBtnCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    void layoutSubviews() override;
    // 101 on screen class 2, 123 on class 4, 108 on every other.
    static double cellHeight();

    std::function<void(platform::ui::Control&)> withDrawalSubmitButtonBlock;
    std::function<void()> linkButtonBlock;

    std::shared_ptr<QVCommonButton> submitButton;
    std::shared_ptr<platform::ui::Button> linkButton;
};
