/*
 * Builds the row that turns automatic repayment on or off and carries a move of its switch through
 * to the server. The cell only passes the switch's state to its block; the host sets that block
 * and leads on through handleAutoSwitchEvent to the request. The control has already moved when
 * the request goes out, so success leaves it alone, and a failure either restores the opposite
 * value or asks for the state held remotely. These outcomes reach the control through switchCell_,
 * so they show only once a row has been bound.
 */
#include "QVCreditCardPayment/View/ReserveRepayment/QVCreditCardReserveRepaymentAutoSwitchCell.h"

#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseUI/QVBaseViewController.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVCreditCardPayment/Model/ProtocolModel/CreditCardRepayment/ReserveRepayment/QVCreditCardReserveRepaymentRequests.h"
#include "QVTradeResult/Controller/QVTradeOutcomeUnknown.h"
#include "platform/ui/TextField.h"

// Takes shared_from_this(), so the cell must already be owned by a shared_ptr when this runs; it
// cannot be called from a constructor.
void QVCreditCardReserveRepaymentAutoSwitchCell::init() {
    TableViewCell::init();
    setSelectionStyle(platform::ui::TableViewCellSelectionStyle::None);
    contentView()->setBackgroundColor(QVColor::colorWithValue(0xFFFFFFFF));
    autoSwitch_ = platform::ui::View::make<platform::ui::Switch>();
    autoSwitch_->setAccessibilityIdentifier("creditCardAutoReserveSwitch");
    contentView()->addSubview(autoSwitch_);
    autoDescLabel_ = platform::ui::View::make<platform::ui::Label>();
    autoDescLabel_->setFont(QVFont::fontSize(13));
    autoDescLabel_->setTextColor(QVColor::colorWithValue(0xFF666666));
    autoDescLabel_->setNumberOfLines(2);
    contentView()->addSubview(autoDescLabel_);
    // The cell owns the switch and the switch keeps this handler, so a strong capture would form a
    // cycle and the cell would never be freed.
    std::weak_ptr<QVCreditCardReserveRepaymentAutoSwitchCell> weak =
        std::static_pointer_cast<QVCreditCardReserveRepaymentAutoSwitchCell>(shared_from_this());
    autoSwitch_->addTarget(
        std::weak_ptr<const void>(shared_from_this()),
        [weak](platform::ui::Control& sender) {
            if (auto self = weak.lock()) self->switchEvent(sender.shared_from_this());
        },
        platform::ui::ControlEventValueChanged);
}

void QVCreditCardReserveRepaymentAutoSwitchCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const auto b = contentView()->bounds();
    // The 66 is the switch's width of 51 plus a right margin of 15. In a content view 320 wide and
    // 75 high the switch sits at x 254, y 22 and ends at 305.
    autoSwitch_->setFrame({b.size.width - 66, (b.size.height - 31) / 2, 51, 31});
    // The 96 is the left margin of 15, a gap of 15 and the 66 taken by the switch. At width 320
    // the text runs from 15 to 239, so changing the switch's frame means changing this number too.
    autoDescLabel_->setFrame({15, 0, b.size.width - 96, b.size.height});
}

void QVCreditCardReserveRepaymentAutoSwitchCell::switchEvent(QVSender) {
    // The state is read from the switch itself, so the sender is not needed.
    if (switchBlock_) switchBlock_(autoSwitch_->isOn());
}

// ---- The row's behaviour on its pages

std::shared_ptr<platform::ui::TableViewCell>
QVCreditCardReserveRepaymentAutoSwitchHost::tableView_cellForAutoReserveInfoItem(
    platform::ui::TableView& tableView,
    const std::shared_ptr<QVCreditCardReserveRepaymentAutoReserveInfoItem>& item) {
    using Cell = QVCreditCardReserveRepaymentAutoSwitchCell;
    auto cell = std::dynamic_pointer_cast<Cell>(
        tableView.dequeueReusableCellWithIdentifier(Cell::kIdentifier));
    if (!cell)
        cell = platform::ui::View::make<Cell>(platform::ui::TableViewCellStyle::Default,
                                              std::string(Cell::kIdentifier));
    // Binding sets the state without animation, since a row coming into view is not a change; the
    // later corrections animate. A null item shows as off with an empty description.
    cell->autoSwitch()->setOn(item && item->autoReserveStatus == 1, false);
    cell->autoDescLabel()->setText(item ? item->autoReserveTips : std::string());
    std::weak_ptr<QVBaseViewController> weakScreen = hostScreen();
    auto* host = this;
    // The block is replaced on each binding, so a reused cell does not act for the item it showed
    // before. The message is built when the switch moves, not when the row is bound.
    cell->setSwitchBlock([weakScreen, host, item](bool isOn) {
        auto screen = weakScreen.lock();
        // host is a raw pointer that is usable only while its page lives, so the lock has to
        // succeed before host is touched.
        if (!screen) return;
        platform::ui::endEditing(*screen->view(), true);
        host->handleAutoSwitchEvent(item ? item->displaySwitchMessage() : std::string(), isOn);
    });
    // Later replies correct this row, the one bound last, and not the row that was on show when
    // the request started.
    switchCell_ = cell;
    return cell;
}

void QVCreditCardReserveRepaymentAutoSwitchHost::handleAutoSwitchEvent(const std::string& message,
                                                                       bool isOn) {
    if (!isOn) {
        loadCreditCardReserveRepaymentAutoSwitch(false);
        return;
    }
    auto screen = hostScreen();
    if (!screen) return;
    // The dialog's button keeps the page until the dialog closes.
    auto* host = this;
    screen->showDialogViewWithTitle(
        KQVCreditCardAutoSwitchDialogTitle, message, platform::ui::TextAlignment::Left,
        KQVCreditCardAutoSwitchDialogButton, std::nullopt,
        [screen, host] { host->loadCreditCardReserveRepaymentAutoSwitch(true); });
}

void QVCreditCardReserveRepaymentAutoSwitchHost::loadCreditCardReserveRepaymentAutoSwitch(
    bool isOn) {
    if (!QVUserAccount::sharedUserAccount().isLoginned()) return;
    auto screen = hostScreen();
    if (!screen) return;
    screen->showLoadingAnimation();
    // On is sent as 1 and off as 2, matching the binding, where only status 1 turns the switch on.
    auto request = QVCreditCardReserveRepaymentAutoSwitchRequest::initWithCreditCardId(
        creditCardId(), isOn ? 1 : 2);
    std::weak_ptr<QVBaseViewController> weakScreen = screen;
    auto* host = this;
    request->startRequestWithCompletionBlock(
        [weakScreen, host, isOn](bool failed, std::shared_ptr<QVBaseResponse>,
                                 std::optional<QVRequestError> error) {
            auto screen = weakScreen.lock();
            if (!screen) return;
            if (!failed) {
                // The control already shows the requested state, so success only ends the loading
                // animation.
                screen->hiddenLoadingAnimation();
                return;
            }
            const QVRequestError err = error.value_or(QVRequestError());
            // The server may have switched without our hearing it: show what it holds.
            if (QVTradeOutcomeUnknown::isUnknown(err)) {
                // The animation is left running here, because loadAutoReserveState hides it when
                // its own reply arrives. The fallback is the state before the move: after a
                // switch-on, isOn is true and the fallback is off.
                host->loadAutoReserveState(!isOn);
                return;
            }
            screen->hiddenLoadingAnimation();
            host->showAutoReserveFailure(!isOn, err);
        });
}

// Does not start the loading animation but does hide it on reply, so a caller that wants one shown
// must have started it.
void QVCreditCardReserveRepaymentAutoSwitchHost::loadAutoReserveState(bool fallback) {
    auto screen = hostScreen();
    if (!screen) return;
    std::weak_ptr<QVBaseViewController> weakScreen = screen;
    auto* host = this;
    QVCreditCardReserveRepaymentInfoRequest::initWithCreditCardId(creditCardId())
        ->startRequestWithCompletionBlock(
            [weakScreen, host, fallback](bool failed, std::shared_ptr<QVBaseResponse> response,
                                         std::optional<QVRequestError> error) {
                auto screen = weakScreen.lock();
                if (!screen) return;
                screen->hiddenLoadingAnimation();
                auto parser = QVCreditCardReserveRepaymentInfoParser::jsonParserWithSelfClass();
                // A failed request never feeds the parser. A successful one without a usable item
                // ends in the same fallback below, with a default error when none was supplied.
                if (!failed) parser->setDataDictionary(response ? response->data() : std::nullopt);
                auto info = failed ? nullptr : parser->autoReserveInfoItem();
                if (!info) {
                    host->showAutoReserveFailure(fallback, error.value_or(QVRequestError()));
                    return;
                }
                if (auto cell = host->switchCell())
                    cell->autoSwitch()->setOn(info->autoReserveStatus == 1, true);
            });
}

void QVCreditCardReserveRepaymentAutoSwitchHost::showAutoReserveFailure(
    bool isOn, const QVRequestError& error) {
    // The switch is put back before the screen and the error code are looked at, so it is
    // corrected even when no toast follows.
    if (auto cell = switchCell()) cell->autoSwitch()->setOn(isOn, true);
    auto screen = hostScreen();
    if (screen && !QVPortMgr::isKickedOffline(error.code()))
        screen->showTextToastView(error.messageForError());
}
