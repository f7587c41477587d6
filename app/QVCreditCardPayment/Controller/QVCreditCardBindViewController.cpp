/*
 * Runs the form that adds a credit card: it loads the holder's data, finds the bank from the
 * digits typed, takes an optional reminder day, has the server verify the entries and then pushes
 * the face check. The table is driven by two parallel lists, itemList() and rowKinds_, which have
 * to change together and before the table is told of inserted or deleted rows. Text changes decide
 * when the bank is looked up, when the bank rows come and go and whether the submit button is
 * enabled. The typed values live in the cells' own text fields, so those cells are kept in members
 * and read back on submission. What the server returns is gathered in one shared record, which the
 * face page receives.
 */
#include "QVCreditCardPayment/Controller/QVCreditCardBindViewController.h"

#include <algorithm>

#include "QVBaseLib/QVCommon/QVAppInfo.h"
#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVNetWork/QVBaseResponse.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseLib/QVOcr/QVOcrMgr.h"
#include "QVBaseLib/QVUtils/QVAlertViewMgr.h"
#include "QVBaseLib/QVUtils/QVCameraAuthorityMgr.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVNavigationBar.h"
#include "QVBindCards/Controller/QVChooseBankCardListViewController.h"
#include "QVBindCards/Controller/QVFaceIntroductionViewController.h"
#include "QVBindCards/View/QVBindCardCells.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVCreditCardPayment/Controller/CreditCardBind/QVCreditCardFaceRequests.h"
#include "QVCreditCardPayment/Controller/QVCreditCardPageReply.h"
#include "QVCreditCardPayment/Controller/QVCreditCardPageSetUp.h"
#include "QVCreditCardPayment/Controller/creditCardManage/QVCreditCardRemindDateViewController.h"
#include "QVCreditCardPayment/View/CreditCardBind/QVCreditCardBindCells.h"
#include "QVCreditCardPayment/View/creditCardManage/QVCreditCardManageCells.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/ImagePickerController.h"
#include "platform/ui/Gestures.h"
#include "platform/ui/NavigationController.h"

using namespace platform::ui;

namespace {

// Height of the chooser's sliding container; the same value sizes it and sets how far it rises
// from the page's bottom edge.
constexpr double kBindChooserHeight = 400;
// Seconds for the slide, used both for opening and for closing.
constexpr double kBindChooserSlide = 0.3;

// Drops the spaces that group digits on screen, so "1234 5678 9" becomes "123456789" and its size
// is 9. Other characters, tabs and hyphens included, stay and count towards the length.
std::string creditCardBindWithoutBlanks(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != ' ') out.push_back(c);
    return out;
}

}  // namespace

// The base returns its own type from shared_from_this, hence the cast. The page has to be owned by
// a shared_ptr already, so this can't be used in a constructor.
std::weak_ptr<QVCreditCardBindViewController> QVCreditCardBindViewController::weakSelf() {
    return std::static_pointer_cast<QVCreditCardBindViewController>(shared_from_this());
}

void QVCreditCardBindViewController::viewDidLoad() {
    // The base class sets up first, since setUpSubviews works on the table and the navigation bar.
    // No rows exist until the reply to the last call arrives, so the page starts with an empty
    // table.
    QVTableViewController::viewDidLoad();
    setUpSubviews();
    loadAddInfoRequest();
}

void QVCreditCardBindViewController::setUpSubviews() {
    setTitle(kTitle);
    view()->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    auto bar = navigationBar();
    bar->setBarTitle(kTitle);
    auto self = std::static_pointer_cast<QVCreditCardBindViewController>(shared_from_this());
    bar->setRightBarItemText(
        std::nullopt, std::string("bindcard_phone"), std::string("bindcard_phone"),
        QVTargetAction::make(self, &QVCreditCardBindViewController::handleRightBarItemEvent));
    tableView()->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    tableView()->setAccessibilityIdentifier("creditCardBindTable");
    auto weak = weakSelf();
    // The table belongs to the page, so its tap block holds the page weakly; a strong pointer here
    // would make the two keep each other alive.
    QVCreditCardAddBackgroundTap(tableView(), [weak] {
        if (auto page = weak.lock()) page->handleTapGestureEvent();
    });
}

void QVCreditCardBindViewController::handleRightBarItemEvent(QVSender sender) {
    (void)sender;
    // Only the confirming button places the call; cancelling runs an empty block.
    QVAlertViewMgr::showAlertView(
        shared_from_this(), "呼叫客服", "", "确定", [] { QVAppInfo::callUpCustomService(); },
        "取消", [] {});
}

void QVCreditCardBindViewController::handleTapGestureEvent() { endEditing(*view(), true); }

// ---- First load

void QVCreditCardBindViewController::loadAddInfoRequest() {
    // Without a login nothing is sent and no loading animation starts, so the table stays empty.
    if (!QVUserAccount::sharedUserAccount().isLoginned()) return;
    showLoadingAnimation();
    // The reply splits in two: data goes to handleAddInfoData and an error to
    // handleAddInfoFailure.
    QVCreditCardAddInfoRequest::initWithProjectForAddInfo()->startRequestWithCompletionBlock(
        QVCreditCardPageReply(*this, &QVCreditCardBindViewController::handleAddInfoData,
                              &QVCreditCardBindViewController::handleAddInfoFailure));
}

// The load itself is passed along with the error, so the error display has the step that fetches
// the form again.
void QVCreditCardBindViewController::handleAddInfoFailure(const QVRequestError& error) {
    QVCreditCardShowLoadError(*this, error, &QVCreditCardBindViewController::loadAddInfoRequest);
}

void QVCreditCardBindViewController::handleAddInfoData(const std::optional<nlohmann::json>& data) {
    auto parser = QVCreditCardAddInfoParser::jsonParserWithSelfClass();
    parser->setDataDictionary(data);
    // A reply without the form's record leaves the page as it was.
    if (!parser->addInfoItem()) return;
    // From here the form is rebuilt from nothing. Both lists, the two row flags and the reminder
    // day are reset together, because a flag left true would make insertBankRows or
    // setRemindDateCellShow return early on the new rows.
    addInfoItem_ = parser->addInfoItem();
    bankListModel_ = parser->bankListModel();
    itemList().clear();
    rowKinds_.clear();
    bankCellShow_ = false;
    remindDateCellShow_ = false;
    remindDay_ = 0;
    // The owner row's entry is the loaded record itself, while the fixed rows below just carry
    // their kind as a placeholder. That keeps itemList() as long as rowKinds_.
    itemList().push_back(addInfoItem_);
    rowKinds_.push_back(QVCreditCardBindRowKindOwner);
    // The form starts as owner, card number, tips, button. Tips and button have to stay the last
    // two, since insertBankRows finds its place by counting back from the end.
    for (long kind : {QVCreditCardBindRowKindCardNo, QVCreditCardBindRowKindTips,
                      QVCreditCardBindRowKindButton}) {
        itemList().push_back(std::make_shared<long>(kind));
        rowKinds_.push_back(kind);
    }
    tableView()->reloadData();
}

// ---- Rows

long QVCreditCardBindViewController::rowKindAt(std::size_t index) const {
    // An index past the end gives the unknown kind, which the table methods answer with a plain
    // cell 44 high instead of reading outside the list.
    return index < rowKinds_.size() ? rowKinds_[index] : QVCreditCardBindRowKindUnknown;
}

// Changes the two lists only. The caller has to tell the table afterwards, which lets
// insertBankRows add three rows and report them in one animation.
void QVCreditCardBindViewController::insertRow(std::size_t index, long kind,
                                               std::shared_ptr<void> entry) {
    // An index beyond the end is pulled back to it and so appends. The one limit serves both lists
    // because they have equal length.
    index = std::min(index, rowKinds_.size());
    itemList().insert(itemList().begin() + static_cast<long>(index), std::move(entry));
    rowKinds_.insert(rowKinds_.begin() + static_cast<long>(index), kind);
}

// Opens the bank, spacer and reminder switch rows together. It is reached from a bank lookup, from
// a failed lookup with a long enough number, and from typing the fourteenth digit, so it has to
// tolerate being called when the rows are there.
void QVCreditCardBindViewController::insertBankRows() {
    if (bankCellShow_ || rowKinds_.size() < 2) return;
    // Places the rows just above tips and button. With the four starting rows this is 4 - 2 = 2,
    // so the new rows take 2, 3 and 4, and tips moves from 2 to 5.
    const std::size_t at = rowKinds_.size() - 2;
    // bankInfoItem() creates an empty record when no bank is known yet, so the row can be shown
    // for choosing a bank by hand.
    insertRow(at, QVCreditCardBindRowKindBank, bankInfoItem());
    insertRow(at + 1, QVCreditCardBindRowKindSpace,
              std::make_shared<long>(QVCreditCardBindRowKindSpace));
    insertRow(at + 2, QVCreditCardBindRowKindRemindSwitch,
              std::make_shared<long>(QVCreditCardBindRowKindRemindSwitch));
    setBankCellShow(true);
    const long row = static_cast<long>(at);
    // The row count comes from rowKinds_, so the lists must hold the three rows before this call;
    // otherwise the table's count and the reported insertions would disagree.
    tableView()->insertRowsAtIndexPaths(
        {IndexPath::indexPathForRow(row, 0), IndexPath::indexPathForRow(row + 1, 0),
         IndexPath::indexPathForRow(row + 2, 0)},
        TableViewRowAnimation::Fade);
}

// Undoes insertBankRows and also takes the reminder date row if it is open. The bank, the reminder
// day and the cells of these rows go too, so a later insertion starts fresh.
void QVCreditCardBindViewController::removeBankRows() {
    if (!bankCellShow_) return;
    auto it = std::find(rowKinds_.begin(), rowKinds_.end(), QVCreditCardBindRowKindBank);
    // The flag said shown but no bank row exists: the flag is corrected and the table is left
    // alone.
    if (it == rowKinds_.end()) {
        bankCellShow_ = false;
        return;
    }
    const auto at = static_cast<std::size_t>(it - rowKinds_.begin());
    // Bank, spacer and switch make three rows. With the bank at 2 the date row would be at 5, so
    // if rowKinds_[5] is the date row the range becomes 2 to 5 and four rows go.
    std::size_t count = 3;
    if (at + 3 < rowKinds_.size() && rowKinds_[at + 3] == QVCreditCardBindRowKindRemindDate)
        count = 4;
    // The paths name the rows by their positions before the deletion, as the table expects.
    std::vector<IndexPath> rows;
    for (std::size_t i = 0; i < count; ++i)
        rows.push_back(IndexPath::indexPathForRow(static_cast<long>(at + i), 0));
    itemList().erase(itemList().begin() + static_cast<long>(at),
                     itemList().begin() + static_cast<long>(at + count));
    rowKinds_.erase(rowKinds_.begin() + static_cast<long>(at),
                    rowKinds_.begin() + static_cast<long>(at + count));
    remindDateCellShow_ = false;
    remindDay_ = 0;
    // Dropping the bank makes formComplete false until another is found. Dropping the cells makes
    // the table build new ones, so an old switch position or date text does not come back.
    bankInfoItem_.reset();
    bankCell_.reset();
    remindSwitchCell_.reset();
    remindDateCell_.reset();
    setBankCellShow(false);
    tableView()->deleteRowsAtIndexPaths(rows, TableViewRowAnimation::Fade);
    // No bank is left at this point, so the button can be disabled without checking the form.
    updateOkButton(false);
}

// Sets the flag alone; the rows themselves are changed by insertBankRows and removeBankRows, which
// call this.
void QVCreditCardBindViewController::setBankCellShow(bool show) { bankCellShow_ = show; }

void QVCreditCardBindViewController::setRemindDateCellShow(bool show) {
    // A repeated request for the same state is ignored, which prevents a second date row.
    if (show == remindDateCellShow_) return;
    auto it = std::find(rowKinds_.begin(), rowKinds_.end(), QVCreditCardBindRowKindRemindSwitch);
    // The date row exists only beneath the switch. Without a switch row the method leaves before
    // the flag changes, so flag and rows stay in agreement.
    if (it == rowKinds_.end()) return;
    // One below the switch: with the switch at 4 the date row goes in, or is looked for, at 5.
    const auto at = static_cast<std::size_t>(it - rowKinds_.begin()) + 1;
    remindDateCellShow_ = show;
    if (show) {
        insertRow(at, QVCreditCardBindRowKindRemindDate,
                  std::make_shared<long>(QVCreditCardBindRowKindRemindDate));
        tableView()->insertRowsAtIndexPaths({IndexPath::indexPathForRow(static_cast<long>(at), 0)},
                                            TableViewRowAnimation::Fade);
        return;
    }
    // The kind is checked before erasing, so that a list without the date row does not lose the
    // tips row that would stand in its place.
    if (at < rowKinds_.size() && rowKinds_[at] == QVCreditCardBindRowKindRemindDate) {
        itemList().erase(itemList().begin() + static_cast<long>(at));
        rowKinds_.erase(rowKinds_.begin() + static_cast<long>(at));
        remindDateCell_.reset();
        tableView()->deleteRowsAtIndexPaths({IndexPath::indexPathForRow(static_cast<long>(at), 0)},
                                            TableViewRowAnimation::Fade);
    }
}

// ---- Form state

const std::shared_ptr<QVCreditCardBankInfoItem>& QVCreditCardBindViewController::bankInfoItem() {
    // Created on first use, so callers can dereference the result. Code that needs to know whether
    // a bank was set at all tests the member instead, as formComplete does.
    if (!bankInfoItem_) bankInfoItem_ = std::make_shared<QVCreditCardBankInfoItem>();
    return bankInfoItem_;
}

const std::shared_ptr<QVFaceSignUpPassby>& QVCreditCardBindViewController::faceSignUpPassby() {
    // One record is created on first use and reused, so a second submission overwrites the fields
    // of the first and the face page gets the same object.
    if (!faceSignUpPassby_) faceSignUpPassby_ = std::make_shared<QVFaceSignUpPassby>();
    return faceSignUpPassby_;
}

std::string QVCreditCardBindViewController::cardDigits() const {
    // The cell is built when the table first asks for its row; until then the number counts as
    // empty.
    if (!cardNoCell_) return "";
    return creditCardBindWithoutBlanks(cardNoCell_->creditCardNoTextField->text());
}

std::string QVCreditCardBindViewController::idDigits() const {
    if (!bindOwnerCell_) return "";
    return creditCardBindWithoutBlanks(bindOwnerCell_->textFieldOwnerIDNumber->text());
}

std::string QVCreditCardBindViewController::ownerName() const {
    if (!bindOwnerCell_) return "";
    // The name is taken as typed, spaces included, unlike the card and identity numbers.
    return bindOwnerCell_->textFieldCardOwner->text();
}

bool QVCreditCardBindViewController::formComplete() const {
    // The length is counted without the grouping spaces. 14, 15 and 16 digits pass, 13 and 17 do
    // not.
    const std::size_t digits = cardDigits().size();
    // The bank record may exist but be empty, because insertBankRows creates one for the row, so
    // the name is tested as well as the pointer.
    return bankInfoItem_ && !bankInfoItem_->bankName.empty() && !ownerName().empty() &&
           !idDigits().empty() && digits >= 14 && digits <= 16;
}

void QVCreditCardBindViewController::updateOkButton(bool enabled) {
    // Before the button's row is built there is nothing to set; the cell is created with its
    // button disabled, so a skipped call does not leave it enabled.
    if (bindCardButtonCell_) bindCardButtonCell_->okButton->setEnabled(enabled);
}

// The scan control is offered for an empty number only. The first digit hides its icon and narrows
// it, giving the width to the text; clearing the field brings it back.
void QVCreditCardBindViewController::updateScanButton(std::size_t digits) {
    if (!cardNoCell_) return;
    const bool empty = digits == 0;
    cardNoCell_->setOcrButtonWidth(empty ? QVCreditCardBindCardNoCell::kScanWidth
                                         : QVCreditCardBindCardNoCell::kNarrowScanWidth);
    cardNoCell_->ocrImageView->setHidden(!empty);
    // The narrow button only keeps the field's margin: with no icon it is no control to see.
    cardNoCell_->ocrButton->setHidden(!empty);
    cardNoCell_->ocrButton->setEnabled(empty);
}

// ---- Text entry

void QVCreditCardBindViewController::textFieldDidBeginEditing(TextField& textField) {
    // The event is counted for the card number field alone, recognised by comparing addresses.
    if (cardNoCell_ && &textField == cardNoCell_->creditCardNoTextField.get())
        QVBuriedPointTool::creditCardBindModuleBuriedPointEvent("creditcard01002");
    // Entering a field clears the message left by an earlier refused submission.
    showWarningView(false, "");
}

bool QVCreditCardBindViewController::textField(TextField& textField, TextRange range,
                                               const std::string& string) {
    // A QVTextField does its own formatting and decides whether the edit goes through; other
    // fields accept the edit unchanged.
    if (auto* field = dynamic_cast<QVTextField*>(&textField))
        return field->formatTextField(textField, range, string);
    return true;
}

void QVCreditCardBindViewController::textFieldDidChange(TextField& textField) {
    // The card number is handled by length. Up to 5 digits close the bank rows, 6 and 10 look up
    // the bank, 14 to 16 may enable the button, and the lengths between or above just disable it.
    if (cardNoCell_ && &textField == cardNoCell_->creditCardNoTextField.get()) {
        const std::size_t digits = cardDigits().size();
        if (digits <= 5) {
            if (bankCellShow_) {
                // This has to come before removeBankRows, which lets go of the switch cell.
                if (remindSwitchCell_) remindSwitchCell_->remindSwitch->setOn(false);
                remindDay_ = 0;
                removeBankRows();
            }
            updateScanButton(digits);
            updateOkButton(false);
        } else if (digits == 6 || digits == 10) {
            updateScanButton(digits);
            // The lookup runs at exactly 6 and exactly 10 digits rather than on each key. The
            // second asks again with a longer prefix, and its answer replaces the bank found by
            // the first.
            loadRecognizeRequest();
            updateOkButton(false);
        } else if (digits >= 14 && digits <= 16) {
            // A full-length number with no bank rows yet means that no lookup has opened them.
            // They are opened with an empty bank so that one can be chosen by hand; the button
            // stays disabled until then.
            if (digits == 14 && !bankCellShow_ && rowKinds_.size() > 1) insertBankRows();
            updateOkButton(formComplete());
        } else {
            updateOkButton(false);
        }
        return;
    }
    // A change of name or identity number can complete or break the form, so the whole check is
    // run again.
    updateOkButton(formComplete());
}

// ---- Bank by number

void QVCreditCardBindViewController::loadRecognizeRequest() {
    if (!QVUserAccount::sharedUserAccount().isLoginned()) return;
    // Held weakly: if the page has closed before the answer arrives, the answer is dropped.
    auto weak = weakSelf();
    QVCreditCardBinInfoRequest::initWithCreditCardNo(cardDigits())
        ->startRequestWithCompletionBlock([weak](bool failed,
                                                 std::shared_ptr<QVBaseResponse> response,
                                                 std::optional<QVRequestError> error) {
            auto self = weak.lock();
            if (!self) return;
            if (!failed) {
                self->handleAddRecognizeData(response ? response->data() : std::nullopt);
                return;
            }
            // With 14 or more digits and the rows still closed, a failed lookup opens them for a
            // choice by hand, and that takes the place of an error message.
            if (self->handleBankCellShow()) return;
            const QVRequestError err = error.value_or(QVRequestError());
            // Network errors and ordinary refusals are shown as a toast. Being kicked offline is
            // left without a message here.
            if (err.isNetError() || !QVPortMgr::isKickedOffline(err.code()))
                self->showTextToastView(err.messageForError());
        });
}

void QVCreditCardBindViewController::handleAddRecognizeData(
    const std::optional<nlohmann::json>& data) {
    auto parser = QVCreditCardRecognizeBankParser::jsonParserWithSelfClass();
    parser->setDataDictionary(data);
    // A reply without a bank keeps the one already known, so a second lookup that finds nothing
    // does not erase the first result.
    if (parser->bankInfoItem()) bankInfoItem_ = parser->bankInfoItem();
    if (!bankCellShow_ && rowKinds_.size() > 1) {
        insertBankRows();
    } else if (bankCellShow_) {
        auto it = std::find(rowKinds_.begin(), rowKinds_.end(), QVCreditCardBindRowKindBank);
        // The list entry is replaced along with the member, so both refer to the same record
        // before the row is redrawn.
        if (it != rowKinds_.end())
            itemList()[static_cast<std::size_t>(it - rowKinds_.begin())] = bankInfoItem();
        reloadBankCell();
    }
}

bool QVCreditCardBindViewController::handleBankCellShow() {
    // True means the rows were opened and the caller should stay silent. For example, 14 digits
    // with closed rows gives true, while 13 digits, or rows already open, give false and the
    // caller's message appears.
    if (bankCellShow_ || rowKinds_.size() <= 1 || cardDigits().size() <= 13) return false;
    insertBankRows();
    return true;
}

// ---- Bank chooser

void QVCreditCardBindViewController::handleShowChooseBankcardListEvent() {
    // The chooser is built once and kept for later openings. The page owns it, so both of its
    // blocks hold the page weakly.
    if (!chooseBankCardListViewController_) {
        chooseBankCardListViewController_ =
            ViewController::make<QVChooseBankCardListViewController>();
        chooseBankCardListViewController_->setCardListType(2);
        auto weak = weakSelf();
        chooseBankCardListViewController_->setSelectBankCardEventBlock(
            [weak](const std::shared_ptr<QVBankInfo>& bank) {
                auto self = weak.lock();
                if (!self || !bank || !self->bankListModel_) return;
                // The chooser shows our records as its own; find ours again by the code.
                for (const auto& item : self->bankListModel_->bankList) {
                    // Code and name must both match, and the first match is taken. A bank that is
                    // not in the page's list changes nothing, and the chooser stays open.
                    if (item->bankSimpleCode == bank->bankSimpleCode &&
                        item->bankName == bank->bankName) {
                        self->handleSelectBankCardEvent(item);
                        return;
                    }
                }
            });
        chooseBankCardListViewController_->setCancelChooseBankCardEventBlock([weak] {
            if (auto self = weak.lock()) self->hideChooser();
        });
    }
    // The chooser works with another record type, so name, icon and code are copied across. This
    // is done at each opening, so a list loaded since the last one is picked up.
    QVBankInfoList banks;
    if (bankListModel_) {
        for (const auto& item : bankListModel_->bankList) {
            auto bank = std::make_shared<QVBankInfo>();
            bank->bankName = item->bankName;
            bank->bankIconImageUrl = item->bankIconUrl;
            bank->bankSimpleCode = item->bankSimpleCode;
            banks.push_back(bank);
        }
    }
    auto chooser = chooseBankCardListViewController_;
    chooser->setBankList(banks);
    auto host = view();
    auto panel = chooser->view();
    panel->setFrame(host->bounds());
    host->addSubview(panel);
    const double width = QVDeviceInfo::screenWidth();
    const double height = host->bounds().size.height;
    auto container = chooser->containerView();
    // Starts with its top on the page's bottom edge, out of sight. On a page 800 high the top
    // moves from 800 to 800 - 400 = 400, which leaves the container flush with the bottom.
    container->setFrame(Rect{0, height, width, kBindChooserHeight});
    auto weak = weakSelf();
    View::animateWithDuration(
        kBindChooserSlide,
        [container, width, height] {
            container->setFrame(Rect{0, height - kBindChooserHeight, width, kBindChooserHeight});
        },
        [weak, chooser](bool) {
            if (auto self = weak.lock()) {
                self->addChildViewController(chooser);
                chooser->didMoveToParentViewController(self.get());
            }
        });
}

void QVCreditCardBindViewController::handleSelectBankCardEvent(
    const std::shared_ptr<QVCreditCardBankInfoItem>& item) {
    // A null choice is ignored: the earlier bank remains and the chooser stays open.
    if (!item) return;
    // Stored before the redraw, because reloadBankCell and the form check both read this member.
    bankInfoItem_ = item;
    auto it = std::find(rowKinds_.begin(), rowKinds_.end(), QVCreditCardBindRowKindBank);
    if (it != rowKinds_.end()) itemList()[static_cast<std::size_t>(it - rowKinds_.begin())] = item;
    reloadBankCell();
    hideChooser();
}

void QVCreditCardBindViewController::hideChooser() {
    auto chooser = chooseBankCardListViewController_;
    // Does nothing when the chooser was not created or is not on screen. isViewLoaded is asked
    // before view() so that the check does not touch a view that was not loaded.
    if (!chooser || !chooser->isViewLoaded() || !chooser->view()->superview()) return;
    const double width = QVDeviceInfo::screenWidth();
    const double height = view()->bounds().size.height;
    auto container = chooser->containerView();
    View::animateWithDuration(
        kBindChooserSlide,
        [container, width, height] {
            container->setFrame(Rect{0, height, width, kBindChooserHeight});
        },
        [chooser](bool) {
            // The panel is taken away after the slide has ended; removed earlier, it would vanish
            // without the movement being seen.
            chooser->view()->removeFromSuperview();
            chooser->removeFromParentViewController();
        });
}

void QVCreditCardBindViewController::reloadBankCell() {
    auto it = std::find(rowKinds_.begin(), rowKinds_.end(), QVCreditCardBindRowKindBank);
    if (it == rowKinds_.end()) return;
    const long row = static_cast<long>(it - rowKinds_.begin());
    // If the table's count differs from the list's, row numbers do not yet mean the same thing to
    // both, so no single row is reloaded. The cell and button updates below are skipped too.
    if (tableView()->numberOfRowsInSection(0) != static_cast<long>(rowKinds_.size())) return;
    tableView()->reloadRowsAtIndexPaths({IndexPath::indexPathForRow(row, 0)},
                                        TableViewRowAnimation::None);
    // The cell is kept in a member, so it is given the bank directly as well, whether or not the
    // table has asked for the row again.
    if (bankCell_) bankCell_->setBankInfoItem(bankInfoItem());
    updateOkButton(formComplete());
}

// ---- Scan

void QVCreditCardBindViewController::showOCRViewController() {
    // Without camera permission the scan ends here, with no message from this method.
    if (!QVCameraAuthorityMgr::sharedInstance().deviceCameraAuthorityStatus()) return;
    // Permission alone is not enough: a device may have no camera, and that case is told to the
    // user.
    if (!platform::media::ImagePickerController::isSourceTypeAvailable(
            platform::media::ImagePickerControllerSourceType::Camera)) {
        showTextToastView(kNoCameraMessage);
        return;
    }
    QVOcrMgr().setUpWithController(
        std::static_pointer_cast<QVCreditCardBindViewController>(shared_from_this()));
}

void QVCreditCardBindViewController::scanSuccessful(
    const platform::services::BankCardOcrResult& result) {
    // An empty result counts as a failed scan, and the number already in the field is kept.
    if (result.cardNumber.empty()) {
        showTextToastView(kOcrFailedMessage);
        return;
    }
    if (!cardNoCell_) return;
    cardNoCell_->creditCardNoTextField->setText(result.cardNumber);
    // The steps that typing would trigger are called directly for a scanned number. One of 14 or
    // more characters narrows the scan button and looks up its bank; a shorter one is just placed
    // in the field for the user to complete.
    if (result.cardNumber.size() > 13) {
        updateScanButton(result.cardNumber.size());
        loadRecognizeRequest();
    }
}

// ---- Reminder

void QVCreditCardBindViewController::handleSwitchStatus(bool isOn) {
    QVBuriedPointTool::creditCardBindModuleBuriedPointEvent("creditcard01005");
    endEditing(*view(), true);
    // The day is set before the row appears, since the date cell takes its text from it. Switching
    // on starts at day 1, and 0 stands for no reminder.
    remindDay_ = isOn ? 1 : 0;
    setRemindDateCellShow(isOn);
}

void QVCreditCardBindViewController::handleChangeRemindDateEvent() {
    auto picker = ViewController::make<QVCreditCardRemindDateViewController>();
    picker->setRemindDay(static_cast<long>(remindDay_));
    auto weak = weakSelf();
    // The picker stores this block, so a strong pointer to itself inside it would keep the picker
    // alive for good.
    std::weak_ptr<QVCreditCardRemindDateViewController> weakPicker = picker;
    picker->setCompletionBlock([weak, weakPicker](long day) {
        auto self = weak.lock();
        auto shown = weakPicker.lock();
        if (!self || !shown) return;
        // The visible label is changed directly, which avoids reloading the row; the stored day
        // below gives the same text if the table asks for the cell again.
        if (self->remindDateCell_)
            self->remindDateCell_->remindDatelabel->setText(QVCreditCardRemindDayText(day));
        self->remindDay_ = day;
        shown->handleHiddenEvent();
    });
    remindDateViewController_ = picker;
    picker->showInViewController(shared_from_this());
}

// ---- Submission

void QVCreditCardBindViewController::handleBindCardInfoSubmitEvent(QVSender sender) {
    (void)sender;
    QVBuriedPointTool::creditCardBindModuleBuriedPointEvent("creditcard01006");
    // The keyboard goes before the face check covers the form: left up, it would keep the
    // screens moved for it after the form is gone.
    endEditing(*view(), true);
    // The entries are not checked again here: the button that leads to this step is enabled
    // through formComplete.
    loadCreditVerifyRequest();
}

void QVCreditCardBindViewController::loadCreditVerifyRequest() {
    if (!QVUserAccount::sharedUserAccount().isLoginned()) return;
    showLoadingAnimation();
    const std::string name = ownerName();
    const std::string idNo = idDigits();
    const std::string digits = cardDigits();
    auto& order = *faceSignUpPassby();
    // Bank code and card number are recorded at sending, from the same values the request carries;
    // the reply handler fills in the remaining fields.
    order.simpleBankCode = bankInfoItem()->bankSimpleCode;
    order.cardNo = digits;
    // The page stays until the answer has been handled.
    auto self = std::static_pointer_cast<QVCreditCardBindViewController>(shared_from_this());
    QVCreditCardVerifyRequest::initWithProjectForCreditCardBankSimpleCode(
        bankInfoItem()->bankSimpleCode, digits, name, idNo)
        ->startRequestWithCompletionBlock([self](bool failed,
                                                 std::shared_ptr<QVBaseResponse> response,
                                                 std::optional<QVRequestError> error) {
            // Ends the animation before the outcome is examined, so success and every kind of
            // failure are covered.
            self->hiddenLoadingAnimation();
            if (!failed) {
                self->handleAddVerifyOrderData(response ? response->data() : std::nullopt);
                return;
            }
            const QVRequestError err = error.value_or(QVRequestError());
            if (err.isNetError()) {
                // A network failure is a passing toast. A refusal by the server is written into
                // the form's tips row, where it stays until a field is entered. Being kicked
                // offline shows neither.
                self->showTextToastView(err.messageForError());
            } else if (!QVPortMgr::isKickedOffline(err.code())) {
                self->showWarningView(true, err.messageForError());
            }
        });
}

void QVCreditCardBindViewController::handleAddVerifyOrderData(
    const std::optional<nlohmann::json>& data) {
    auto parser = QVCreditCardVerifyParser::jsonParserWithSelfClass();
    parser->setDataDictionary(data);
    auto& order = *faceSignUpPassby();
    const auto& trade = *parser->tradeInfoItem();
    // These values come from the reply rather than from the text fields, so the face check works
    // with the trade as the server returned it.
    order.name = trade.name;
    order.identity = trade.identity;
    order.tradeNo = trade.tradeNo;
    order.appId = trade.appId;
    order.encodedName = parser->encodedName();
    order.apiUserId = parser->apiUserId();
    order.apiNonce = parser->apiNonce();
    order.apiSign = parser->apiSign();
    // The reminder day doubles as the on/off mark: 0 sends the off value, while a day such as 5
    // sends the on value with 5 as the date.
    if (remindDay_ != 0) {
        order.repaymentRemind = KQVCreditCardRemindOn;
        order.repaymentDate = remindDay_;
    } else {
        order.repaymentRemind = KQVCreditCardRemindOff;
    }
    // Comes last because the next page is given this record, which must be filled by then.
    handleViewController();
}

void QVCreditCardBindViewController::handleViewController() {
    auto face = ViewController::make<QVFaceIntroductionViewController>();
    // The page and the face check share this one record; it is not copied here.
    face->setFaceSignUpPassby(faceSignUpPassby());
    face->setViewType(QVFaceVerifyViewTypeCreditCardAdd);
    face->setOpenerRequests(QVCreditCardFaceRequests::make());
    // Without a navigation controller the new page is not shown and is released when this method
    // returns.
    if (auto nav = navigationController()) nav->pushViewController(face, true);
}

void QVCreditCardBindViewController::showWarningView(bool show, const std::string& message) {
    // The message has its place in the tips row; before that row's cell exists, the call has no
    // effect.
    if (!bindCardTipsCell_) return;
    bindCardTipsCell_->tipsView->setHidden(!show);
    // Hiding also empties the label, so an old message cannot reappear with the view.
    bindCardTipsCell_->tipsLabel->setText(show ? message : std::string());
}

// ---- Table

long QVCreditCardBindViewController::tableView_numberOfRowsInSection(TableView& tableView,
                                                                     long section) {
    (void)tableView, (void)section;
    // The kinds list is the single source for the count, which is why it has to be up to date
    // before the table is told of a change.
    return static_cast<long>(rowKinds_.size());
}

double QVCreditCardBindViewController::tableView_heightForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    (void)tableView;
    // Heights are chosen by kind and not by position, as the positions of tips and button shift
    // when the bank rows open.
    switch (rowKindAt(static_cast<std::size_t>(indexPath.row))) {
        case QVCreditCardBindRowKindOwner:
            return QVCreditCardBindOwnerCell::cellHeight();
        case QVCreditCardBindRowKindBank:
            return QVCreditCardBindBankCell::cellHeight();
        case QVCreditCardBindRowKindSpace:
            return QVCreditCardBindSpaceCell::cellHeight();
        case QVCreditCardBindRowKindCardNo:
            return QVCreditCardBindCardNoCell::cellHeight();
        case QVCreditCardBindRowKindRemindSwitch:
            return QVCreditCardManageRemindSwitchCell::cellHeight();
        case QVCreditCardBindRowKindRemindDate:
            return QVCreditCardManageRemindDateCell::cellHeight();
        case QVCreditCardBindRowKindTips:
            // This form's messages are one line: its row keeps the single-line height.
            return 30;
        case QVCreditCardBindRowKindButton:
            return QVBindCardButtonCell::cellHeight();
        default:
            return 44;
    }
}

std::shared_ptr<TableViewCell> QVCreditCardBindViewController::tableView_cellForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    auto self = std::static_pointer_cast<QVCreditCardBindViewController>(shared_from_this());
    std::weak_ptr<QVCreditCardBindViewController> weak = self;
    auto asDelegate = std::static_pointer_cast<TextFieldDelegate>(self);
    // Reports each edit of a field to textFieldDidChange. The fields sit in cells that the page
    // keeps, so the page is held weakly here.
    auto watchChanges = [weak](const std::shared_ptr<QVTextField>& field) {
        field->addTarget(
            weak,
            [weak](Control& sender) {
                auto page = weak.lock();
                auto* text = dynamic_cast<TextField*>(&sender);
                if (page && text) page->textFieldDidChange(*text);
            },
            ControlEventEditingChanged);
    };
    switch (rowKindAt(static_cast<std::size_t>(indexPath.row))) {
        case QVCreditCardBindRowKindOwner: {
            // The cell is built once and kept, because the typed text lives in its fields. A new
            // cell for each request would lose the entries and register the change handlers again.
            if (!bindOwnerCell_) {
                bindOwnerCell_ = View::make<QVCreditCardBindOwnerCell>(
                    TableViewCellStyle::Default,
                    std::string(QVCreditCardBindOwnerCell::kReuseIdentifier));
                bindOwnerCell_->textFieldOwnerIDNumber->setKeyboardType(KeyboardType::ASCIICapable);
                bindOwnerCell_->textFieldCardOwner->setDelegate(asDelegate);
                bindOwnerCell_->textFieldOwnerIDNumber->setDelegate(asDelegate);
                watchChanges(bindOwnerCell_->textFieldCardOwner);
                watchChanges(bindOwnerCell_->textFieldOwnerIDNumber);
            }
            auto cell = bindOwnerCell_;
            // A known holder's name and number are filled in and locked. Otherwise the fields are
            // opened for typing and their text is left alone, so a redraw does not wipe what was
            // entered.
            if (addInfoItem_ && addInfoItem_->knowsHolder()) {
                cell->textFieldCardOwner->setText(addInfoItem_->userRealName);
                cell->textFieldOwnerIDNumber->setText(addInfoItem_->identifierNo);
                cell->textFieldCardOwner->setEnabled(false);
                cell->textFieldOwnerIDNumber->setEnabled(false);
            } else {
                cell->textFieldCardOwner->setTextFieldType(1);
                cell->textFieldOwnerIDNumber->setTextFieldType(4);
                cell->textFieldCardOwner->setEnabled(true);
                cell->textFieldOwnerIDNumber->setEnabled(true);
            }
            // The block carries its own copy of the explanation and is set again on each pass, so
            // it follows a newly loaded record.
            const std::string tips = addInfoItem_ ? addInfoItem_->tips : std::string();
            cell->setQuestionEventBlock([weak, tips] {
                auto page = weak.lock();
                if (!page) return;
                QVBuriedPointTool::creditCardBindModuleBuriedPointEvent("creditcard01001");
                endEditing(*page->view(), true);
                page->showDialogViewWithTitle(std::string("持卡人说明"), tips, TextAlignment::Left,
                                              std::string("我知道了"));
            });
            return cell;
        }
        case QVCreditCardBindRowKindCardNo: {
            // The delegate, change handler and scan block are attached once, with the cell.
            // cardDigits reads this same field, so the cell has to outlive table reloads.
            if (!cardNoCell_) {
                cardNoCell_ = View::make<QVCreditCardBindCardNoCell>(
                    TableViewCellStyle::Default,
                    std::string(QVCreditCardBindCardNoCell::kReuseIdentifier));
                auto field = cardNoCell_->creditCardNoTextField;
                field->setKeyboardType(KeyboardType::NumberPad);
                field->setTextFieldType(8);
                field->setDelegate(asDelegate);
                watchChanges(field);
                cardNoCell_->setOcrEventBlock([weak] {
                    auto page = weak.lock();
                    if (!page) return;
                    QVBuriedPointTool::creditCardBindModuleBuriedPointEvent("creditcard01003");
                    endEditing(*page->view(), true);
                    page->showOCRViewController();
                });
            }
            return cardNoCell_;
        }
        case QVCreditCardBindRowKindBank: {
            if (!bankCell_)
                bankCell_ = View::make<QVCreditCardBindBankCell>(
                    TableViewCellStyle::Default,
                    std::string(QVCreditCardBindBankCell::kReuseIdentifier));
            // Set on each pass, because the kept cell may still show the bank that was there
            // before a lookup or a choice.
            bankCell_->setBankInfoItem(bankInfoItem());
            bankCell_->setBankEventBlock([weak] {
                auto page = weak.lock();
                if (!page) return;
                QVBuriedPointTool::creditCardBindModuleBuriedPointEvent("creditcard01004");
                endEditing(*page->view(), true);
                page->handleShowChooseBankcardListEvent();
            });
            // The appearance of the bank may be what completes the form, for instance when the
            // lookup answers after the last digit was typed.
            updateOkButton(formComplete());
            return bankCell_;
        }
        case QVCreditCardBindRowKindSpace:
            // The spacer holds no state, so a new one is made each time and none is kept.
            return View::make<QVCreditCardBindSpaceCell>(
                TableViewCellStyle::Default,
                std::string(QVCreditCardBindSpaceCell::kReuseIdentifier));
        case QVCreditCardBindRowKindRemindSwitch: {
            // removeBankRows drops this cell, so after the rows reopen a new switch is built here
            // and the old position is not carried over.
            if (!remindSwitchCell_) {
                remindSwitchCell_ = View::make<QVCreditCardManageRemindSwitchCell>(
                    TableViewCellStyle::Default,
                    std::string(QVCreditCardManageRemindSwitchCell::kReuseIdentifier));
                remindSwitchCell_->leftLabel->setTextColor(QVColor::colorWithValue(0xFF666666));
                remindSwitchCell_->setSwitchBlock([weak](bool isOn) {
                    if (auto page = weak.lock()) page->handleSwitchStatus(isOn);
                });
            }
            return remindSwitchCell_;
        }
        case QVCreditCardBindRowKindRemindDate: {
            if (!remindDateCell_) {
                remindDateCell_ = View::make<QVCreditCardManageRemindDateCell>(
                    TableViewCellStyle::Default,
                    std::string(QVCreditCardManageRemindDateCell::kReuseIdentifier));
                remindDateCell_->leftLabel->setTextColor(QVColor::colorWithValue(0xFF666666));
                remindDateCell_->setRemindDateBlock([weak] {
                    if (auto page = weak.lock()) page->handleChangeRemindDateEvent();
                });
            }
            // Written on each pass from the stored day, so a row just opened by the switch shows
            // day 1 and a later redraw shows the day picked.
            remindDateCell_->remindDatelabel->setText(
                QVCreditCardRemindDayText(static_cast<long>(remindDay_)));
            return remindDateCell_;
        }
        case QVCreditCardBindRowKindTips: {
            if (!bindCardTipsCell_)
                bindCardTipsCell_ = QVBindCardTipsCell::cellWithTableView(tableView);
            return bindCardTipsCell_;
        }
        case QVCreditCardBindRowKindButton: {
            // The handler is added only when the cell is built; adding it on each redraw would
            // make one tap submit several times.
            if (!bindCardButtonCell_) {
                bindCardButtonCell_ = QVBindCardButtonCell::cellWithTableView(tableView);
                bindCardButtonCell_->okButton->setAccessibilityIdentifier("creditCardSubmitButton");
                bindCardButtonCell_->okButton->addTarget(
                    [weak](Control&) {
                        if (auto page = weak.lock()) page->handleBindCardInfoSubmitEvent(nullptr);
                    },
                    ControlEventTouchUpInside);
                bindCardButtonCell_->warningLabel->setText(kWarningText);
                // The form is incomplete when the row is first built; later changes to the number,
                // the holder or the bank enable the button through formComplete.
                bindCardButtonCell_->okButton->setEnabled(false);
            }
            return bindCardButtonCell_;
        }
        default:
            // An unknown kind still gets an empty cell, so the table does not receive a null
            // pointer.
            return View::make<TableViewCell>();
    }
}
