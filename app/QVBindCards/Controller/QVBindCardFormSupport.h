#pragma once
// What the binding form and a replacement's new-card form share: the same cells, the same
// bottom panels (bank chooser, area picker) sliding in and out, the scan icon, the get-code
// buttons with their countdown, the bank row coming and going, and the service line under
// the table; and (QVBindCardFormCells) the cells both keep with the keyboard distances of their
// fields. Each form keeps its own table and state and hands them in.
// Main thread only.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "QVBaseUI/QVNavigationBar.h"
#include "QVBindCards/View/QVBindCardCells.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

namespace QVBindCardFormSupport {

using BankCells = std::vector<std::shared_ptr<QVBindCardBankCellBase>>;

// The text with every " " removed.
std::string withoutBlanks(const std::string& text);
// Splits at every " "; empty parts count, so "a  b" has three.
std::vector<std::string> splitAtBlanks(const std::string& text);
// Province and city of a picked area ("province city"); both "" unless it has exactly two parts.
std::pair<std::string, std::string> provinceAndCity(const std::string& area);

// ---- Layout

struct KeyboardDistances {
    double cardNumber;
    double phone;
    double smsCode;
};
// The keyboard distances of the card-number, phone and code fields by screen class.
KeyboardDistances keyboardDistances(long screenSizeType);

struct ServiceFooter {
    std::shared_ptr<platform::ui::ImageView> imageView;
    std::shared_ptr<platform::ui::Label> label;
};
// The picture and the service line laid under the table, `bottom` above the screen's foot;
// the two small screen classes have no room for them.
ServiceFooter addServiceFooter(const std::shared_ptr<platform::ui::View>& view, double bottom,
                               const std::string& text);

// The customer-service item on the right of the bar (a text where the picture is missing).
void setPhoneBarItem(QVNavigationBar& bar, QVTargetAction action);

// ---- Cells

// A known holder is shown and locked; else both fields are typed in, through the form.
void fillHolder(QVBindCardTopCell& cell, const std::string& name, const std::string& idNo,
                const std::shared_ptr<platform::ui::TextFieldDelegate>& delegate);
void setUpCardNumberField(QVTextField& field,
                          const std::shared_ptr<platform::ui::TextFieldDelegate>& delegate);
void setUpBankFields(QVBindCardBankCellBase& cell,
                     const std::shared_ptr<platform::ui::TextFieldDelegate>& delegate);
// A bank row rebuilt as the other kind carries over the phone, the code and the countdown's
// state; with onlyEmpty what the new cell already holds is kept.
void takeOverBankFields(QVBindCardBankCellBase& made, const QVBindCardBankCellBase& other,
                        bool onlyEmpty);
void fillTips(QVBindCardTipsCell& cell, const std::string& warning, bool bankRowShown);
// The warning line's text ("" hides it).
void showWarning(const std::shared_ptr<QVBindCardTipsCell>& cell, const std::string& text);
void showArea(QVBindCardCommunicationsBankCell& cell, const std::string& area);
// Every bank cell there is (the null ones skipped) shows this arrow.
void setBankArrows(const BankCells& cells, const char* imageName);
// Holder's name: letters; ID number: digits and X; the rest: digits.
void pickKeyboard(platform::ui::TextField& field, const std::shared_ptr<QVBindCardTopCell>& top);

// Calls form->textFieldDidChange on every edit while the form lives.
template <class Form>
void watchEditing(QVTextField& field, const std::weak_ptr<Form>& weak) {
    field.addTarget(
        weak,
        [weak](platform::ui::Control& sender) {
            auto form = weak.lock();
            auto* text = dynamic_cast<platform::ui::TextField*>(&sender);
            if (form && text) form->textFieldDidChange(*text);
        },
        platform::ui::ControlEventEditingChanged);
}

// ---- Card number and scan

// The scan icon shows only while it can be used.
void setScanAffordance(const std::shared_ptr<QVBindCardNumberCell>& cell, bool available);
// Puts a scanned number into the field; true when it is long enough to look its bank up.
bool takeScannedNumber(const std::shared_ptr<QVBindCardNumberCell>& cell,
                       const std::string& number);
// The SMS code keeps its first six characters.
void capSmsCode(platform::ui::TextField& field, const BankCells& cells);

// ---- Code countdown

std::string resendTitle(long seconds);
long secondsLeft(double countdown, double timeOffset);
void setVerifyCodeButtons(const BankCells& cells, bool enabled, const std::string& disabledTitle);

// ---- Bottom panels

// Lays the panel just below the screen and slides it up to its height.
void slidePanelUp(const std::shared_ptr<platform::ui::View>& container, double height,
                  double duration, std::function<void(bool)> done = nullptr);
// Slides the panel back below the screen; `alongside` runs within the animation.
void slidePanelDown(const std::shared_ptr<platform::ui::View>& container, double height,
                    double duration, const std::function<void()>& alongside,
                    std::function<void(bool)> done);

// ---- Bank row

// On the loop's next turn inserts (or deletes) the row in section 0, unless a reload in
// between already shows the list as it is (listed: the form's row count then); then
// after(form). Nothing once the form is gone.
template <class Form, class Listed, class After>
void queueRowChange(const std::shared_ptr<Form>& form, long row, bool insert, Listed listed,
                    After after) {
    std::weak_ptr<Form> weak = form;
    platform::RunLoop::main().post([weak, row, insert, listed, after] {
        auto page = weak.lock();
        if (!page) return;
        auto table = page->tableView();
        const long shown = table->numberOfRowsInSection(0);
        const long count = listed(*page);
        const auto path = platform::ui::IndexPath::indexPathForRow(row, 0);
        if (insert && shown + 1 == count)
            table->insertRowsAtIndexPaths({path}, platform::ui::TableViewRowAnimation::Fade);
        else if (!insert && shown == count + 1)
            table->deleteRowsAtIndexPaths({path}, platform::ui::TableViewRowAnimation::Fade);
        after(*page);
    });
}

// Rebuilds the row unless an insertion is still queued (that one builds it afresh).
void reloadSettledRow(platform::ui::TableView& table, long row, long listed,
                      platform::ui::TableViewRowAnimation animation);

}  // namespace QVBindCardFormSupport

// The cells both forms build (the last of each kind handed out) and the keyboard distances of
// their fields.
class QVBindCardFormCells {
  public:
    std::shared_ptr<QVBindCardTopCell> bindCardTopCell() const { return bindCardTopCell_; }
    std::shared_ptr<QVBindCardNumberCell> bindCardNumberCell() const { return bindCardNumberCell_; }
    std::shared_ptr<QVBindCardCommunicationsBankCell> bindCardCommunicationsBankCell() const {
        return bindCardCommunicationsBankCell_;
    }
    std::shared_ptr<QVBindCardOtherBankCell> bindCardOtherBankCell() const {
        return bindCardOtherBankCell_;
    }
    std::shared_ptr<QVBindCardTipsCell> bindCardTipsCell() const { return bindCardTipsCell_; }
    std::shared_ptr<QVBindCardButtonCell> bindCardButtonCell() const { return bindCardButtonCell_; }
    double cardNumberKeyboardDistance() const { return cardNumberKeyboardDistance_; }
    double phoneNumberKeyboardDistance() const { return phoneNumberKeyboardDistance_; }
    double smsCodeKeyboardDistance() const { return smsCodeKeyboardDistance_; }

  protected:
    ~QVBindCardFormCells() = default;
    // The distances of this phone's screen class.
    void setKeyboardDistancesForScreen();
    // Gives the form's fields their distances, so the keyboard leaves the submit button
    // below them in sight.
    void applyCardNumberKeyboardDistance(QVTextField& cardNumber) const;
    void applyBankKeyboardDistances(QVBindCardBankCellBase& cell) const;

    std::shared_ptr<QVBindCardTopCell> bindCardTopCell_;
    std::shared_ptr<QVBindCardNumberCell> bindCardNumberCell_;
    std::shared_ptr<QVBindCardCommunicationsBankCell> bindCardCommunicationsBankCell_;
    std::shared_ptr<QVBindCardOtherBankCell> bindCardOtherBankCell_;
    std::shared_ptr<QVBindCardTipsCell> bindCardTipsCell_;
    std::shared_ptr<QVBindCardButtonCell> bindCardButtonCell_;
    double cardNumberKeyboardDistance_ = 302;
    double phoneNumberKeyboardDistance_ = 207;
    double smsCodeKeyboardDistance_ = 157;
};
