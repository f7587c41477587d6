/*
 * Declares a page that a host configures through setters and reads back through amountString() and
 * two callbacks. The order of calls matters: the mortgage flag comes first, because a record or an
 * input amount loads the view and fixes the identifiers, then the records, then the input amount.
 * Reports from the slider, card changes and the keyboard all end in the same validation and layout
 * code, which works on the records, slider and row views held here.
 */
#pragma once
// QVRentOrMortgagePlanAmountSettingViewController
// The amount step of a rent or mortgage set-up: the amount per deduction on a scroll slider
// (or typed), the bound card's row and Next. The host's records give the limits and the
// card; the step validates every reported amount (exact money) and hands back amountString,
// Next and the card row's status. It sends no requests.
//
// Main thread only; blocks are the host's and hold it weakly.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "QVBaseUI/QVBaseViewController.h"
#include "QVRentOrMortgagePlan/Model/QVRentOrMortgagePlanSettingModel/QVRentOrMortgagePlanSettingItems.h"
#include "QVRentOrMortgagePlan/Model/QVRentOrMortgagePlanSettingModel/QVRentOrMortgagePlanSettingRules.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollSlider.h"
#include "platform/ui/ScrollView.h"

// A forward declaration is enough because the header holds the button only through shared_ptr;
// code that calls its methods needs the full type.
class QVCommonButton;

// Used both to measure the slider's height and to create it, so the two must keep sharing this
// text.
inline constexpr const char KQVRentOrMortgagePlanAmountTitle[] = "每期缴纳金额(元)";

class QVRentOrMortgagePlanAmountSettingViewController : public QVBaseViewController,
                                                        public platform::ui::ScrollSliderDelegate {
  public:
    using NextEventBlock = std::function<void()>;
    using CheckJumpBlock = std::function<void(std::uint64_t bankCardStatus)>;

    ~QVRentOrMortgagePlanAmountSettingViewController() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

    // ---- Host inputs
    void setSettingBasicItem(std::shared_ptr<QVRentOrMortageSettingBasicItem> item);
    // Null does not clear the card: the stored record stays and the current amount is validated
    // again.
    void setBankInfoItem(std::shared_ptr<QVRentOrMortgagePlanSettingBankInfoItem> item);
    // Loads the view if needed. Text that does not parse is stored without moving the slider.
    void setInputAmountString(const std::string& amount);
    std::shared_ptr<QVRentOrMortageSettingBasicItem> settingBasicItem() const {
        return settingBasicItem_;
    }
    std::shared_ptr<QVRentOrMortgagePlanSettingBankInfoItem> bankInfoItem() const {
        return bankInfoItem_;
    }
    bool isMortgage() const { return isMortgage_; }
    // Just stores the flag. Set it before anything loads the view, since the rent or mortgage
    // identifiers are built then and are not renamed later.
    void setIsMortgage(bool v) { isMortgage_ = v; }
    std::uint64_t planSettingType() const { return planSettingType_; }
    // Picks the event group: 1 logs under house01, any other value under house02.
    void setPlanSettingType(std::uint64_t v) { planSettingType_ = v; }
    long planType() const { return planType_; }
    void setPlanType(long v) { planType_ = v; }
    // Held weakly, because this page's view may sit inside that scroll view. Without it the page
    // works but does not move for the keyboard.
    void setScrollView(std::weak_ptr<platform::ui::ScrollView> v) { scrollView_ = std::move(v); }
    const std::string& inputAmountString() const { return inputAmountString_; }
    const NextEventBlock& nextEventBlock() const { return nextEventBlock_; }
    // Called without arguments after editing has ended, so the host fetches the amount from
    // amountString().
    void setNextEventBlock(NextEventBlock b) { nextEventBlock_ = std::move(b); }
    const CheckJumpBlock& checkJumpBlock() const { return checkJumpBlock_; }
    void setCheckJumpBlock(CheckJumpBlock b) { checkJumpBlock_ = std::move(b); }

    // ---- Result
    const std::string& amountString() const { return amountString_; }

    // ---- Actions
    void loadAmountSlider();
    // Updates the prompt and Next for the given amount but does not store it; reportAmount is the
    // path that also records the text.
    void validateValue(QVMoney amount);
    void handleNextEvent(QVSender sender);
    void handleBankActionEvent(QVSender sender);
    void handleAlertButtonEvent(QVSender sender);
    // Also called by the destructor, so after an explicit call it runs a second time.
    void removeTextNSNotification();

    // ---- Slider reports
    void scrollSliderWillBeginEditing(platform::ui::ScrollSlider& slider) override;
    void scrollSliderDidInputValue(platform::ui::ScrollSlider& slider, double value) override;
    void scrollSliderDidEndValue(platform::ui::ScrollSlider& slider, double value) override;
    void scrollSliderDidScrollValue(platform::ui::ScrollSlider& slider, double value) override;

    // ---- Views
    std::shared_ptr<platform::ui::ScrollSlider> amountSlider() const { return amountSlider_; }
    std::shared_ptr<QVCommonButton> nextButton() const { return nextButton_; }
    std::shared_ptr<platform::ui::View> promptBgView() const { return promptBgView_; }
    std::shared_ptr<platform::ui::Label> promptLabel() const { return promptLabel_; }
    std::shared_ptr<platform::ui::Button> bankCardInfo() const { return bankCardInfo_; }
    std::shared_ptr<platform::ui::Button> bankActionButton() const { return bankActionButton_; }
    std::shared_ptr<platform::ui::ImageView> bankLogoImageView() const {
        return bankLogoImageView_;
    }
    std::shared_ptr<platform::ui::ImageView> arrowImageView() const { return arrowImageView_; }
    double trailingConstraintOfBankLabel() const { return trailingConstraintOfBankLabel_; }
    double sliderHeight() const { return sliderHeight_; }

  private:
    // Gives an owning pointer for observers, the delegate and weak captures; the page must be held
    // by a shared_ptr.
    std::shared_ptr<QVRentOrMortgagePlanAmountSettingViewController> self();
    void buildViews();
    void redrawBankRow();
    // Can be called at any time: it skips views that do not exist yet and never loads the page's
    // view.
    void layOutRows();
    // The slider's exact amount.
    QVMoney sliderAmount() const;
    void reportAmount(QVMoney amount);
    void handleKeyboardWillShow(const platform::Notification& note);
    // With the keyboard up, the field and the line under it (the amount's limit or error)
    // stay above the keyboard.
    void keepAmountAboveKeyboard();
    // Zero while the keyboard is closed, which is what switches the scrolling off.
    double keyboardHeight_ = 0;
    void handleKeyboardWillHide(const platform::Notification& note);
    void recordEvent(const char* addEvent, const char* changeEvent) const;

    // Null until the host supplies limits; the rules accept that, while raising an amount to the
    // minimum is skipped.
    std::shared_ptr<QVRentOrMortageSettingBasicItem> settingBasicItem_;
    std::shared_ptr<QVRentOrMortgagePlanSettingBankInfoItem> bankInfoItem_;
    bool isMortgage_ = false;
    std::uint64_t planSettingType_ = 1;
    long planType_ = 0;
    std::weak_ptr<platform::ui::ScrollView> scrollView_;
    std::string amountString_;
    std::string inputAmountString_;
    NextEventBlock nextEventBlock_;
    CheckJumpBlock checkJumpBlock_;
    double sliderHeight_ = 0;
    // Space kept right of the card's text: 20 for a card with status 2, otherwise 31. layOutRows
    // takes a further 40 off for the notes link.
    double trailingConstraintOfBankLabel_ = 31;
    // The maximum the current ruler was built with. It means nothing while amountSlider_ is null,
    // so loadAmountSlider tests the pointer first.
    std::int64_t sliderMaximum_ = 0;

    // Replaced when the maximum changes, so callers should fetch it again after a new record and
    // not keep an old pointer.
    std::shared_ptr<platform::ui::ScrollSlider> amountSlider_;
    std::shared_ptr<QVCommonButton> nextButton_;
    std::shared_ptr<platform::ui::View> promptBgView_;
    std::shared_ptr<platform::ui::Label> promptLabel_;
    std::shared_ptr<platform::ui::View> bankRow_;
    std::shared_ptr<platform::ui::Button> bankCardInfo_;
    std::shared_ptr<platform::ui::Button> bankActionButton_;
    std::shared_ptr<platform::ui::Button> tipsButton_;
    std::shared_ptr<platform::ui::ImageView> bankLogoImageView_;
    std::shared_ptr<platform::ui::ImageView> arrowImageView_;
};
