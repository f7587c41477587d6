/*
 * Runs the form that takes a new card's number, bank, phone and SMS code and submits them to
 * replace the bound card. itemList() holds an info item followed by typed rows; the table
 * callbacks turn them into cells, which members keep so later steps can read the fields. The typed
 * card number drives lookups that set bankInfo_ and showType_ and bring the bank row in or out.
 * The SMS request comes before the submission, which needs its checkPowerId_. The submission leads
 * to the face introduction, the result page or, if its outcome is unknown, back to an earlier
 * page.
 */
#include "QVChangeCard/ViewController/Bind/QVChangeCardBindViewController.h"

#include <nlohmann/json.hpp>
#include <tuple>

#include "QVBaseLib/QVCommon/QVAppInfo.h"
#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseLib/QVCommon/QVRegex.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseLib/QVNetWork/QVResponseDataAdapter.h"
#include "QVBaseLib/QVNetworkLib/QVNetInterface.h"
#include "QVBaseLib/QVOcr/QVOcrMgr.h"
#include "QVBaseLib/QVSecurity/QVAppSign.h"
#include "QVBaseLib/QVUtils/QVAlertViewMgr.h"
#include "QVBaseLib/QVUtils/QVCameraAuthorityMgr.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVToastView.h"
#include "QVBindCards/Controller/QVBindCardFormSupport.h"
#include "QVBindCards/Controller/QVBindCardViewController.h"
#include "QVBindCards/Controller/QVFaceIntroductionViewController.h"
#include "QVBindCards/Controller/QVMyBankCardsViewController.h"
#include "QVChangeCard/Model/ProtocolModel/Bind/QVChangeCardBindRequests.h"
#include "QVChangeCard/ViewController/changeCard/QVChangeCardViewController.h"
#include "QVCommonUI/QVPictureAuthCode/QVPictureCodeLayerViewController.h"
#include "QVTradeResult/Controller/QVTradeOutcomeUnknown.h"
#include "QVWireErrorCodes.h"
#include "platform/media/Image.h"
#include "platform/ui/NavigationController.h"

using namespace platform::ui;
using platform::media::Image;
namespace kit = QVBindCardFormSupport;

namespace {

constexpr const char kBindFormNoResponse[] = "您请求的服务暂无响应";
constexpr double kBindFormNoResponseDelay = 3.0;
constexpr double kBindFormPopupSlide = 0.3;
constexpr double kBindFormChooserHeight = 400;
// The first lookup is sent at this many digits; with fewer, textFieldDidChange clears the bank and
// everything that hangs on it.
constexpr std::size_t kBindFormLookupDigits = 6;
// Used in two units: textFieldDidChange compares it with bare digits, to bring up the bank row,
// while handleWarningString compares it with the grouped text, blanks included. A new value moves
// both limits.
constexpr std::size_t kBindFormBankRowDigits = 14;

// A row is a JSON object with nothing but its type. The shared pointer is type-erased, yet
// make_shared recorded how to destroy the object, so it is released correctly; rowTypeAt casts it
// back.
std::shared_ptr<void> bindFormRow(long type) {
    return std::make_shared<nlohmann::json>(nlohmann::json{{KQVChangeCardBindUIType, type}});
}

}  // namespace

// ---- Life

QVChangeCardBindViewController::~QVChangeCardBindViewController() {
    // Passes the raw pointer because self() cannot be used here: shared_from_this() throws once
    // the last owner is gone. The bind-info request named this form as its delegate, so it is
    // withdrawn before the form disappears.
    QVNetInterface::sharedNetInterface().removeConnectionItem(this);
    if (timer_) timer_->setIsOpen(false);
}

// Works only while a shared_ptr owns the form, so neither a constructor nor the destructor may
// call it. Callbacks turn the result into a weak_ptr, so that a pending request or a stored block
// does not keep a closed form alive.
std::shared_ptr<QVChangeCardBindViewController> QVChangeCardBindViewController::self() {
    return std::static_pointer_cast<QVChangeCardBindViewController>(shared_from_this());
}

void QVChangeCardBindViewController::viewDidLoad() {
    QVTableViewController::viewDidLoad();
    // The views come first because both requests show their progress and failures on them. The two
    // answers may arrive in either order: one fills the rows, the other just the two bank panels.
    setUpSubviews();
    loadBindInfoRequest();
    loadBankListRequest();
}

void QVChangeCardBindViewController::setUpSubviews() {
    setTitle(KQVChangeCard);
    auto bar = navigationBar();
    bar->setBarTitle(KQVChangeCard);
    kit::setPhoneBarItem(
        *bar, QVTargetAction::make(self(), &QVChangeCardBindViewController::rightBarItemTapped));
    view()->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    auto table = tableView();
    table->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    table->setBackgroundColor(Color::clear());
    table->setAccessibilityIdentifier("changeCardBindTable");
    table->setTableFooterView(View::make<View>());

    std::weak_ptr<QVChangeCardBindViewController> weak = self();
    tableTap_ = std::make_shared<TapGestureRecognizer>([weak](GestureRecognizer&) {
        if (auto form = weak.lock()) form->handleTapGestureEvent();
    });
    // Lets a tap through to the cell or button under it; otherwise the recognised tap would close
    // the keyboard and cancel the touch the user meant for the control.
    tableTap_->setCancelsTouchesInView(false);
    table->addGestureRecognizer(tableTap_);

    // Has to be set before addServiceFooter, which receives the value as an argument; a later
    // change of the member would not move a footer that is already laid out.
    if (isIPhoneX()) bindTipsLabelBottomConstraint_ = 54;
    const auto footer = kit::addServiceFooter(view(), bindTipsLabelBottomConstraint_,
                                              "银行卡信息由银行加密验证，更换后原卡将解除绑定");
    bindTipsImageView_ = footer.imageView;
    bindTipsLabel_ = footer.label;
    setKeyboardDistancesForScreen();
}

// ---- Small helpers

QVBindCardCellBlock QVChangeCardBindViewController::afterEditingEnds(
    void (QVChangeCardBindViewController::*operation)()) {
    std::weak_ptr<QVChangeCardBindViewController> weak = self();
    // Editing ends before the operation runs, so a panel does not open with the keyboard still up.
    // The form is captured weakly because it holds the cells that store these blocks; a strong
    // capture would make a cycle and neither would be freed.
    return [weak, operation] {
        auto form = weak.lock();
        if (!form) return;
        form->handleTapGestureEvent();
        ((*form).*operation)();
    };
}

std::string QVChangeCardBindViewController::withoutBlanks(const std::string& text) {
    return kit::withoutBlanks(text);
}

std::string QVChangeCardBindViewController::cardNumberText() const {
    // The text as displayed, with its grouping blanks; callers that count digits or send the
    // number strip them first. Until the number row has been built the result is "", which the
    // field checks treat as not filled in.
    return bindCardNumberCell_ ? bindCardNumberCell_->cardNumberTextField->text() : std::string();
}

std::shared_ptr<QVBindCardBankCellBase> QVChangeCardBindViewController::currentBankCell() const {
    // The kind with an area field belongs to showType_ 1, the plain kind to any other value. The
    // result is null until that kind has been built, which callers test for. It can also be a cell
    // whose row has since been removed, because the member keeps it.
    if (showType_ == 1) return bindCardCommunicationsBankCell_;
    return bindCardOtherBankCell_;
}

std::vector<std::shared_ptr<QVBindCardBankCellBase>> QVChangeCardBindViewController::bankCells()
    const {
    // Holds the kinds built so far, none to two. Both are present once the row has switched kind,
    // so updates to arrows, code buttons and cleared fields reach the cell that is out of sight as
    // well.
    std::vector<std::shared_ptr<QVBindCardBankCellBase>> cells;
    if (bindCardCommunicationsBankCell_) cells.push_back(bindCardCommunicationsBankCell_);
    if (bindCardOtherBankCell_) cells.push_back(bindCardOtherBankCell_);
    return cells;
}

std::shared_ptr<QVBankListItem> QVChangeCardBindViewController::bankListItem() {
    if (!bankListItem_) bankListItem_ = std::make_shared<QVBankListItem>();
    return bankListItem_;
}

std::shared_ptr<QVTakePhotoPassby> QVChangeCardBindViewController::takePhotoPassby() {
    // One object serves the whole flow: the SMS request writes province and city into it, the
    // submission adds the card data, and the face introduction receives it. A fresh object in
    // between would lose the area.
    if (!takePhotoPassby_) takePhotoPassby_ = std::make_shared<QVTakePhotoPassby>();
    return takePhotoPassby_;
}

long QVChangeCardBindViewController::rowTypeAt(std::size_t index) {
    if (index >= itemList().size()) return -1;
    // Has to be answered before the JSON cast: row 0 holds a QVBindCardInfoItem, so its pointer
    // must not be read as JSON. Other rows give -1 when they are missing, are not an object or
    // carry no integer type.
    if (index == 0) return QVChangeCardBindRowTypeInfo;
    auto row = itemAt<nlohmann::json>(index);
    if (!row || !row->is_object()) return -1;
    auto it = row->find(KQVChangeCardBindUIType);
    return it != row->end() && it->is_number_integer() ? it->get<long>() : -1;
}

long QVChangeCardBindViewController::bankRowIndex() {
    // Starts at 1 because row 0 is the info item. With info, number, bank, tips and button listed
    // the result is 2; without a bank row it is -1.
    for (std::size_t i = 1; i < itemList().size(); ++i)
        if (rowTypeAt(i) == QVChangeCardBindRowTypeBank) return static_cast<long>(i);
    return -1;
}

void QVChangeCardBindViewController::requestFailed(const std::optional<QVRequestError>& error) {
    // A failure that came without an error is turned into a general one, so there is still a text
    // to show. Being kicked offline ends here without a toast.
    const auto err = error.value_or(QVRequestError::errorWithNSError(std::nullopt));
    if (QVPortMgr::isKickedOffline(err.code())) return;
    showTextToastView(err.messageForError());
}

// ---- Bind information (older protocol)

void QVChangeCardBindViewController::loadBindInfoRequest() {
    // Without a login nothing is sent and no animation starts, so the table keeps the rows it has,
    // which on first load is none.
    if (!QVUserAccount::sharedUserAccount().isLoginned()) return;
    showLoadingAnimation();
    auto builder = QVLoadBindCardInfoBuilder::jsonBuilderWithSelfClass();
    builder->buildPostData();
    auto item = QVConnectionItem::connectionItem(
        builder->requestURL(), builder->postData(),
        std::static_pointer_cast<QVConnectionItemDelegate>(self()));
    item->setHttpHeaders(QVBaseLibCommon::httpStatistics())
        .setConnectionType(QVConnectionTypeLoadBindCardInfo);
    QVNetInterface::sharedNetInterface().addConnectionItem(item);
}

// Receives the outcome of the older-protocol request. The loading animation is hidden first,
// whatever the outcome. A lost connection gets a retry view that asks for the information again,
// since without it the form has no rows.
void QVChangeCardBindViewController::qvConnectionItem(const std::shared_ptr<QVConnectionItem>& item,
                                                      const std::optional<QVNetworkError>& error) {
    hiddenLoadingAnimation();
    if (!error) {
        handleConnectionSuccess(item);
        return;
    }
    if (error->isNetError()) {
        std::weak_ptr<QVChangeCardBindViewController> weak = self();
        showNetworkBadView([weak](bool) {
            if (auto form = weak.lock()) form->loadBindInfoRequest();
        });
        return;
    }
    // Other transport failures still tell the user why the form stays empty.
    QVToastView::sharedToastViewWithText(kBindFormNoResponse)
        ->showInView(view(), kBindFormNoResponseDelay);
}

void QVChangeCardBindViewController::handleConnectionSuccess(
    const std::shared_ptr<QVConnectionItem>& item) {
    auto reply = QVResponseDataAdapter::jsonDictionaryWithData(item->responseData());
    // A body that yields no dictionary leaves the form as it was, without a message.
    if (!reply) return;
    if (item->connectionType() == QVConnectionTypeLoadBindCardInfo) handleBindInfoData(*reply);
}

void QVChangeCardBindViewController::handleBindInfoData(const nlohmann::json& reply) {
    auto parser = QVLoadBindCardInfoParser::jsonParserWithSelfClass();
    parser->setSourceData(reply);
    // The type inside the reply is checked as well as the tag on the connection, so an answer of
    // another kind is not read as bind information.
    if (parser->type() != QVConnectionTypeLoadBindCardInfo) {
        QVToastView::sharedToastViewWithText(kBindFormNoResponse)
            ->showInView(view(), kBindFormNoResponseDelay);
        return;
    }
    if (!parser->isSuccess()) {
        if (QVPortMgr::isKickedOffline(parser->error())) return;
        showTextToastView(parser->message().value_or(kBindFormNoResponse));
        return;
    }
    auto info = parser->bindCardInfoItem();
    phoneDescription_ = info->phoneNumDesc;
    notReceiveCheckCodeDesc_ = info->notReceiveCheckCodeDesc;
    // The list is rebuilt whole, in a fixed order: info, number, the bank row if shown, tips,
    // button. insertBankRow and setBankCellShow count from the end and rely on tips and button
    // being the last two, so a row added after them would break both.
    auto& items = itemList();
    items.clear();
    items.push_back(info);
    items.push_back(bindFormRow(QVChangeCardBindRowTypeCardNumber));
    // A reload (the retry after a lost connection) keeps a bank row that was shown, so the
    // row list and the bank state stay in step.
    if (bankCellShow_) items.push_back(bindFormRow(QVChangeCardBindRowTypeBank));
    items.push_back(bindFormRow(QVChangeCardBindRowTypeTips));
    items.push_back(bindFormRow(QVChangeCardBindRowTypeButton));
    tableView()->reloadData();
}

// ---- Supported banks

void QVChangeCardBindViewController::loadBankListRequest() {
    if (!QVUserAccount::sharedUserAccount().isLoginned()) return;
    showLoadingAnimation();
    std::weak_ptr<QVChangeCardBindViewController> weak = self();
    std::make_shared<QVLoadBankListRequest>()->startRequestWithCompletionBlock(
        [weak](bool failed, std::shared_ptr<QVBaseResponse> response,
               std::optional<QVRequestError> error) {
            auto form = weak.lock();
            if (!form) return;
            form->hiddenLoadingAnimation();
            if (!failed && response) {
                form->handleBankListData(response->data());
                return;
            }
            form->requestFailed(error);
        });
}

void QVChangeCardBindViewController::handleBankListData(const std::optional<nlohmann::json>& data) {
    auto parser = QVBankListParser::jsonParserWithSelfClass();
    parser->setDataDictionary(data);
    bankListItem_ = parser->bankListItem();
    // A missing list becomes an empty one. Both panels are created here if they do not exist yet,
    // so they already hold the banks when the user first opens them.
    const auto list = bankListItem_->bankList.value_or(QVBankInfoList{});
    chooseBankCardListViewController()->setBankList(list);
    bankCardListViewController()->setBankList(list);
}

// ---- Bank by card number

void QVChangeCardBindViewController::loadBankInfoRequest() {
    if (!QVUserAccount::sharedUserAccount().isLoginned()) return;
    // Each lookup takes the next number and its answer counts only while that number is still the
    // newest. If the request at 6 digits is number 1 and the one at 10 digits number 2, a late
    // answer 1 finds 2 here and is dropped.
    const std::uint64_t serial = ++bankLookupSerial_;
    auto request = QVLoadBankInfoRequest::initWithbankCardPreNum(withoutBlanks(cardNumberText()));
    std::weak_ptr<QVChangeCardBindViewController> weak = self();
    request->startRequestWithCompletionBlock(
        [weak, serial](bool failed, std::shared_ptr<QVBaseResponse> response,
                       std::optional<QVRequestError> error) {
            auto form = weak.lock();
            if (!form) return;
            form->hiddenLoadingAnimation();
            // A newer lookup, or a number cut under 6 digits, has made this answer stale.
            if (serial != form->bankLookupSerial_) return;
            if (!failed && response) {
                // The row is brought up before the answer is applied, so handleBankInfoData finds
                // it listed and only has to update it, or rebuild it if the bank needs the other
                // kind.
                form->handleBankCellShow();
                form->handleBankInfoData(response->data());
                return;
            }
            // A failure that has just brought up the bank row says nothing: the bank is picked
            // by hand there.
            if (form->handleBankCellShow()) return;
            form->requestFailed(error);
        });
}

// True only if this call put the row in. It answers false when the row is already up, when the
// form's rows have not loaded, or below 14 digits; the failure path above uses this to choose
// between silence and a message.
bool QVChangeCardBindViewController::handleBankCellShow() {
    if (bankCellShow_ || itemList().size() <= 1) return false;
    if (withoutBlanks(cardNumberText()).size() <= 13) return false;
    insertBankRow();
    return true;
}

void QVChangeCardBindViewController::insertBankRow() {
    // The size test keeps end() - 2 inside the list. With info, number, tips and button, the new
    // row lands at index 2, between number and tips.
    if (bankCellShow_ || itemList().size() < 2) return;
    auto& items = itemList();
    items.insert(items.end() - 2, bindFormRow(QVChangeCardBindRowTypeBank));
    // Comes after the list insertion, because setBankCellShow searches the list for the row and
    // would otherwise just set its flag, without telling the table.
    setBankCellShow(true);
    setNoCodeButtonHidden(false);
}

void QVChangeCardBindViewController::handleBankInfoData(const std::optional<nlohmann::json>& data) {
    auto parser = QVLoadBankInfoParser::jsonParserWithSelfClass();
    parser->setDataDictionary(data);
    auto bank = parser->bankInfo();
    // Kept so that the end of the method can tell whether the row changes kind. Two banks of the
    // same kind share a cell class and need just new contents; a different kind needs a different
    // cell and height.
    const long previousShowType = showType_;
    switch (bank->bankInfoStatus) {
        case QVBankInfoStatusUsable:
            // An area field is shown for the value 1 and for no other. The warning and blocked
            // cases below leave showType_ as it is, put the server's tips on the warning line and
            // still keep the bank; fieldsReady later refuses a blocked one.
            showType_ = bank->showBankAccountArea == 1 ? 1 : 2;
            bankInfo_ = bank;
            break;
        case QVBankInfoStatusWarning:
        case QVBankInfoStatusBlocked:
            handleWarningLabelUpdateEvent(bank->tips);
            bankInfo_ = bank;
            break;
        default:
            // An unknown status changes nothing: bank, kind and row stay as the last usable answer
            // or the user left them.
            return;
    }
    if (!bankCellShow_) {
        insertBankRow();  // the queued insertion builds the row with this bank
        return;
    }
    // The row is up already: it follows the newer answer.
    if (previousShowType == showType_) {
        if (auto cell = currentBankCell()) cell->setBankInfo(bankInfo_);
    } else {
        reloadBankRow();
    }
}

void QVChangeCardBindViewController::reloadBankRow() {
    const long row = bankRowIndex();
    if (row < 0) return;
    kit::reloadSettledRow(*tableView(), row, static_cast<long>(itemList().size()),
                          TableViewRowAnimation::None);
}

void QVChangeCardBindViewController::setBankCellShow(bool show) {
    // Looked up before the list changes, because the table has to be told the position the row had
    // when it was removed.
    const long row = bankRowIndex();
    if (row < 0) {
        bankCellShow_ = show;
        return;
    }
    const auto listed = [](QVChangeCardBindViewController& page) {
        return static_cast<long>(page.itemList().size());
    };
    const auto nothing = [](QVChangeCardBindViewController&) {};
    // The direction comes from the current flag, not from the argument. Callers therefore have to
    // pass the opposite of the present state, as insertBankRow and textFieldDidChange do after
    // testing bankCellShow_. To insert, the list must already contain the row; to remove, it is
    // erased here.
    if (!bankCellShow_) {
        kit::queueRowChange(self(), row, true, listed, nothing);
    } else {
        auto& items = itemList();
        // Tips and button follow the bank row, so it is third from the end: of five rows, index 2.
        // The size test spares the four-row list's info and number rows only together with the
        // bank-row search above.
        if (items.size() > 3) items.erase(items.end() - 3);
        kit::queueRowChange(self(), row, false, listed, nothing);
        bankInfo_.reset();
    }
    bankCellShow_ = show;
}

// Works on a tips cell that exists already. One built later takes the same state from
// bankCellShow_ in cellForTips, so nothing is lost when there is no cell yet.
void QVChangeCardBindViewController::setNoCodeButtonHidden(bool hidden) {
    if (bindCardTipsCell_) bindCardTipsCell_->didNotGetCodeButton->setHidden(hidden);
}

// ---- Warning line and editing

void QVChangeCardBindViewController::handleWarningLabelUpdateEvent(const std::string& text) {
    // Remembered as well as shown, because cellForTips fills a rebuilt tips cell from this member;
    // without it a table reload would wipe the warning.
    warningText_ = text;
    kit::showWarning(bindCardTipsCell_, text);
}

void QVChangeCardBindViewController::clearBankCellDatas() {
    // Both kinds: the fields of a kind not in use must not come back with the row either.
    for (const auto& cell : bankCells()) {
        cell->phoneNumberTextField->setText("");
        cell->verifyCodeTextField->setText("");
    }
}

void QVChangeCardBindViewController::handleTapGestureEvent() {
    // Asking for view() could load it on a page not yet displayed, so the loaded state is tested
    // first.
    if (isViewLoaded()) endEditing(*view(), true);
}

// ---- Scan

void QVChangeCardBindViewController::showOCRViewControllerEvent() {
    if (QVCameraAuthorityMgr::sharedInstance().deviceCameraAuthorityStatus()) {
        QVOcrMgr().setUpWithController(self());
        return;
    }
    showTextToastView("暂不支持拍照功能!");
}

void QVChangeCardBindViewController::scanSuccessful(
    const platform::services::BankCardOcrResult& result) {
    if (result.cardNumber.empty()) {
        showTextToastView("识别失败!");
        return;
    }
    // A scanned number arrives whole, so the lookup is asked for here instead of waiting for the
    // sixth or tenth typed digit. loadBankInfoRequest reads the number back from the field, so the
    // field has to be filled first.
    if (kit::takeScannedNumber(bindCardNumberCell_, result.cardNumber)) loadBankInfoRequest();
}

void QVChangeCardBindViewController::setScanAffordance(bool available) {
    kit::setScanAffordance(bindCardNumberCell_, available);
}

// ---- Table

long QVChangeCardBindViewController::tableView_numberOfRowsInSection(TableView&, long) {
    return static_cast<long>(itemList().size());
}

double QVChangeCardBindViewController::tableView_heightForRowAtIndexPath(
    TableView&, const IndexPath& indexPath) {
    switch (rowTypeAt(static_cast<std::size_t>(indexPath.row))) {
        case QVChangeCardBindRowTypeInfo:
            return QVBindCardTopCell::cellHeight();
        case QVChangeCardBindRowTypeCardNumber:
            return QVBindCardNumberCell::cellHeight();
        case QVChangeCardBindRowTypeBank:
            // Has to choose by the same test as tableView_cellForRowAtIndexPath; otherwise one
            // kind of bank cell would be given the other's height. This is also why a change of
            // showType_ needs reloadBankRow.
            return showType_ == 1 ? QVBindCardCommunicationsBankCell::cellHeight()
                                  : QVBindCardOtherBankCell::cellHeight();
        case QVChangeCardBindRowTypeTips:
            return QVBindCardTipsCell::cellHeight();
        case QVChangeCardBindRowTypeButton:
            return QVBindCardButtonCell::cellHeight();
        default:
            return 44;
    }
}

std::shared_ptr<TableViewCell> QVChangeCardBindViewController::tableView_cellForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    switch (rowTypeAt(row)) {
        case QVChangeCardBindRowTypeInfo:
            return cellForCardInfo(tableView, itemAt<QVBindCardInfoItem>(0));
        case QVChangeCardBindRowTypeCardNumber:
            return cellForCardNumber(tableView);
        case QVChangeCardBindRowTypeBank:
            return showType_ == 1 ? cellForBankShow(tableView) : cellForBankHidden(tableView);
        case QVChangeCardBindRowTypeTips:
            return cellForTips(tableView);
        case QVChangeCardBindRowTypeButton:
            return cellForButton(tableView);
        default:
            return QVTableViewController::tableView_cellForRowAtIndexPath(tableView, indexPath);
    }
}

std::shared_ptr<TableViewCell> QVChangeCardBindViewController::cellForCardInfo(
    TableView& tableView, const std::shared_ptr<QVBindCardInfoItem>& item) {
    auto cell = std::dynamic_pointer_cast<QVBindCardTopCell>(
        tableView.dequeueReusableCellWithIdentifier(QVBindCardTopCell::kIdentifier));
    std::weak_ptr<QVChangeCardBindViewController> weak = self();
    // Settings that stay the same for the cell's lifetime are made once, when it is created; a
    // dequeued cell still has them. Name, identity number and help text depend on the item and are
    // set again on each pass.
    if (!cell) {
        cell = QVBindCardTopCell::cellWithTableView(tableView);
        cell->textFieldOwnerIDNumber->setKeyboardType(KeyboardType::ASCIICapableNumberPad);
        cell->setBindCardCheckSupportCardListButtonBlock(
            afterEditingEnds(&QVChangeCardBindViewController::showSupportBankcardListEvent));
    }
    bindCardTopCell_ = cell;
    kit::fillHolder(*cell, item ? item->realName.value_or("") : std::string(),
                    item ? item->identityCard.value_or("") : std::string(),
                    std::static_pointer_cast<TextFieldDelegate>(self()));
    // The block keeps its own copy of the text, so it does not depend on the item staying in the
    // list; a reload brings the new text in by setting the block again.
    const std::string holderDesc = item ? item->cardHolderDesc : std::string();
    cell->setBindCardCardHolderDescCellButtonBlock([weak, holderDesc] {
        if (auto form = weak.lock()) form->showHelpDialog("持卡人说明", holderDesc);
    });
    return cell;
}

std::shared_ptr<TableViewCell> QVChangeCardBindViewController::cellForCardNumber(
    TableView& tableView) {
    auto cell = std::dynamic_pointer_cast<QVBindCardNumberCell>(
        tableView.dequeueReusableCellWithIdentifier(QVBindCardNumberCell::kIdentifier));
    if (!cell) {
        cell = QVBindCardNumberCell::cellWithTableView(tableView);
        std::weak_ptr<QVChangeCardBindViewController> weak = self();
        auto field = cell->cardNumberTextField;
        kit::setUpCardNumberField(*field, std::static_pointer_cast<TextFieldDelegate>(self()));
        applyCardNumberKeyboardDistance(*field);
        kit::watchEditing(*field, weak);
        cell->setBindCardNumberCellOcrEventBlock(
            afterEditingEnds(&QVChangeCardBindViewController::showOCRViewControllerEvent));
    }
    bindCardNumberCell_ = cell;
    return cell;
}

void QVChangeCardBindViewController::setUpBankCell(
    const std::shared_ptr<QVBindCardBankCellBase>& cell) {
    kit::setUpBankFields(*cell, std::static_pointer_cast<TextFieldDelegate>(self()));
    applyBankKeyboardDistances(*cell);
    kit::watchEditing(*cell->verifyCodeTextField,
                      std::weak_ptr<QVChangeCardBindViewController>(self()));
}

QVChangeCardBindViewController::BankCellBlocks QVChangeCardBindViewController::bankCellBlocks() {
    std::weak_ptr<QVChangeCardBindViewController> weak = self();
    BankCellBlocks blocks;
    blocks.selectBank =
        afterEditingEnds(&QVChangeCardBindViewController::showChooseBankcardListEvent);
    blocks.verifyCode = afterEditingEnds(&QVChangeCardBindViewController::handleVerifyCodeEvent);
    blocks.showTips = [weak] {
        // Reads phoneDescription_ at the moment of the tap, so a description loaded after the cell
        // was built is shown without rebuilding the cell.
        if (auto form = weak.lock()) form->showHelpDialog("手机号说明", form->phoneDescription_);
    };
    return blocks;
}

// A row rebuilt as the other kind keeps what the user typed and the countdown's state.
void QVChangeCardBindViewController::takeOverBankFields(
    const std::shared_ptr<QVBindCardBankCellBase>& cell) {
    std::shared_ptr<QVBindCardBankCellBase> other =
        cell == std::static_pointer_cast<QVBindCardBankCellBase>(bindCardOtherBankCell_)
            ? std::static_pointer_cast<QVBindCardBankCellBase>(bindCardCommunicationsBankCell_)
            : std::static_pointer_cast<QVBindCardBankCellBase>(bindCardOtherBankCell_);
    // There is nothing to take over when the other kind has never been built; the second test
    // keeps a cell from being copied onto itself.
    if (!other || other == cell) return;
    kit::takeOverBankFields(*cell, *other, true);
}

std::shared_ptr<TableViewCell> QVChangeCardBindViewController::cellForBankShow(
    TableView& tableView) {
    auto cell = std::dynamic_pointer_cast<QVBindCardCommunicationsBankCell>(
        tableView.dequeueReusableCellWithIdentifier(QVBindCardCommunicationsBankCell::kIdentifier));
    const bool isNew = !cell;
    if (isNew) {
        cell = QVBindCardCommunicationsBankCell::cellWithTableView(tableView);
        setUpBankCell(cell);
        const auto blocks = bankCellBlocks();
        cell->setBindCardCommunicationsBankSelectBankBlock(blocks.selectBank);
        std::weak_ptr<QVChangeCardBindViewController> weak = self();
        cell->setBindCardCommunicationsBankSelectAreaBlock([weak] {
            auto form = weak.lock();
            if (!form) return;
            form->handleTapGestureEvent();
            // Set before showAreaList, whose reloadData fills the picker for the type chosen here.
            // That extra step is why this block is written out instead of coming from
            // afterEditingEnds.
            form->pickerViewController()->setPickerViewType(QVPickerViewTypeArea);
            form->showAreaList();
        });
        cell->setBindCardCommunicationsBankVerifyCodeBlock(blocks.verifyCode);
        cell->setBindCardCommunicationsBankShowTipsBlock(blocks.showTips);
    }
    cell->setBankInfo(bankInfo_);
    // The chosen area lives in the form, not in the cell, so a cell built after the choice has to
    // be given it again.
    if (!areaString_.empty()) kit::showArea(*cell, areaString_);
    bindCardCommunicationsBankCell_ = cell;
    takeOverBankFields(cell);
    return cell;
}

std::shared_ptr<TableViewCell> QVChangeCardBindViewController::cellForBankHidden(
    TableView& tableView) {
    auto cell = std::dynamic_pointer_cast<QVBindCardOtherBankCell>(
        tableView.dequeueReusableCellWithIdentifier(QVBindCardOtherBankCell::kIdentifier));
    if (!cell) {
        cell = QVBindCardOtherBankCell::cellWithTableView(tableView);
        setUpBankCell(cell);
        const auto blocks = bankCellBlocks();
        cell->setBindCardOtherBankSelectBankBlock(blocks.selectBank);
        cell->setBindCardOtherBankVerifyCodeBlock(blocks.verifyCode);
        cell->setBindCardOtherBankShowTipsBlock(blocks.showTips);
    }
    cell->setBankInfo(bankInfo_);
    // Has to be assigned before takeOverBankFields, which finds the other kind by comparing its
    // argument with this member. Otherwise a new plain cell would not be recognised and the fields
    // typed in the area kind would not be carried over.
    bindCardOtherBankCell_ = cell;
    takeOverBankFields(cell);
    return cell;
}

std::shared_ptr<TableViewCell> QVChangeCardBindViewController::cellForTips(TableView& tableView) {
    auto cell = QVBindCardTipsCell::cellWithTableView(tableView);
    std::weak_ptr<QVChangeCardBindViewController> weak = self();
    cell->setBindCardDidnotGetVerifyCodeBlock([weak] {
        auto form = weak.lock();
        if (!form) return;
        form->handleTapGestureEvent();
        form->showHelpDialog("收不到验证码", form->notReceiveCheckCodeDesc_);
    });
    // Restores the warning and the visibility of the missing-code button from the form's state,
    // since this cell may replace one that was showing both.
    kit::fillTips(*cell, warningText_, bankCellShow_);
    bindCardTipsCell_ = cell;
    return cell;
}

std::shared_ptr<TableViewCell> QVChangeCardBindViewController::cellForButton(TableView& tableView) {
    auto cell = std::dynamic_pointer_cast<QVBindCardButtonCell>(
        tableView.dequeueReusableCellWithIdentifier(QVBindCardButtonCell::kIdentifier));
    if (!cell) {
        cell = QVBindCardButtonCell::cellWithTableView(tableView);
        std::weak_ptr<QVChangeCardBindViewController> weak = self();
        cell->okButton->addTarget(
            weak,
            [weak](Control& sender) {
                if (auto form = weak.lock())
                    form->handleBindCardInfoSubmitEvent(sender.shared_from_this());
            },
            ControlEventTouchUpInside);
        cell->okButton->setTitle(kNextTitle, ControlStateNormal);
        // Next stays off until handleSendSmsData turns it on, as a submission needs the identifier
        // that comes with the code. This is done just for a new cell, so redrawing a reused one
        // does not switch an enabled button off again.
        cell->okButton->setEnabled(false);
    }
    bindCardButtonCell_ = cell;
    return cell;
}

void QVChangeCardBindViewController::showHelpDialog(const std::string& title,
                                                    const std::string& message) {
    handleTapGestureEvent();
    showDialogViewWithTitle(title, message, TextAlignment::Left, std::string("我知道了"));
}

// ---- Text fields

void QVChangeCardBindViewController::textFieldDidBeginEditing(TextField& textField) {
    kit::pickKeyboard(textField, bindCardTopCell_);
    if (bindCardCommunicationsBankCell_ && bindCardOtherBankCell_ &&
        bindCardCommunicationsBankCell_->verifyCodeButton->isEnabled() &&
        bindCardOtherBankCell_->verifyCodeButton->isEnabled())
        handleWarningLabelUpdateEvent("");
}

bool QVChangeCardBindViewController::textField(TextField& textField, TextRange range,
                                               const std::string& string) {
    // Fields of the app's own type format the change themselves and decide whether it is accepted;
    // any other field takes the change as typed.
    if (auto* field = dynamic_cast<QVTextField*>(&textField))
        return field->formatTextField(textField, range, string);
    return true;
}

void QVChangeCardBindViewController::textFieldDidChange(TextField& textField) {
    if (bindCardNumberCell_ && &textField == bindCardNumberCell_->cardNumberTextField.get()) {
        // Counts digits without the grouping blanks. While a 16-digit number is typed, 6 and 10
        // digits each start a lookup and 14 brings up the bank row if no answer has done so; the
        // other counts from 6 up do nothing. Deleting passes through the same counts and repeats
        // their actions.
        const std::size_t n = withoutBlanks(textField.text()).size();
        if (n == kBindFormLookupDigits || n == 10) {
            loadBankInfoRequest();
        } else if (n == kBindFormBankRowDigits) {
            insertBankRow();
        } else if (n < kBindFormLookupDigits) {
            // A lookup still on its way must not bring the cleared bank back.
            ++bankLookupSerial_;
            if (bankCellShow_) {
                setNoCodeButtonHidden(true);
                // Called only while the row is up, as setBankCellShow would insert rather than
                // remove otherwise. The cells outlive their row, so their phone and code are
                // cleared separately afterwards.
                setBankCellShow(false);
                clearBankCellDatas();
            }
            // Repeats the reset made with the removal, for the case where a bank was set while no
            // row was shown. Kind 2 makes the next bank row start without an area field.
            bankInfo_.reset();
            showType_ = 2;
            handleWarningLabelUpdateEvent("");
            // Scanning is offered only while the field is empty: one digit is enough to withdraw
            // it, and deleting the last one brings it back.
            setScanAffordance(n == 0);
        }
        return;
    }
    kit::capSmsCode(textField, bankCells());
}

// ---- Pop-ups

std::shared_ptr<QVSupportBandCardListViewController>
QVChangeCardBindViewController::bankCardListViewController() {
    if (!bankCardListViewController_)
        bankCardListViewController_ = ViewController::make<QVSupportBandCardListViewController>();
    return bankCardListViewController_;
}

std::shared_ptr<QVChooseBankCardListViewController>
QVChangeCardBindViewController::chooseBankCardListViewController() {
    // Created on first use and then kept, so the bank list given by handleBankListData and the
    // selection block survive each closing of the panel.
    if (chooseBankCardListViewController_) return chooseBankCardListViewController_;
    auto chooser = ViewController::make<QVChooseBankCardListViewController>();
    chooser->setCardListType(1);
    std::weak_ptr<QVChangeCardBindViewController> weak = self();
    chooser->setSelectBankCardEventBlock([weak](const std::shared_ptr<QVBankInfo>& bank) {
        if (auto form = weak.lock()) form->handleSelectBankCardEvent(bank);
    });
    chooseBankCardListViewController_ = chooser;
    return chooser;
}

std::shared_ptr<QVPickerViewController> QVChangeCardBindViewController::pickerViewController() {
    if (pickerViewController_) return pickerViewController_;
    auto picker = ViewController::make<QVPickerViewController>();
    std::weak_ptr<QVChangeCardBindViewController> weak = self();
    picker->setPickerViewConfirmBlock([weak](const std::any& choice) {
        if (auto form = weak.lock()) form->handlePickerViewSelectButtonEvent(choice);
    });
    picker->setPickerViewCancelBlock([weak] {
        if (auto form = weak.lock()) form->handlePickerViewCancel();
    });
    pickerViewController_ = picker;
    return picker;
}

void QVChangeCardBindViewController::showSupportBankcardListEvent() {
    bankCardListViewController()->showInViewController(self());
}

void QVChangeCardBindViewController::showChooseBankcardListEvent() {
    auto chooser = chooseBankCardListViewController();
    kit::setBankArrows(bankCells(), "bank_idf");
    std::weak_ptr<QVChangeCardBindViewController> weak = self();
    chooser->setCancelChooseBankCardEventBlock([weak] {
        if (auto form = weak.lock()) form->handleChooseBankCardListViewControllerDismiss();
    });
    // Laid over the form first, so the panel is seen while it slides up.
    chooser->showInViewController(self());
    kit::slidePanelUp(chooser->containerView(), kBindFormChooserHeight, kBindFormPopupSlide);
}

void QVChangeCardBindViewController::handleChooseBankCardListViewControllerDismiss() {
    // Reads the member rather than the creating accessor, so that a dismissal does not build a
    // chooser just to hide it.
    auto chooser = chooseBankCardListViewController_;
    if (!chooser) return;
    kit::slidePanelDown(
        chooser->containerView(), kBindFormChooserHeight, kBindFormPopupSlide,
        [cells = bankCells()] { kit::setBankArrows(cells, "bank_left_icon"); },
        [chooser](bool) { chooser->handleHiddenEvent(); });
}

void QVChangeCardBindViewController::handleSelectBankCardEvent(const std::any& choice) {
    // The pointer form of any_cast returns null on another type instead of throwing. The type must
    // match exactly, so the value has to be wrapped as a shared_ptr<QVBankInfo>. A null bank is
    // ignored too, and the panel stays open.
    auto bank = std::any_cast<std::shared_ptr<QVBankInfo>>(&choice);
    if (!bank || !*bank) return;
    // A bank picked by hand is newer than any lookup still on its way.
    ++bankLookupSerial_;
    bankInfo_ = *bank;
    // showType_ is not touched, so the picked bank goes into whichever kind of row is already up.
    if (auto cell = currentBankCell()) cell->setBankInfo(bankInfo_);
    handleChooseBankCardListViewControllerDismiss();
}

void QVChangeCardBindViewController::showAreaList() {
    auto picker = pickerViewController();
    picker->reloadData();
    if (bindCardCommunicationsBankCell_)
        bindCardCommunicationsBankCell_->areaArrowImageView->setImage(Image::named("bank_idf"));
    picker->showInViewController(self());
    kit::slidePanelUp(picker->containerView(), QVPickerViewController::panelHeight(),
                      kBindFormPopupSlide);
}

void QVChangeCardBindViewController::handlePickerViewSelectButtonEvent(const std::any& choice) {
    // A choice that is not a string changes no area and just closes the picker. A string is kept
    // in the form, where the field checks and the SMS request read it.
    if (auto area = std::any_cast<std::string>(&choice)) {
        areaString_ = *area;
        if (bindCardCommunicationsBankCell_) kit::showArea(*bindCardCommunicationsBankCell_, *area);
    }
    handlePickerViewCancel();
}

void QVChangeCardBindViewController::handlePickerViewCancel() {
    auto picker = pickerViewController_;
    if (!picker) return;
    auto cell = bindCardCommunicationsBankCell_;
    if (cell) cell->areaArrowImageView->setImage(Image::named("bank_left_icon"));
    kit::slidePanelDown(
        picker->containerView(), QVPickerViewController::panelHeight(), kBindFormPopupSlide,
        [cell] { kit::setBankArrows({cell}, "bank_left_icon"); },
        [picker](bool) { picker->handleHiddenEvent(); });
}

void QVChangeCardBindViewController::handleRightBarItemEvent() {
    QVAlertViewMgr::showAlertView(
        self(), "呼叫客服", "", "确定", [] { QVAppInfo::callUpCustomService(); }, "取消", nullptr);
}

// ---- Field checks

std::optional<std::string> QVChangeCardBindViewController::handleWarningString() {
    const std::string name = bindCardTopCell_ ? bindCardTopCell_->textFieldCardOwner->text() : "";
    const std::string idNo =
        bindCardTopCell_ ? bindCardTopCell_->textFieldOwnerIDNumber->text() : "";
    const std::string card = cardNumberText();
    auto bankCell = currentBankCell();
    const std::string phone = bankCell ? bankCell->phoneNumberTextField->text() : "";
    const std::string code = bankCell ? bankCell->verifyCodeTextField->text() : "";
    if (name.empty()) return "请输入持卡人姓名";
    if (idNo.empty()) return "请输入身份证号码";
    if (card.empty()) return "请输入卡号";
    // The grouped text: 12 digits show as 14 characters.
    if (card.size() < kBindFormBankRowDigits) return "请输入正确的卡号";
    if (!bankInfo_ || bankInfo_->bankName.empty()) return "请选择银行";
    // An area is demanded only for the kind that shows an area field; asking for it elsewhere
    // would leave the user with nothing to fill in.
    if (showType_ == 1 && areaString_.empty()) return "请选择开户地区";
    if (phone.empty()) return "请输入手机号";
    if (!QVRegex::validatePhoneNumber(withoutBlanks(phone))) return "请输入正确的11位手机号码";
    // Has to stay the last check, with exactly the text that fieldsReady compares. There this
    // message means that all the other fields passed, which is what allows a code to be requested
    // before one has been typed.
    if (code.empty()) return "请输入验证码";
    return std::nullopt;
}

std::string QVChangeCardBindViewController::handlePhoneNumberString() {
    auto cell = currentBankCell();
    return cell ? withoutBlanks(cell->phoneNumberTextField->text()) : std::string();
}

std::string QVChangeCardBindViewController::handleVerifyCodeString(bool encrypted) {
    auto cell = currentBankCell();
    const std::string code = cell ? cell->verifyCodeTextField->text() : std::string();
    if (!encrypted) return code;
    // A failed encryption gives "", not the plain code.
    return QVAppSign::encryptWithRSA(code).value_or("");
}

// ---- SMS code

bool QVChangeCardBindViewController::fieldsReady(bool codeNeeded) {
    // Returns without touching the warning line, so the tips that handleBankInfoData put there for
    // the blocked bank are not replaced by a field message or cleared.
    if (bankInfo_ && bankInfo_->bankInfoStatus == QVBankInfoStatusBlocked) return false;
    const auto message = handleWarningString();
    // When a code is being requested, the missing-code message is expected and let through. The
    // submission passes true, and then the same message stops it.
    if (message && (codeNeeded || *message != "请输入验证码")) {
        handleWarningLabelUpdateEvent(*message);
        return false;
    }
    handleWarningLabelUpdateEvent("");
    return true;
}

void QVChangeCardBindViewController::handleVerifyCodeEvent() {
    if (fieldsReady(false)) loadSendSmsRequest();
}

void QVChangeCardBindViewController::loadSendSmsRequest(const std::string& validateCode,
                                                        const std::string& openId) {
    if (!QVUserAccount::sharedUserAccount().isLoginned()) return;
    showLoadingAnimation();
    std::string province;
    std::string city;
    // Both stay empty for a bank without an area field. They are written to the shared object even
    // then, so that an area from an earlier bank of the other kind does not linger and reach the
    // submission.
    if (showType_ == 1) std::tie(province, city) = kit::provinceAndCity(areaString_);
    auto passby = takePhotoPassby();
    passby->bankProvince = province;
    passby->bankCity = city;
    const std::string name = bindCardTopCell_ ? bindCardTopCell_->textFieldCardOwner->text() : "";
    const std::string idNo =
        bindCardTopCell_ ? withoutBlanks(bindCardTopCell_->textFieldOwnerIDNumber->text()) : "";
    auto request = QVChangeCardSendSmsRequest::initWithRealName(
        name, idNo, withoutBlanks(cardNumberText()), province, city,
        bankInfo_ ? bankInfo_->bankName : std::string(),
        bankInfo_ ? bankInfo_->bankSimpleCode : std::string(), handlePhoneNumberString());
    // Takes the picture code and its identifier when the server demanded one; the plain path from
    // handleVerifyCodeEvent relies on the default arguments. The callback in codeRequestCompletion
    // calls this method a second time with the user's answer.
    request->setPictureCode(validateCode, openId);
    request->startRequestWithCompletionBlock(
        codeRequestCompletion(&QVChangeCardBindViewController::handleSendSmsData, true));
}

void QVChangeCardBindViewController::handleSendSmsData(const std::optional<nlohmann::json>& data) {
    auto parser = QVChangeCardSendSmsParser::jsonParserWithSelfClass();
    parser->setDataDictionary(data);
    if (bindCardButtonCell_) bindCardButtonCell_->okButton->setEnabled(true);
    // Kept for the submission, which sends it with the typed code. A later SMS request overwrites
    // it, so it belongs to the code most recently sent.
    checkPowerId_ = parser->checkPowerId();
    handleVerifyButtonStatus(static_cast<long>(kCountdownSeconds));
    beginTimer();
    handleWarningLabelUpdateEvent(kCodeSentText);
}

void QVChangeCardBindViewController::beginTimer() {
    // One countdown at a time.
    if (timer_) timer_->setIsOpen(false);
    timer_ = std::make_shared<QVCountTimeTimer>();
    timer_->setIsOpen(true);
    timer_->setDelegate(std::static_pointer_cast<QVCountTimeTimerDelegate>(self()));
    // Reports offset 0 by hand, so that the buttons show the countdown at once instead of waiting
    // for the timer's first tick.
    notifyCountTimeCallBack(*timer_, 0);
}

void QVChangeCardBindViewController::notifyCountTimeCallBack(QVCountTimeTimer&, double timeOffset) {
    // The comparison is strict: at exactly kCountdownSeconds the button is still refreshed and
    // stays disabled, and the first later tick ends the countdown.
    if (timeOffset > kCountdownSeconds) {
        closeTimer();
        return;
    }
    handleVerifyButtonStatus(kit::secondsLeft(kCountdownSeconds, timeOffset));
}

void QVChangeCardBindViewController::handleVerifyButtonStatus(long seconds) {
    // Both kinds: a row rebuilt as the other kind must not offer a second code meanwhile.
    kit::setVerifyCodeButtons(bankCells(), false, kit::resendTitle(seconds));
}

void QVChangeCardBindViewController::closeTimer() {
    if (timer_) timer_->setIsOpen(false);
    // Dropping the timer matches beginTimer, which makes a new one for each code. Both kinds of
    // bank cell get their button back, including one that is not on screen.
    timer_.reset();
    kit::setVerifyCodeButtons(bankCells(), true, kGetCodeTitle);
}

// ---- Submission

std::string QVChangeCardBindViewController::cardLine(const std::shared_ptr<QVBankInfo>& bank,
                                                     const std::string& cardNo,
                                                     const std::string& province,
                                                     const std::string& city) {
    const std::string name = bank ? bank->bankName : std::string();
    const std::string code = bank ? bank->bankSimpleCode : std::string();
    // Five fields in a fixed order. Missing ones stay empty but keep their separators, so
    // positions do not shift: bank "Bank", code "BK" and no area give
    // "Bank|6222021234567890|BK||".
    return name + "|" + cardNo + "|" + code + "|" + province + "|" + city;
}

void QVChangeCardBindViewController::handleBindCardInfoSubmitEvent(QVSender) {
    handleTapGestureEvent();
    if (fieldsReady(true)) loadBindAuthRequest();
}

void QVChangeCardBindViewController::loadBindAuthRequest() {
    if (!QVUserAccount::sharedUserAccount().isLoginned()) return;
    showLoadingAnimation();
    const std::string cardNo = withoutBlanks(cardNumberText());
    auto passby = takePhotoPassby();
    // Province and city are the ones stored when the code was requested, so the line matches what
    // that request carried. If encryption fails, userInfo becomes "".
    passby->userInfo = QVAppSign::encryptWithRSA(
                           cardLine(bankInfo_, cardNo, passby->bankProvince, passby->bankCity))
                           .value_or("");
    passby->identityNo =
        bindCardTopCell_ ? withoutBlanks(bindCardTopCell_->textFieldOwnerIDNumber->text()) : "";
    // The object is completed before the request goes out, because the face introduction may be
    // opened straight from the answer and is handed this same object.
    passby->bankInfo = bankInfo_;
    passby->cardNo = cardNo;
    auto request = QVChangeCardBindAuthRequest::initWithPhoneVerCode(
        handleVerifyCodeString(false), checkPowerId_,
        bankInfo_ ? bankInfo_->bankSimpleCode : std::string(), cardNo);
    request->startRequestWithCompletionBlock(
        codeRequestCompletion(&QVChangeCardBindViewController::handleBindAuthData, false));
}

// Builds the completion shared by the SMS request and the submission. onData takes the successful
// answer and, compared as a member pointer, also tells which request failed. The order of the
// failure branches matters: a submission without a response must be caught before the network
// branch, which would merely offer a reload and leave open whether the card was replaced.
QVRequestCompletionBlock QVChangeCardBindViewController::codeRequestCompletion(
    void (QVChangeCardBindViewController::*onData)(const std::optional<nlohmann::json>&),
    bool refusalDisablesNext) {
    std::weak_ptr<QVChangeCardBindViewController> weak = self();
    return
        [weak, onData, refusalDisablesNext](bool failed, std::shared_ptr<QVBaseResponse> response,
                                            std::optional<QVRequestError> error) {
            auto form = weak.lock();
            if (!form) return;
            form->hiddenLoadingAnimation();
            if (!failed && response) {
                ((*form).*onData)(response->data());
                return;
            }
            // The card may have been replaced: the change-card page shows what the server
            // holds before the form can send it again.
            if (onData == &QVChangeCardBindViewController::handleBindAuthData &&
                (!response || QVTradeOutcomeUnknown::isUnknown(error.value_or(QVRequestError())))) {
                QVTradeOutcomeUnknown::show(form, [weak] {
                    if (auto again = weak.lock()) again->returnToChangeCardPage();
                });
                return;
            }
            // Reached by a failed SMS request, or by a submission that did get a response and
            // whose outcome is not classed as unknown.
            if (error && error->isNetError()) {
                // The retry reloads the form's texts; the code is not asked again by itself.
                form->showNetworkBadView([weak](bool) {
                    if (auto again = weak.lock()) again->loadBindInfoRequest();
                });
                return;
            }
            // Stands after the network branch, so a lost connection leaves Next as it was while a
            // refused code request switches it off. A refused submission passes false, so the user
            // can correct a field and press Next again.
            if (refusalDisablesNext && form->bindCardButtonCell_)
                form->bindCardButtonCell_->okButton->setEnabled(false);
            // Past the bank phone's first few codes the server asks for a picture code: the
            // form offers it, and asks again with the answer.
            if (onData == &QVChangeCardBindViewController::handleSendSmsData && error &&
                error->code() == KQVErrorCodeCaptchaInvalid) {
                form->handleWarningLabelUpdateEvent(error->messageForError());
                QVPictureCodeLayerViewController::showInViewController(
                    form, [weak](const std::string& openId, const std::string& code) {
                        // The order is reversed on purpose of the signatures: the layer hands over
                        // the identifier first, while loadSendSmsRequest takes the code first.
                        // Both are strings, so the compiler would not notice a mix-up.
                        if (auto again = weak.lock()) again->loadSendSmsRequest(code, openId);
                    });
                return;
            }
            form->requestFailed(error);
        };
}

void QVChangeCardBindViewController::returnToChangeCardPage() {
    // Looks for the cards page through the whole stack before trying the change-card entry, so the
    // cards page wins wherever the two stand. That is why there are two loops and not one that
    // tests for both.
    auto nav = navigationController();
    if (nav) {
        // The cards page reloads the bound card as it shows; the entry above it keeps the
        // card it was opened with, the old one once the server has replaced it.
        for (const auto& screen : nav->viewControllers()) {
            if (!std::dynamic_pointer_cast<QVMyBankCardsViewController>(screen)) continue;
            nav->popToViewController(screen, true);
            return;
        }
        for (const auto& screen : nav->viewControllers()) {
            auto entry = std::dynamic_pointer_cast<QVChangeCardViewController>(screen);
            if (!entry) continue;
            // Unlike the cards page, the entry does not refresh itself on return, so the request
            // is started here before popping to it.
            entry->loadDataNetRequest();
            nav->popToViewController(entry, true);
            return;
        }
    }
    // Neither page is on the stack, or there is no navigation controller: the form stays and loads
    // its own information again.
    loadBindInfoRequest();
}

void QVChangeCardBindViewController::handleBindAuthData(const std::optional<nlohmann::json>& data) {
    auto parser = QVChangeCardBindAuthParser::jsonParserWithSelfClass();
    parser->setDataDictionary(data);
    auto item = parser->bindAuthItem();
    // Status 1 sends the user through the face introduction before the replacement is finished;
    // any other value goes straight to the result page. The card number is read from the field
    // again, without its blanks.
    if (item->assetsStatus == 1) {
        auto passby = std::make_shared<QVFaceSignUpPassby>();
        passby->encodedName = item->encodedName;
        passby->cardNo = withoutBlanks(cardNumberText());
        showFaceIntroductionViewController(passby);
        return;
    }
    showChangeCardResultViewController();
}

void QVChangeCardBindViewController::showFaceIntroductionViewController(
    const std::shared_ptr<QVFaceSignUpPassby>& passby) {
    auto nav = navigationController();
    if (!nav) return;
    auto face = ViewController::make<QVFaceIntroductionViewController>();
    face->setFaceSignUpPassby(passby);
    // Hands over the same object that loadBindAuthRequest filled, so the following screens get the
    // card line, identity number and bank without asking for them again. It has to be set before
    // the push.
    face->setTakePhotoPassby(takePhotoPassby());
    face->setViewType(QVFaceVerifyViewTypeChangeCard);
    nav->pushViewController(face, true);
}

void QVChangeCardBindViewController::showChangeCardResultViewController() {
    auto nav = navigationController();
    if (!nav) return;
    QVChangeCardResultParams params;
    params.bankcardName = bankInfo_ ? bankInfo_->bankName : std::string();
    // Blanks are removed because QVChangeCardResultTopCell::cardText cuts by characters: a
    // 19-digit number grouped by fours and ending in "0123" would end in " 123" there.
    params.bankcardNumber = withoutBlanks(cardNumberText());
    params.bankcardIconUrl = bankInfo_ ? bankInfo_->bankIconImageUrl : std::string();
    // The screen is made by its registered name, which spares this file the result page's class.
    // If no screen comes back, nothing is pushed and the form stays.
    if (auto result = QVAppRoutes::makeScreen(KQVChangeCardResultViewControllerName, params))
        nav->pushViewController(result, true);
}
