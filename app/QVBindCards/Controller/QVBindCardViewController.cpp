/*
 * Runs the form that binds a bank card or changes one, from the holder's details through an SMS
 * code to the outcome screens. A table is driven by cellList_, whose bank row comes and goes with
 * the typed card number, while bankInfo_ and bankType_ decide what that row holds. A code request
 * must succeed first, because its identifier, kept in checkPowerId_, is what the submit request
 * verifies the typed code against. Three requests travel as connection items answered in
 * qvConnectionItem; the bank list, bank lookup and submit use completion blocks. Callbacks mostly
 * hold the page weakly and do nothing once it is gone.
 */
#include "QVBindCards/Controller/QVBindCardViewController.h"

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
#include "QVBaseUI/QVDialogViewController.h"
#include "QVBaseUI/QVToastView.h"
#include "QVBindCards/Controller/QVBindCardFormSupport.h"
#include "QVBindCards/Controller/QVCardBoundCheck.h"
#include "QVBindCards/Controller/QVFaceIntroductionViewController.h"
#include "QVBindCards/Controller/QVMyBankCardsViewController.h"
#include "QVBindCards/Model/QVMyBankCardListRequests.h"
#include "QVBuildSettings.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVCommonUI/QVPictureAuthCode/QVPictureCodeLayerViewController.h"
#include "QVPayPassword/Controller/QVSetPayPasswordController.h"
#include "QVTradeResult/Controller/QVTradeOutcomeUnknown.h"
#include "QVWireErrorCodes.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/media/Image.h"
#include "platform/media/ImagePickerController.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"

using namespace platform::ui;
using platform::media::Image;
namespace kit = QVBindCardFormSupport;

namespace {
constexpr const char kBindCardModule[] = "account";
constexpr const char kBindCardNoResponse[] = "您请求的服务暂无响应";
// Handed to showInView with each busy indicator; the reply handlers hide the toast themselves, so
// a prompt answer ends the indicator earlier.
constexpr double kBindCardBusyToastDelay = 30;
constexpr double kBindCardToastDelay = 1.5;
constexpr double kBindCardNoResponseDelay = 3.0;
// Asked after a bind whose answer was lost: the server holds no bound card.
constexpr const char kBindCardNotBoundText[] = "银行卡尚未绑定，请重新获取验证码";
// Compared with the elapsed time the timer reports, so an offset of exactly 60 still refreshes the
// button title and only a larger one ends the countdown.
constexpr double kBindCardCountdownSeconds = 60;
constexpr double kBindCardPickerSlide = 0.25;
constexpr double kBindCardPopupSlide = 0.3;
constexpr std::uint64_t kBindCardLayerDealingBirthday = 4;

void bindCardOwnEvent(const char* eventId) {
    QVBuriedPointTool::buriedPointEvent(std::string(kBindCardModule), std::string(eventId));
}

void bindCardBothEvent(const char* eventId) {
    QVBuriedPointTool::accountModuleBuriedPointEvent(eventId);
}

// The hotline as people read it: 400-844-2096.
std::string bindCardHotlineDisplay() {
    // Only a ten-digit number is grouped, as 3, 3 and 4 digits. Another length is returned as
    // stored, which also keeps substr(6) from throwing on a short string.
    const std::string digits = KQVCustomerServiceHotline;
    if (digits.size() != 10) return digits;
    return digits.substr(0, 3) + "-" + digits.substr(3, 3) + "-" + digits.substr(6);
}
}  // namespace

// ---- Life

QVBindCardViewController::~QVBindCardViewController() {
    // Pending connection items are withdrawn first, since they name this page as the delegate for
    // their replies. closeTimer can run here because it touches only members and cells; code that
    // calls self() could not, as no shared owner is left and shared_from_this would throw.
    QVNetInterface::sharedNetInterface().removeConnectionItem(this);
    closeTimer();
}

// Works only while a shared_ptr owns the page, so not in a constructor or destructor. Callbacks
// that the page or its children store take a weak copy of the result, since a strong one would
// keep the page alive through its own members.
std::shared_ptr<QVBindCardViewController> QVBindCardViewController::self() {
    return std::static_pointer_cast<QVBindCardViewController>(shared_from_this());
}

// The table must exist before reloadData, so setupSubviews comes before the rows are filled in.
// The bank list reply hands its list to picker_, which is made further down, so this method relies
// on that reply arriving after it has returned.
void QVBindCardViewController::viewDidLoad() {
    QVBaseViewController::viewDidLoad();
    auto me = self();
    platform::NotificationCenter::defaultCenter().addObserver<QVBindCardViewController>(
        me, ApplicationDidEnterBackgroundNotification,
        [](QVBindCardViewController& page, const platform::Notification&) {
            page.handelTextFiledResignFirstResponderEvent();
        });
    setupSubviews();
    loadBankListNetRequest();
    loadMyBankCardListNetRequest();
    loadBindCardInfoNetRequest();
    // The form starts without a bank row. setBankCellShow later puts it at index 2, between the
    // number and the tips, and other methods address it by that fixed index, so rows above it must
    // not change.
    cellList_ = {QVBindCardRowKindTop, QVBindCardRowKindNumber, QVBindCardRowKindTips,
                 QVBindCardRowKindReward, QVBindCardRowKindButton};
    tableView_->reloadData();

    picker_ = ViewController::make<QVPickerViewController>();
    // The page owns the picker and the picker owns these blocks, so a strong pointer to the page
    // would form a cycle that never frees either of them.
    std::weak_ptr<QVBindCardViewController> weak = me;
    picker_->setPickerViewConfirmBlock([weak](const std::any& choice) {
        if (auto page = weak.lock()) page->handlePickerViewSelectButtonEvent(choice);
    });
    picker_->setPickerViewCancelBlock([weak] {
        if (auto page = weak.lock()) page->handlePickerViewCancel();
    });
    addChildViewController(picker_);
    view()->addSubview(picker_->view());
    // The picker is parked one full screen height below the top edge, so it is part of the page
    // but out of sight. handleShowAreaList moves it into view and setPickerHidden sends it back to
    // this same place.
    picker_->view()->setFrame(Rect{0, QVDeviceInfo::screenHeight(), QVDeviceInfo::screenWidth(),
                                   QVDeviceInfo::screenHeight()});
    picker_->didMoveToParentViewController(this);

    tableTap_ = std::make_shared<TapGestureRecognizer>([weak](GestureRecognizer&) {
        if (auto page = weak.lock()) page->handelTextFiledResignFirstResponderEvent();
    });
    // The tap recognizer only ends editing. Letting touches through keeps the buttons and fields
    // inside the cells working when the same tap lands on them.
    tableTap_->setCancelsTouchesInView(false);
    tableView_->addGestureRecognizer(tableTap_);
}

void QVBindCardViewController::setupSubviews() {
    const std::string title = bindBankcardType_ == QVBindBankcardTypeChangeCard
                                  ? std::string(KQVChangeCard)
                                  : std::string(KQVAddBankCard);
    setTitle(title);
    view()->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    auto bar = navigationBar();
    bar->setBarTitle(title);
    kit::setPhoneBarItem(
        *bar, QVTargetAction::make(self(), &QVBindCardViewController::rightBarItemTapped));

    const auto bounds = view()->bounds();
    // The table starts at this offset and loses the same amount of height. With a view 812 high
    // and an offset of 88, the table is 724 high and ends at the bottom edge.
    tableViewTopConstraint_ = isIPhoneX() ? 88 : QVNavigationBar::navigationBarHeight();
    serviceLabelBottomConstraint_ = isIPhoneX() ? 54 : 20;
    const double top = tableViewTopConstraint_;
    tableView_ = View::make<TableView>(Rect{0, top, bounds.size.width, bounds.size.height - top},
                                       TableViewStyle::Plain);
    tableView_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    tableView_->setBackgroundColor(Color::clear());
    tableView_->setAccessibilityIdentifier("bindCardTable");
    tableView_->setTableFooterView(View::make<View>());
    auto me = self();
    tableView_->setDataSource(std::static_pointer_cast<TableViewDataSource>(me));
    tableView_->setDelegate(std::static_pointer_cast<TableViewDelegate>(me));
    view()->addSubview(tableView_);

    const auto footer = kit::addServiceFooter(view(), serviceLabelBottomConstraint_,
                                              "银行卡信息由银行加密验证，橙木舟不会保存您的密码");
    advertisementImageView_ = footer.imageView;
    bindcardServiceLabel_ = footer.label;
    setKeyboardDistancesForScreen();
    // An empty item stands in until the bind-card info reply brings the real one, so the reward
    // row's height and contents are worked out from an object and not from null.
    rewardItem_ = std::make_shared<QVBindCardNewUserRewardItem>();
    bankFaceVerify_ = 0;
}

// Runs for a push as well as for a pop, so the keyboard and picker are put away before another
// screen covers the form. The countdown is left running here, and it goes on while a following
// screen is shown.
void QVBindCardViewController::viewWillDisappear(bool animated) {
    QVBaseViewController::viewWillDisappear(animated);
    handelTextFiledResignFirstResponderEvent();
    setPickerHidden(true);
    bindCardOwnEvent("account000");
}

// The countdown is stopped before the pop so that no further tick reaches a page on its way out.
// Requests still under way are not cancelled here; the destructor withdraws the connection items.
void QVBindCardViewController::handleBackEvent(QVSender) {
    bindCardOwnEvent("account002");
    closeTimer();
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

std::string QVBindCardViewController::digitsOfText(const std::string& text) {
    return kit::withoutBlanks(text);
}

// bankType_ picks between the two kinds of bank cell. Both pointers stay set after a switch, so
// typed values should be read through this method and not from either member. The result is null
// until the row has first been built, and callers check for that.
std::shared_ptr<QVBindCardBankCellBase> QVBindCardViewController::currentBankCell() const {
    if (bankType_ == 1) return bindCardCommunicationsBankCell_;
    return bindCardOtherBankCell_;
}

// Returns the text as displayed, with its grouping blanks. Callers that need plain digits pass it
// through digitsOfText; checkBeforeRequest measures the grouped length on purpose. Without a cell
// the answer is empty, which the checks treat as not filled in.
std::string QVBindCardViewController::cardNumberText() const {
    return bindCardNumberCell_ ? bindCardNumberCell_->cardNumberTextField->text() : std::string();
}

std::string QVBindCardViewController::phoneNumberText() const {
    auto cell = currentBankCell();
    return cell ? cell->phoneNumberTextField->text() : std::string();
}

std::string QVBindCardViewController::smsCodeText() const {
    auto cell = currentBankCell();
    return cell ? cell->verifyCodeTextField->text() : std::string();
}

// ---- Start requests

void QVBindCardViewController::loadBankListNetRequest() {
    QVToastView::sharedToastViewWWithIndicatorAndText("")->showInView(view(),
                                                                      kBindCardBusyToastDelay);
    std::weak_ptr<QVBindCardViewController> weak = self();
    std::make_shared<QVLoadBankListRequest>()->startRequestWithCompletionBlock(
        [weak](bool failed, std::shared_ptr<QVBaseResponse> response,
               std::optional<QVRequestError> error) {
            auto page = weak.lock();
            if (!page) return;
            QVToastView::sharedToastView()->hide();
            if (!failed && response) {
                page->handleLoadBankListResponse(response->data());
                return;
            }
            // A failure may come without an error object, so a general one is built to make sure
            // there is a message to show.
            const auto err = error.value_or(QVRequestError::errorWithNSError(std::nullopt));
            if (QVPortMgr::isKickedOffline(err.code())) return;
            page->showTextToastView(err.messageForError());
        });
}

void QVBindCardViewController::handleLoadBankListResponse(
    const std::optional<nlohmann::json>& data) {
    auto parser = QVBankListParser::jsonParserWithSelfClass();
    parser->setDataDictionary(data);
    // A reply without a list counts as an empty list. The two calls below create the support list
    // and the chooser if they do not exist yet, so both already hold the banks when the user first
    // opens them.
    bankList_ = parser->bankListItem()->bankList.value_or(QVBankInfoList{});
    picker_->setBankList(bankList_);
    supportBandCardListViewController()->setBankList(bankList_);
    chooseBankCardListViewController()->setBankList(bankList_);
    tableView_->reloadData();
}

// The type given here is what qvConnectionItem switches on when the reply arrives, and what
// envelopeIsOwn compares with the parsed reply. A new request type therefore needs its own case
// there, or its reply is dropped in the default branch.
void QVBindCardViewController::sendConnectionItem(const std::string& url, const std::string& body,
                                                  QVConnectionType type) {
    auto item = QVConnectionItem::connectionItem(
        url, body, std::static_pointer_cast<QVConnectionItemDelegate>(self()));
    item->setConnectionType(type).setIsLimitTime(false).setHttpHeaders(
        QVBaseLibCommon::httpStatistics());
    QVNetInterface::sharedNetInterface().addConnectionItem(item);
}

void QVBindCardViewController::loadMyBankCardListNetRequest() {
    QVToastView::sharedToastViewWWithIndicatorAndText("")->showInView(view(),
                                                                      kBindCardBusyToastDelay);
    auto builder = QVLoadMyBankCardListBuilder::jsonBuilderWithSelfClass();
    // The reply is used here only to prefill the holder's name and identity number; the cards
    // themselves are not shown on this form.
    builder->buildPostData(1);
    sendConnectionItem(builder->requestURL(), builder->postData(),
                       KQVLoadMyBankCardListConnectionType);
}

void QVBindCardViewController::loadBindCardInfoNetRequest() {
    QVToastView::sharedToastViewWWithIndicatorAndText("")->showInView(view(),
                                                                      kBindCardBusyToastDelay);
    auto builder = QVLoadBindCardInfoBuilder::jsonBuilderWithSelfClass();
    builder->buildPostData();
    sendConnectionItem(builder->requestURL(), builder->postData(),
                       QVConnectionTypeLoadBindCardInfo);
}

void QVBindCardViewController::qvConnectionItem(const std::shared_ptr<QVConnectionItem>& item,
                                                const std::optional<QVNetworkError>& error) {
    // Hidden before the outcome is looked at, so the busy indicator goes away on every path below,
    // including an unreadable reply or an unknown type.
    QVToastView::sharedToastView()->hide();
    if (error) {
        // Every transport failure is told, not only the no-network ones.
        showTextToastView(error->errorMessage().empty() ? std::string(kBindCardNoResponse)
                                                        : error->errorMessage());
        // When the code request itself fails in transport, submit is switched off as well. It
        // comes on again only when a later code request succeeds in handleCmbcBindcardResponse.
        if (item->connectionType() == QVConnectionTypeCmbcBindcard) {
            handleWarningLabelUpdateEvent("");
            if (bindCardButtonCell_) bindCardButtonCell_->okButton->setEnabled(false);
        }
        return;
    }
    auto reply = QVResponseDataAdapter::jsonDictionaryWithData(item->responseData());
    if (!reply) {
        // A reply that cannot be read still tells the user the request came to nothing.
        QVToastView::sharedToastViewWithText(kBindCardNoResponse)
            ->showInView(view(), kBindCardNoResponseDelay);
        return;
    }
    switch (item->connectionType()) {
        case KQVLoadMyBankCardListConnectionType:
            handleLoadMyBankCardListResponse(*reply);
            break;
        case QVConnectionTypeCmbcBindcard:
            handleCmbcBindcardResponse(*reply);
            break;
        case QVConnectionTypeLoadBindCardInfo:
            handleLoadBindCardInfoResponse(*reply);
            break;
        default:
            break;
    }
}

// Guards each connection reply against being read as an answer to a different request. The type
// parsed from the reply must equal the type that was sent; otherwise the user gets the no-response
// toast, and the caller must stop before using any field.
bool QVBindCardViewController::envelopeIsOwn(const QVJsonParser& parser, QVConnectionType type) {
    if (parser.type() == type) return true;
    QVToastView::sharedToastViewWithText(kBindCardNoResponse)
        ->showInView(view(), kBindCardNoResponseDelay);
    return false;
}

void QVBindCardViewController::handleLoadMyBankCardListResponse(const nlohmann::json& reply) {
    auto parser = QVLoadMyBankCardListParser::jsonParserWithSelfClass();
    parser->setSourceData(reply);
    if (!envelopeIsOwn(*parser, KQVLoadMyBankCardListConnectionType)) return;
    if (!parser->isSuccess()) {
        if (QVPortMgr::isKickedOffline(parser->error())) return;
        QVToastView::sharedToastViewWithText(parser->message().value_or(kBindCardNoResponse))
            ->showInView(view(), kBindCardToastDelay);
        return;
    }
    // The holder's details are taken only when the status is 1. The bind-card info reply writes
    // the same two fields, so when both carry details the one that arrives last is what the top
    // row shows.
    auto info = parser->authenticationInfo();
    if (info && info->showAuthenticationStatus == 1) {
        cardOwnerName_ = info->name;
        cardOwnerIdNo_ = info->idCard;
        tableView_->reloadData();
    }
}

void QVBindCardViewController::handleLoadBindCardInfoResponse(const nlohmann::json& reply) {
    auto parser = QVLoadBindCardInfoParser::jsonParserWithSelfClass();
    parser->setSourceData(reply);
    if (!envelopeIsOwn(*parser, QVConnectionTypeLoadBindCardInfo)) return;
    if (!parser->isSuccess()) {
        if (QVPortMgr::isKickedOffline(parser->error())) return;
        QVToastView::sharedToastViewWithText(parser->message().value_or(kBindCardNoResponse))
            ->showInView(view(), kBindCardToastDelay);
        return;
    }
    auto info = parser->bindCardInfoItem();
    // The help texts are stored whatever the flags say, because the help buttons need them for
    // users who have neither a certification nor a reward to show.
    cardHolderDesc_ = info->cardHolderDesc;
    phoneNumDesc_ = info->phoneNumDesc;
    notReceiveCheckCodeDesc_ = info->notReceiveCheckCodeDesc;
    auto reward = parser->bindCardNewUserRewardItem();
    // Either flag is enough to take the holder's details and the reward together. A missing name
    // or identity number then becomes empty text and replaces an earlier value. The reload makes
    // the table ask again for the reward row's height, which depends on the new item.
    if (info->showCertification == 1 || reward->showStatus == 1) {
        cardOwnerName_ = info->realName.value_or("");
        cardOwnerIdNo_ = info->identityCard.value_or("");
        rewardItem_ = reward;
        tableView_->reloadData();
    }
}

// ---- Card number and bank lookup

void QVBindCardViewController::textFieldDidChange(TextField& textField) {
    // Decisions use the digit count without blanks. Below 6 the bank is forgotten; exactly 6 and
    // exactly 10 start a lookup, the second with a longer prefix; 14 shows the bank row even if no
    // lookup has answered. Counts in between, such as 7 to 9, change nothing, and deleting back to
    // 10 looks the bank up again.
    if (bindCardNumberCell_ && &textField == bindCardNumberCell_->cardNumberTextField.get()) {
        const std::string digits = digitsOfText(textField.text());
        const std::size_t count = digits.size();
        // The scan icon shows only while the field is empty.
        setScanAffordance(count == 0);
        if (count < 6) {
            // A lookup still on its way must not bring the cleared bank back.
            ++bankLookupSerial_;
            if (bankCellShow_) setBankCellShow(false);
            bankInfo_.reset();
            bankType_ = 0;
            handleWarningLabelUpdateEvent("");
        } else if (count == 6 || count == 10) {
            loadBankInfoNetRequest();
        } else if (count == 14) {
            if (!bankCellShow_) setBankCellShow(true);
        }
        return;
    }
    kit::capSmsCode(textField, {bindCardCommunicationsBankCell_, bindCardOtherBankCell_});
}

void QVBindCardViewController::setScanAffordance(bool available) {
    kit::setScanAffordance(bindCardNumberCell_, available);
}

void QVBindCardViewController::loadBankInfoNetRequest() {
    // Each lookup takes the next serial and its reply is compared with the current one. If the
    // lookup at 6 digits took serial 1 and the one at 10 digits took 2, a late answer to the first
    // finds 2 and returns untouched. Clearing the number or picking a bank by hand also raises the
    // serial, which retires a lookup without cancelling it.
    const std::uint64_t serial = ++bankLookupSerial_;
    auto request = QVLoadBankInfoRequest::initWithbankCardPreNum(digitsOfText(cardNumberText()));
    std::weak_ptr<QVBindCardViewController> weak = self();
    request->startRequestWithCompletionBlock(
        [weak, serial](bool failed, std::shared_ptr<QVBaseResponse> response,
                       std::optional<QVRequestError> error) {
            auto page = weak.lock();
            if (!page) return;
            // Only the newest lookup speaks: an older one's late reply would replace its bank.
            if (serial != page->bankLookupSerial_) return;
            QVToastView::sharedToastView()->hide();
            if (!failed && response) {
                page->handleBankCellShow();
                page->handleLoadBankInfoResponse(response->data());
                return;
            }
            // A failed lookup still lets the user go on once 14 digits are typed, since the row
            // then opens for choosing a bank by hand. When the row has only just appeared for that
            // reason it takes the place of the error toast; in other cases the error is shown.
            const bool wasShown = page->bankCellShow_;
            page->handleBankCellShow();
            if (!wasShown && page->bankCellShow_) return;
            const auto err = error.value_or(QVRequestError::errorWithNSError(std::nullopt));
            if (QVPortMgr::isKickedOffline(err.code())) return;
            page->showTextToastView(err.messageForError());
        });
}

void QVBindCardViewController::handleBankCellShow() {
    // The row is opened only if it is not there yet, because setBankCellShow does not check this
    // itself. Fewer than 14 digits leave the form as it is.
    if (!bankCellShow_ && digitsOfText(cardNumberText()).size() >= 14) setBankCellShow(true);
}

void QVBindCardViewController::handleLoadBankInfoResponse(
    const std::optional<nlohmann::json>& data) {
    auto parser = QVLoadBankInfoParser::jsonParserWithSelfClass();
    parser->setDataDictionary(data);
    auto bank = parser->bankInfo();
    // The row's state is read before the next line may open it, and the bank type before the
    // usable branch may change it. applyBankToRow needs both old values to tell a fresh row from
    // one already on screen.
    const bool rowWasShown = bankCellShow_;
    if (!bankCellShow_) setBankCellShow(true);
    const long previousBankType = bankType_;
    if (bank->bankInfoStatus == QVBankInfoStatusUsable) {
        bankInfo_ = bank;
        // Exactly 1 selects the bank cell with an account area; every other value falls back to 0
        // and the plain cell.
        bankType_ = bank->showBankAccountArea == 1 ? 1 : 0;
        applyBankToRow(rowWasShown, previousBankType);
        handleWarningLabelUpdateEvent("");
    } else if (bank->bankInfoStatus == QVBankInfoStatusWarning ||
               bank->bankInfoStatus == QVBankInfoStatusBlocked) {
        // A bank with a warning and a blocked one are both remembered along with their tip.
        // Keeping the blocked one matters: its status is what makes the get-code and submit
        // handlers return at once.
        handleWarningLabelUpdateEvent(bank->tips);
        bankInfo_ = bank;
    } else if (!bank->tips.empty()) {
        // A bank the server does not know still says why.
        handleWarningLabelUpdateEvent(bank->tips);
    }
}

void QVBindCardViewController::applyBankToRow(bool rowWasShown, long previousBankType) {
    // Three cases are told apart. A row that was not shown needs nothing, a row of the same type
    // gets the new bank in its existing cell, and a change of type needs a different cell class.
    // Going from 0 to 1, for example, reloads the row, and the table then builds the cell with the
    // account area.
    if (!rowWasShown) return;  // the pending insertion builds the row with this bank
    if (previousBankType == bankType_) {
        if (auto cell = currentBankCell()) cell->setBankInfo(bankInfo_);
        kit::reloadSettledRow(*tableView_, 2, static_cast<long>(cellList_.size()),
                              TableViewRowAnimation::None);
    } else {
        reloadBankCell();
    }
}

void QVBindCardViewController::setBankCellShow(bool show) {
    // Callers must check bankCellShow_ first. Showing turns top, number, tips, reward, button into
    // the same list with the bank at index 2, so 5 rows become 6. A second show would add another
    // bank row, and a hide without one would erase the tips row.
    if (show)
        cellList_.insert(cellList_.begin() + 2, QVBindCardRowKindBank);
    else
        cellList_.erase(cellList_.begin() + 2);
    // The list is already changed when the row change is queued, and the row count is passed as a
    // function, so it can be read when the change is carried out instead of being fixed now. The
    // second function ties the button for a missing code to the bank row: it is hidden whenever
    // the row is.
    kit::queueRowChange(
        self(), 2, show,
        [](QVBindCardViewController& page) { return static_cast<long>(page.cellList_.size()); },
        [show](QVBindCardViewController& page) {
            if (page.bindCardTipsCell_)
                page.bindCardTipsCell_->didNotGetCodeButton->setHidden(!show);
        });
    bankCellShow_ = show;
}

void QVBindCardViewController::reloadBankCell() {
    // Without a visible row there is nothing to reload. A later insertion builds the cell from the
    // current bankType_ and bankInfo_, so a change made in the meantime is not lost.
    if (!bankCellShow_) return;
    kit::reloadSettledRow(*tableView_, 2, static_cast<long>(cellList_.size()),
                          TableViewRowAnimation::Fade);
}

// ---- Scan

void QVBindCardViewController::handleShowOcrViewControllerEvent(
    const std::shared_ptr<QVBindCardNumberCell>& cell) {
    if (!cell) return;
    bindCardBothEvent("account019");
    // Permission is asked about before the camera's presence, and a negative answer ends the scan
    // here with no message from this page. The scanned number is taken up later in scanSuccessful.
    if (!QVCameraAuthorityMgr::sharedInstance().deviceCameraAuthorityStatus()) return;
    if (platform::media::ImagePickerController::isSourceTypeAvailable(
            platform::media::ImagePickerControllerSourceType::Camera)) {
        QVOcrMgr().setUpWithController(self());
    } else {
        QVToastView::sharedToastViewWithText("暂不支持拍照功能!")
            ->showInView(view(), kBindCardToastDelay);
    }
}

void QVBindCardViewController::scanSuccessful(const platform::services::BankCardOcrResult& result) {
    if (result.cardNumber.empty()) {
        showTextToastView("识别失败!");
        return;
    }
    // A lookup is started directly when the number was taken, so the bank does not depend on the
    // user typing past the 6 or 10 digit marks.
    if (kit::takeScannedNumber(bindCardNumberCell_, result.cardNumber)) loadBankInfoNetRequest();
    // Marks the form as filled by scanning. Submit then reports one more event, and nothing here
    // sets the mark back if the number is edited by hand afterwards.
    buriedPointType_ = 1;
}

// ---- Bank and area by hand

std::shared_ptr<QVChooseBankCardListViewController>
QVBindCardViewController::chooseBankCardListViewController() {
    // The chooser is made once and reused. It starts with whatever bankList_ holds, possibly
    // nothing, and handleLoadBankListResponse gives it the full list later. Its block holds the
    // page weakly because the page owns the chooser.
    if (chooser_) return chooser_;
    chooser_ = ViewController::make<QVChooseBankCardListViewController>();
    chooser_->setCardListType(1);
    chooser_->setBankList(bankList_);
    std::weak_ptr<QVBindCardViewController> weak = self();
    chooser_->setSelectBankCardEventBlock([weak](const std::shared_ptr<QVBankInfo>& bank) {
        if (auto page = weak.lock()) page->handleSelectBankCardEvent(bank);
    });
    return chooser_;
}

std::shared_ptr<QVSupportBandCardListViewController>
QVBindCardViewController::supportBandCardListViewController() {
    if (!supportList_) {
        supportList_ = ViewController::make<QVSupportBandCardListViewController>();
        supportList_->setBankList(bankList_);
    }
    return supportList_;
}

void QVBindCardViewController::updateVerifyCodeButtons(bool enabled,
                                                       const std::string& disabledTitle) {
    // Both kinds of bank cell are updated, not just the visible one, so the countdown and the
    // button state are the same if the row switches to the other kind while the timer runs.
    kit::setVerifyCodeButtons({bindCardCommunicationsBankCell_, bindCardOtherBankCell_}, enabled,
                              disabledTitle);
}

void QVBindCardViewController::handleShowChooseBankcardListEvent() {
    bindCardOwnEvent("account003");
    auto chooser = chooseBankCardListViewController();
    // The arrows carry this image while the panel is open;
    // handleChooseBankCardListViewControllerDismiss puts the closed image back, whether the user
    // picked a bank or cancelled.
    kit::setBankArrows({bindCardCommunicationsBankCell_, bindCardOtherBankCell_}, "bank_idf");
    std::weak_ptr<QVBindCardViewController> weak = self();
    chooser->setCancelChooseBankCardEventBlock([weak] {
        if (auto page = weak.lock()) page->handleChooseBankCardListViewControllerDismiss();
    });
    // Laid over the page first, so the panel is seen while it slides up.
    chooser->showInViewController(self());
    kit::slidePanelUp(chooser->containerView(), chooser->containerHeightLayoutConstraint(),
                      kBindCardPopupSlide);
}

void QVBindCardViewController::handleChooseBankCardListViewControllerDismiss() {
    if (!chooser_) return;
    // The local copy keeps the chooser alive until the slide has ended. handleHiddenEvent waits
    // for the completion, because hiding the chooser at once would cut the animation short.
    auto chooser = chooser_;
    kit::slidePanelDown(
        chooser->containerView(), chooser->containerHeightLayoutConstraint(), kBindCardPopupSlide,
        [cells = kit::BankCells{bindCardOtherBankCell_, bindCardCommunicationsBankCell_}] {
            kit::setBankArrows(cells, "bank_left_icon");
        },
        [chooser](bool) { chooser->handleHiddenEvent(); });
}

void QVBindCardViewController::handleSelectBankCardEvent(const std::shared_ptr<QVBankInfo>& bank) {
    if (!bank) return;
    // A pick is newer than any lookup still on its way.
    ++bankLookupSerial_;
    bankInfo_ = bank;
    // The same type needs only new contents in the present cell. Another type must be stored
    // before the reload, since the table reads bankType_ to choose the cell. The reload also comes
    // before the row is shown: with no row it does nothing, and the insertion then builds the
    // right cell in one step.
    const long wanted = bank->showBankAccountArea == 1 ? 1 : 0;
    if (wanted == bankType_) {
        if (auto cell = currentBankCell()) cell->setBankInfo(bank);
    } else {
        bankType_ = wanted;
        reloadBankCell();
    }
    if (!bankCellShow_) setBankCellShow(true);
    handleWarningLabelUpdateEvent("");
    handleChooseBankCardListViewControllerDismiss();
}

void QVBindCardViewController::handleShowAreaList() {
    handelTextFiledResignFirstResponderEvent();
    // The type is set before reloadData so that the picker loads areas and not the contents of
    // another type.
    picker_->setPickerViewType(QVPickerViewTypeArea);
    picker_->reloadData();
    if (bindCardCommunicationsBankCell_)
        bindCardCommunicationsBankCell_->areaArrowImageView->setImage(Image::named("bank_idf"));
    auto pickerView = picker_->view();
    // Brings the picker back from below the screen to cover the page. Adding the view again also
    // lays it over views added since, and it restores the view if hiding had removed it.
    pickerView->setFrame(view()->frame());
    view()->addSubview(pickerView);
    std::weak_ptr<QVBindCardViewController> weak = self();
    // Tells scrollViewWillBeginDragging that there is a picker to put away when the user starts to
    // scroll the form.
    pickerHidden_ = false;
    kit::slidePanelUp(picker_->containerView(), QVPickerViewController::panelHeight(),
                      kBindCardPopupSlide, [weak](bool) {
                          auto page = weak.lock();
                          if (!page) return;
                          // Hiding can leave the picker without this page as its parent, so the
                          // link is made again if needed. This waits until the panel has slid up.
                          if (page->picker_->parentViewController().get() != page.get())
                              page->addChildViewController(page->picker_);
                      });
}

void QVBindCardViewController::handlePickerViewSelectButtonEvent(const std::any& choice) {
    if (bindCardCommunicationsBankCell_)
        bindCardCommunicationsBankCell_->areaArrowImageView->setImage(
            Image::named("bank_left_icon"));
    // The pointer form of any_cast gives null on a mismatch instead of throwing. The match is on
    // the exact type: a bank must arrive as a shared_ptr to QVBankInfo and an area as a
    // std::string; a plain character pointer would match neither and only close the panel.
    if (auto bank = std::any_cast<std::shared_ptr<QVBankInfo>>(&choice)) {
        handleSelectBankCardEvent(*bank);
    } else if (auto area = std::any_cast<std::string>(&choice)) {
        // Kept apart from the cell because the checks and the code request read it from here. It
        // also outlives a switch to the other kind of bank cell.
        areaString_ = *area;
        if (bindCardCommunicationsBankCell_) kit::showArea(*bindCardCommunicationsBankCell_, *area);
    }
    auto picker = picker_;
    kit::slidePanelDown(picker->containerView(), QVPickerViewController::panelHeight(),
                        kBindCardPopupSlide, nullptr,
                        [picker](bool) { picker->handleHiddenEvent(); });
}

void QVBindCardViewController::handlePickerViewCancel() {
    if (bindCardCommunicationsBankCell_)
        bindCardCommunicationsBankCell_->areaArrowImageView->setImage(
            Image::named("bank_left_icon"));
    // Cancelling leaves areaString_ alone, so an area picked earlier still counts. The copies of
    // the picker and the cell keep both alive while the panel slides down.
    auto picker = picker_;
    auto cell = bindCardCommunicationsBankCell_;
    kit::slidePanelDown(
        picker->containerView(), QVPickerViewController::panelHeight(), kBindCardPopupSlide,
        [cell] { kit::setBankArrows({cell}, "bank_left_icon"); },
        [picker](bool) { picker->handleHiddenEvent(); });
}

void QVBindCardViewController::handleShowSupportBankcardListEvent() {
    supportBandCardListViewController()->showInViewController(self());
}

// ---- Checks

std::optional<std::string> QVBindCardViewController::checkBeforeRequest(bool forSubmit) {
    // Returns the first problem as text for the warning line, or nothing when the form may be
    // sent. The callers lean on this: after a pass the top cell and bankInfo_ are not null, and
    // with forSubmit checkPowerId_ has a value, so they use these without checking again. Removing
    // a check here would make those uses fail.
    const std::string name = bindCardTopCell_ ? bindCardTopCell_->textFieldCardOwner->text() : "";
    const std::string idNo =
        bindCardTopCell_ ? bindCardTopCell_->textFieldOwnerIDNumber->text() : "";
    const std::string card = cardNumberText();
    if (name.empty()) return "请输入持卡人姓名";
    if (idNo.empty()) return "请输入身份证号码";
    if (card.empty()) return "请输入卡号";
    // The grouped text: 12 digits show as 14 characters.
    if (card.size() < 14) return "请输入正确的卡号";
    // A bank without a name stops only the code request, which sends the name. Submit sends the
    // short code instead and accepts such a bank.
    if (!bankInfo_ || (!forSubmit && bankInfo_->bankName.empty())) return "请选择银行";
    if (bankType_ == 1 && areaString_.empty()) return "请选择开户地区";
    const std::string phone = phoneNumberText();
    if (phone.empty()) return "请输入手机号";
    // The displayed phone number may contain blanks, so they are removed before validation;
    // otherwise a correct 11-digit number would be judged by its longer grouped text.
    if (!QVRegex::validatePhoneNumber(digitsOfText(phone))) return "请输入正确的11位手机号码";
    if (forSubmit) {
        // The identifier comes before the typed code in the order of checks: without one no code
        // was ever sent, so asking the user to type it would be misleading.
        if (!checkPowerId_) return "请先获取验证码";
        if (smsCodeText().empty()) return "请输入验证码";
    }
    return std::nullopt;
}

// ---- SMS code

void QVBindCardViewController::handleGetVerifyCodeEvent() {
    // Returns without a message of its own, because the bank's tip was already put in the warning
    // line when the lookup answered.
    if (bankInfo_ && bankInfo_->bankInfoStatus == QVBankInfoStatusBlocked) return;
    bindCardOwnEvent("account006");
    // The first try carries no picture code. When the server asks for one,
    // handleCmbcBindcardResponse calls requestVerifyCode again with the user's answer.
    requestVerifyCode({}, {});
}

void QVBindCardViewController::requestVerifyCode(const std::string& validateCode,
                                                 const std::string& openId) {
    if (auto message = checkBeforeRequest(false)) {
        handleWarningLabelUpdateEvent(*message);
        return;
    }
    handleWarningLabelUpdateEvent("");
    handelTextFiledResignFirstResponderEvent();
    QVToastView::sharedToastViewWWithIndicatorAndText("")->showInView(view(),
                                                                      kBindCardBusyToastDelay);
    std::string province;
    std::string city;
    // Only banks that need an account area send a province and a city. For the others both stay
    // empty, even if an area was picked earlier for a different bank.
    if (bankType_ == 1) std::tie(province, city) = kit::provinceAndCity(areaString_);
    auto builder = CmbcBindcardBuilder::jsonBuilderWithSelfClass();
    builder->buildPostData(bindCardTopCell_->textFieldCardOwner->text(),
                           digitsOfText(bindCardTopCell_->textFieldOwnerIDNumber->text()),
                           digitsOfText(cardNumberText()), province, city, bankInfo_->bankName,
                           bankInfo_->bankSimpleCode, digitsOfText(phoneNumberText()), validateCode,
                           openId);
    sendConnectionItem(builder->requestURL(), builder->postData(), QVConnectionTypeCmbcBindcard);
    // The shared builder keeps no copy of the holder's data once it is handed on.
    builder->clearData();
}

void QVBindCardViewController::handleCmbcBindcardResponse(const nlohmann::json& reply) {
    // Four outcomes are handled: a success with an identifier, a success without one, a demand for
    // a picture code, and other refusals. Submit is enabled in the first and switched off in the
    // rest.
    auto parser = CmbcBindcardParser::jsonParserWithSelfClass();
    parser->setSourceData(reply);
    if (!envelopeIsOwn(*parser, QVConnectionTypeCmbcBindcard)) return;
    if (parser->isSuccess() && parser->checkPowerId()) {
        // A newer identifier replaces the older one, so submit verifies the typed code against the
        // latest message sent.
        checkPowerId_ = parser->checkPowerId();
        if (bindCardButtonCell_) bindCardButtonCell_->okButton->setEnabled(true);
        updateVerifyCodeButtons(false, kCountdownStartTitle);
        beginTimer();
        handleWarningLabelUpdateEvent("验证码已发送");
        return;
    }
    handleWarningLabelUpdateEvent("");
    if (bindCardButtonCell_) bindCardButtonCell_->okButton->setEnabled(false);
    if (parser->isSuccess()) {
        // A success without an identifier cannot be verified later: say so.
        handleWarningLabelUpdateEvent(kBindCardNoResponse);
        return;
    }
    // Past the number's first few codes the server asks for a picture code: the page offers
    // it, and asks again with the answer.
    if (parser->error() == KQVErrorCodeCaptchaInvalid) {
        handleWarningLabelUpdateEvent(parser->message().value_or(""));
        std::weak_ptr<QVBindCardViewController> weak =
            std::static_pointer_cast<QVBindCardViewController>(self());
        // The picture layer hands back openId first and the code second, while requestVerifyCode
        // takes the code first. Both are strings, so the compiler would not notice a mix-up if
        // this call were changed.
        QVPictureCodeLayerViewController::showInViewController(
            self(), [weak](const std::string& openId, const std::string& code) {
                if (auto page = weak.lock()) page->requestVerifyCode(code, openId);
            });
        return;
    }
    handleBindRefusal(parser->error(), parser->message().value_or(kBindCardNoResponse));
}

void QVBindCardViewController::handleBindRefusal(std::int64_t code, const std::string& message) {
    // Shared by the code request and the submit, so both show the same refusal in the same way: a
    // short toast, a dialog, or the warning line for codes without a case. The dialog also decides
    // from the code whether the page closes.
    switch (code) {
        case KQVBindCardErrorToast:
            QVToastView::sharedToastViewWithText(message)->showInView(view(), kBindCardToastDelay);
            return;
        case KQVBindCardErrorDialogClose:
        case KQVBindCardErrorDialog:
            handleShowErrorMessageWithType(code, message);
            return;
        default:
            if (QVPortMgr::isKickedOffline(code)) return;
            handleWarningLabelUpdateEvent(message);
            return;
    }
}

void QVBindCardViewController::beginTimer() {
    // A timer still running is closed before it is replaced, so two countdowns do not write to the
    // same buttons.
    if (timer_) timer_->setIsOpen(false);
    timer_ = std::make_shared<QVCountTimeTimer>();
    timer_->setDelegate(std::static_pointer_cast<QVCountTimeTimerDelegate>(self()));
    timer_->setIsOpen(true);
    // The first update is made by hand with 0 seconds elapsed, so the button shows the full 60
    // seconds at once and does not wait for the first tick.
    notifyCountTimeCallBack(*timer_, 0);
}

void QVBindCardViewController::notifyCountTimeCallBack(QVCountTimeTimer&, double timeOffset) {
    if (timeOffset > kBindCardCountdownSeconds) {
        closeTimer();
        return;
    }
    updateVerifyCodeButtons(
        false, kit::resendTitle(kit::secondsLeft(kBindCardCountdownSeconds, timeOffset)));
}

void QVBindCardViewController::closeTimer() {
    // Without a timer the buttons are left as they are. Resetting the pointer matters beyond
    // freeing it, because textFieldDidBeginEditing takes a null timer_ to mean that no countdown
    // runs.
    if (!timer_) return;
    timer_->setIsOpen(false);
    timer_.reset();
    updateVerifyCodeButtons(true, "获取验证码");
}

// ---- Submit

void QVBindCardViewController::handleBindCardInfoSubmitEvent(QVSender) {
    if (bankInfo_ && bankInfo_->bankInfoStatus == QVBankInfoStatusBlocked) return;
    bindCardBothEvent("account013");
    handelTextFiledResignFirstResponderEvent();
    // The full check runs before anything is sent, which is what allows checkPowerId_ and
    // bankInfo_ to be used below without another test.
    if (auto message = checkBeforeRequest(true)) {
        handleWarningLabelUpdateEvent(*message);
        return;
    }
    handleWarningLabelUpdateEvent("");
    QVToastView::sharedToastViewWWithIndicatorAndText("")->showInView(view(),
                                                                      kBindCardBusyToastDelay);
    const std::string sign =
        QVAppSign::encryptWithRSA(QVUserAccount::sharedUserAccount().token()).value_or("");
    auto request = QVBindCardSmsVerifyRequest::initWithCheckPowerId(
        *checkPowerId_, smsCodeText(), bankInfo_->bankSimpleCode, sign);
    std::weak_ptr<QVBindCardViewController> weak = self();
    request->startRequestWithCompletionBlock([weak](bool failed,
                                                    std::shared_ptr<QVBaseResponse> response,
                                                    std::optional<QVRequestError> error) {
        auto page = weak.lock();
        if (!page) return;
        QVToastView::sharedToastView()->hide();
        if (!failed && response) {
            page->handleCmbcCardtradeResponse(response);
            return;
        }
        const auto err = error.value_or(QVRequestError::errorWithNSError(std::nullopt));
        // The card may be bound now: the server's card status tells before the form sends
        // the code again.
        if (!response || QVTradeOutcomeUnknown::isUnknown(err)) {
            QVTradeOutcomeUnknown::show(page, [weak] {
                if (auto again = weak.lock()) again->checkBindingAfterUnknownOutcome();
            });
            return;
        }
        // A definite refusal empties the code field, so the user has to enter a code again. The
        // response's own code then picks the way the refusal is shown, and the request's error
        // supplies the text if the response has none.
        if (auto cell = page->currentBankCell()) cell->verifyCodeTextField->setText("");
        if (response) {
            page->handleBindRefusal(response->error(),
                                    response->message().value_or(err.messageForError()));
        } else {
            page->handleWarningLabelUpdateEvent(err.messageForError());
        }
    });
    // Reported as soon as the request has been started, whatever its outcome, and only if a scan
    // filled in the number.
    if (buriedPointType_ == 1) bindCardBothEvent("account020");
}

void QVBindCardViewController::handleCmbcCardtradeResponse(
    const std::shared_ptr<QVBaseResponse>& response) {
    if (!response || !response->isSuccess()) return;
    auto parser = QVBindCardSmsVerifyParser::jsonParserWithSelfClass();
    parser->setDataDictionary(response->data());
    // Stored in a member because it is needed twice: here to decide on the face check, and
    // afterwards in pushToSetPayPasswordViewController to set that screen's view type.
    bankFaceVerify_ = parser->bankFaceVerify();
    auto passby = std::make_shared<QVFaceSignUpPassby>();
    passby->encodedName = parser->encodedName();
    passby->cardNo = digitsOfText(cardNumberText());
    passby->simpleBankCode = bankInfo_ ? bankInfo_->bankSimpleCode : std::string();
    if (bankFaceVerify_ == 1) {
        auto face = ViewController::make<QVFaceIntroductionViewController>();
        face->setFaceSignUpPassby(passby);
        face->setViewType(QVFaceVerifyViewTypeBindCard);
        // The face-check screen keeps the page alive until it is done with it.
        auto page = self();
        face->setBindCardWithFaceAuthEventBlock(
            [page] { page->handleBindCardCertificationSuccess(); });
        if (auto nav = navigationController()) nav->pushViewController(face, true);
        return;
    }
    handleBindCardCertificationSuccess();
}

// ---- Outcome

void QVBindCardViewController::checkBindingAfterUnknownOutcome() {
    // The check hands the page back as its base class; the downcast holds because self() is what
    // was passed in. For a new binding a bound card settles the matter. For a card change it does
    // not, as the bound card may be the old one, so the user is asked for a new code.
    QVCheckCardBoundAfterUnknownOutcome(self(), [](QVBaseViewController& screen, bool bound) {
        auto& page = static_cast<QVBindCardViewController&>(screen);
        if (bound && page.bindBankcardType_ != QVBindBankcardTypeChangeCard) {
            page.handleBindCardCertificationSuccess();
            return;
        }
        if (auto cell = page.currentBankCell()) cell->verifyCodeTextField->setText("");
        page.handleWarningLabelUpdateEvent(kBindCardNotBoundText);
    });
}

void QVBindCardViewController::handleBindCardCertificationSuccess() {
    // Three routes end here: a submit that needs no face check, the face check's own callback, and
    // a status check that finds the card bound after a lost answer. Work needed after every
    // successful bind belongs here and not in one of those callers.
    auto& routes = QVAppRoutes::shared();
    routes.loadLayerInfoRequest();
    routes.setLayerDealingType(kBindCardLayerDealingBirthday);
    routes.loadActivityTabbarImages();
    handlePostBindCardSuccessNotification();
    if (bindBankcardType_ == QVBindBankcardTypeChangeCard)
        pushToChangeCardResultViewController();
    else
        pushToSetPayPasswordViewController();
}

void QVBindCardViewController::handlePostBindCardSuccessNotification() {
    // Looks through the navigation stack for a screen that was waiting for a card, and posts only
    // for the first match. Screens are matched by class name as text, so renaming one of these
    // classes without changing the string here would end its notification without a build error.
    auto nav = navigationController();
    if (!nav) return;
    auto& center = platform::NotificationCenter::defaultCenter();
    for (const auto& screen : nav->viewControllers()) {
        if (!screen) continue;
        const std::string name = screen->className();
        if (name == "QVAddRateInfoViewController") {
            center.postNotificationName(KQVAddRateBindCardSuccessNotification);
            return;
        }
        if (name == "QVRentOrMortgagePlanSettingViewController" ||
            name == "QVSalaryPlanSettingViewController") {
            center.postNotificationName(KQVPlanBindCardSuccessNotification);
            return;
        }
    }
}

void QVBindCardViewController::pushToChangeCardResultViewController() {
    // The bank may be null, in which case its name and icon go out empty. The number is passed as
    // plain digits without its grouping blanks.
    auto nav = navigationController();
    if (!nav) return;
    QVChangeCardResultParams params;
    params.bankcardName = bankInfo_ ? bankInfo_->bankName : std::string();
    params.bankcardNumber = digitsOfText(cardNumberText());
    params.bankcardIconUrl = bankInfo_ ? bankInfo_->bankIconImageUrl : std::string();
    if (auto result = QVAppRoutes::makeScreen(KQVChangeCardResultViewControllerName, params)) {
        nav->pushViewController(result, true);
        return;
    }
    // No card-change result page in this build: the card is bound, show the user's cards.
    nav->pushViewController(ViewController::make<QVMyBankCardsViewController>(), true);
}

void QVBindCardViewController::pushToSetPayPasswordViewController() {
    auto nav = navigationController();
    if (!nav) return;
    auto setPassword = ViewController::make<QVSetPayPasswordController>();
    setPassword->setBindBankcardType(bindBankcardType_);
    // Only a bind that went through the face check sets this view type; otherwise the password
    // screen keeps its own default.
    if (bankFaceVerify_ == 1) setPassword->setViewType(QVFaceVerifyViewTypeBindCard);
    nav->pushViewController(setPassword, true);
}

// ---- Dialogs and alerts

void QVBindCardViewController::showPageDialog(const std::optional<std::string>& title,
                                              const std::string& message, bool popsPage) {
    // The dialog is a child of the page laid over its whole area, so it has to be taken apart by
    // hand in the button block: view first, then controller. With popsPage the page itself leaves
    // only after the user has confirmed.
    handelTextFiledResignFirstResponderEvent();
    auto dialog = ViewController::make<QVDialogViewController>();
    dialog->setDiaglogTitle(title, message);
    dialog->setOKButtonTitle(std::string("我知道了"), std::nullopt);
    // The block is stored in the dialog, so it must not hold the dialog strongly or the two would
    // keep each other alive.
    std::weak_ptr<QVDialogViewController> weakDialog = dialog;
    std::weak_ptr<QVBindCardViewController> weakPage = self();
    dialog->setOkButtonBlock([weakDialog, weakPage, popsPage](QVSender) {
        auto shown = weakDialog.lock();
        if (!shown) return;
        shown->view()->removeFromSuperview();
        shown->removeFromParentViewController();
        if (!popsPage) return;
        if (auto page = weakPage.lock())
            if (auto nav = page->navigationController()) nav->popViewControllerAnimated(true);
    });
    addChildViewController(dialog);
    view()->addSubview(dialog->view());
    dialog->view()->setFrame(view()->frame());
    dialog->didMoveToParentViewController(this);
}

void QVBindCardViewController::handleShowCardHolderDescEvent(const std::string& text) {
    showPageDialog(std::string("持卡人说明"), text, false);
}

void QVBindCardViewController::phoneNumDescriptionEvent() {
    bindCardOwnEvent("account005");
    // The text comes with the bind-card info reply; until then the dialog opens with an empty
    // body. The card holder's help differs: its button opens nothing while the text is missing.
    showPageDialog(std::string("手机号说明"), phoneNumDesc_.value_or(""), false);
}

void QVBindCardViewController::handleDidnotGetVerifyCodeEvent() {
    showPageDialog(std::string("收不到验证码"), notReceiveCheckCodeDesc_.value_or(""), false);
}

void QVBindCardViewController::handleShowErrorMessageWithType(std::int64_t type,
                                                              const std::string& message) {
    // Of the two dialog codes only the closing one leaves the page when confirmed; the other
    // returns the user to the filled-in form.
    showPageDialog(std::nullopt, message, type == KQVBindCardErrorDialogClose);
}

void QVBindCardViewController::rightBarItemTapped(QVSender) { handleRightBarItemEvent(); }

void QVBindCardViewController::handleRightBarItemEvent() {
    bindCardBothEvent("account015");
    QVAlertViewMgr::showAlertView(
        self(), "呼叫客服", "", "确定", [] { QVAppInfo::callUpCustomService(); }, "取消", nullptr);
}

// The text is joined at run time because the hotline belongs inside the second reason, between its
// last words and the full stop.
std::string QVBindCardViewController::bindCardFailureInfoMessage() {
    // clang-format off
    constexpr const char* kPhoneReason = "2.您输入的手机号码和您在银行预留的手机号码不一致，银行预留的手机号可能是您常用的其他手机号，您也可以联系客服进行绑卡，客服电话";
    // clang-format on
    return std::string("\n") + "橙木舟友情提示，可能有以下原因：\n" +
           "1.您输入的身份证号、手机号码、银行卡号有误，请核实。\n" + kPhoneReason +
           bindCardHotlineDisplay() + "。\n" +
           "3.您输入的姓名、身份证号码与银行的户名不一致，请使用您本人的银行卡进行绑卡。";
}

void QVBindCardViewController::handlePopBindCardFailureInfoEvent(QVSender) {
    QVAlertViewMgr::showAlertView(self(), "绑定银行卡失败，怎么办？", bindCardFailureInfoMessage(),
                                  "我知道了", nullptr);
}

// ---- Warning line, editing, picker

void QVBindCardViewController::handleWarningLabelUpdateEvent(const std::string& text) {
    // The text is remembered as well as shown, because the tips cell may not exist yet or may be
    // built anew. tableView_cellForRowAtIndexPath fills each new tips cell from this member, so
    // the warning survives a reload.
    warningText_ = text;
    kit::showWarning(bindCardTipsCell_, text);
}

void QVBindCardViewController::handelTextFiledResignFirstResponderEvent() {
    // Asking for view() would load the page just to end editing, so an unloaded page is left
    // alone.
    if (isViewLoaded()) endEditing(*view(), true);
}

void QVBindCardViewController::setPickerHidden(bool hidden) {
    // Only hiding is done here; a call with false does nothing, as showing belongs to
    // handleShowAreaList. The event below is reported on each hide, also when no picker was open,
    // since starting to edit a field and leaving the page both come through here.
    if (!hidden) return;
    bindCardOwnEvent("account003");
    if (picker_ && picker_->pickerViewType() == QVPickerViewTypeBank) {
        kit::setBankArrows({bindCardCommunicationsBankCell_, bindCardOtherBankCell_},
                           "bank_left_icon");
    } else if (picker_ && picker_->pickerViewType() == QVPickerViewTypeArea &&
               bindCardCommunicationsBankCell_) {
        bindCardCommunicationsBankCell_->areaArrowImageView->setImage(
            Image::named("bank_left_icon"));
    }
    // Moves the picker back below the screen, to the place viewDidLoad gave it. The view is
    // captured by value so that it stays alive during the animation.
    if (picker_ && picker_->isViewLoaded()) {
        auto pickerView = picker_->view();
        const double width = QVDeviceInfo::screenWidth();
        const double height = QVDeviceInfo::screenHeight();
        View::animateWithDuration(kBindCardPickerSlide, [pickerView, width, height] {
            pickerView->setFrame(Rect{0, height, width, height});
        });
    }
    // Cleared flag means open, set means put away: with it set, later drags of the table no longer
    // start another hide.
    pickerHidden_ = true;
}

// ---- Table

long QVBindCardViewController::tableView_numberOfRowsInSection(TableView&, long) {
    // The count comes straight from cellList_, so the list must change together with the table's
    // rows. Changing one without the other leaves the table with a count that does not fit its
    // inserts and deletes.
    return static_cast<long>(cellList_.size());
}

double QVBindCardViewController::tableView_heightForRowAtIndexPath(TableView&,
                                                                   const IndexPath& indexPath) {
    // The cast turns a negative row into a very large number, so the single comparison below
    // rejects rows off either end.
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row >= cellList_.size()) return 0;
    switch (cellList_[row]) {
        case QVBindCardRowKindTop:
            return QVBindCardTopCell::cellHeight();
        case QVBindCardRowKindNumber:
            return QVBindCardNumberCell::cellHeight();
        case QVBindCardRowKindBank:
            // Must follow the same bankType_ test as the cell method, or the row would get the
            // height of the other kind of bank cell. This is why a change of type reloads the row.
            return bankType_ == 1 ? QVBindCardCommunicationsBankCell::cellHeight()
                                  : QVBindCardOtherBankCell::cellHeight();
        case QVBindCardRowKindTips:
            return QVBindCardTipsCell::cellHeight();
        case QVBindCardRowKindReward:
            return QVBindCardNewUserRewardCell::cellHeight(rewardItem_);
        case QVBindCardRowKindButton:
            return QVBindCardButtonCell::cellHeight();
        default:
            return 0;
    }
}

std::shared_ptr<TableViewCell> QVBindCardViewController::tableView_cellForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    // Builds or reuses the cell for a row and stores it in a member, which is how the rest of the
    // page reaches the typed values and the buttons. The cells are held by the page, so every
    // block given to them captures it weakly. A row outside the list gets a tips cell.
    const auto row = static_cast<std::size_t>(indexPath.row);
    const long kind = row < cellList_.size() ? cellList_[row] : QVBindCardRowKindTips;
    auto me = self();
    std::weak_ptr<QVBindCardViewController> weak = me;
    auto asDelegate = std::static_pointer_cast<TextFieldDelegate>(me);

    switch (kind) {
        case QVBindCardRowKindTop: {
            auto cell = tableView.dequeueReusableCellWithIdentifier(QVBindCardTopCell::kIdentifier);
            auto top = std::dynamic_pointer_cast<QVBindCardTopCell>(cell);
            if (!top) {
                top = QVBindCardTopCell::cellWithTableView(tableView);
                top->textFieldOwnerIDNumber->setKeyboardType(KeyboardType::ASCIICapableNumberPad);
            }
            bindCardTopCell_ = top;
            // Done for reused cells too, so a reload after a reply brings the fetched name and
            // identity number into the row.
            kit::fillHolder(*top, cardOwnerName_, cardOwnerIdNo_, asDelegate);
            top->setBindCardCardHolderDescCellButtonBlock([weak] {
                auto page = weak.lock();
                if (!page) return;
                bindCardBothEvent("account014");
                if (page->cardHolderDesc_)
                    page->handleShowCardHolderDescEvent(*page->cardHolderDesc_);
            });
            top->setBindCardCheckSupportCardListButtonBlock([weak] {
                auto page = weak.lock();
                if (!page) return;
                bindCardBothEvent("account017");
                page->handelTextFiledResignFirstResponderEvent();
                page->handleShowSupportBankcardListEvent();
            });
            return top;
        }
        case QVBindCardRowKindNumber: {
            auto number = std::dynamic_pointer_cast<QVBindCardNumberCell>(
                tableView.dequeueReusableCellWithIdentifier(QVBindCardNumberCell::kIdentifier));
            if (!number) {
                // Field setup, observers and the scan block are attached only to a newly made
                // cell. A reused one already has them, and attaching again would watch the same
                // field twice.
                number = QVBindCardNumberCell::cellWithTableView(tableView);
                kit::setUpCardNumberField(*number->cardNumberTextField, asDelegate);
                applyCardNumberKeyboardDistance(*number->cardNumberTextField);
                kit::watchEditing(*number->cardNumberTextField, weak);
                // The block is stored in this very cell, so a strong pointer to it would keep the
                // cell alive for good.
                std::weak_ptr<QVBindCardNumberCell> weakCell = number;
                number->setBindCardNumberCellOcrEventBlock([weak, weakCell] {
                    auto page = weak.lock();
                    auto cell = weakCell.lock();
                    if (page && cell) page->handleShowOcrViewControllerEvent(cell);
                });
            }
            bindCardNumberCell_ = number;
            return number;
        }
        case QVBindCardRowKindBank: {
            // This lambda captures by reference and may be used only during this call. The three
            // after it are stored in cells and outlive the call, so they capture the weak page
            // pointer by value; keep that difference when adding another.
            auto setUpFields = [&](const std::shared_ptr<QVBindCardBankCellBase>& cell) {
                kit::setUpBankFields(*cell, asDelegate);
                applyBankKeyboardDistances(*cell);
                kit::watchEditing(*cell->verifyCodeTextField, weak);
            };
            auto bankButton = [weak] {
                auto page = weak.lock();
                if (!page) return;
                page->handelTextFiledResignFirstResponderEvent();
                page->handleShowChooseBankcardListEvent();
            };
            auto getCode = [weak] {
                if (auto page = weak.lock()) page->handleGetVerifyCodeEvent();
            };
            auto phoneHelp = [weak] {
                if (auto page = weak.lock()) page->phoneNumDescriptionEvent();
            };
            std::shared_ptr<QVBindCardBankCellBase> made;
            std::shared_ptr<QVBindCardBankCellBase> other;
            if (bankType_ == 1) {
                auto cell = std::dynamic_pointer_cast<QVBindCardCommunicationsBankCell>(
                    tableView.dequeueReusableCellWithIdentifier(
                        QVBindCardCommunicationsBankCell::kIdentifier));
                if (!cell) {
                    cell = QVBindCardCommunicationsBankCell::cellWithTableView(tableView);
                    setUpFields(cell);
                    cell->setBindCardCommunicationsBankSelectBankBlock(bankButton);
                    cell->setBindCardCommunicationsBankSelectAreaBlock([weak] {
                        auto page = weak.lock();
                        if (!page) return;
                        page->picker_->setPickerViewType(QVPickerViewTypeArea);
                        page->handleShowAreaList();
                    });
                    cell->setBindCardCommunicationsBankVerifyCodeBlock(getCode);
                    cell->setBindCardCommunicationsBankShowTipsBlock(phoneHelp);
                }
                bindCardCommunicationsBankCell_ = cell;
                made = cell;
                // The cell of the other kind is remembered from before the switch and serves as
                // the source of the text already typed. It is null if that kind was never built,
                // and then nothing is carried over.
                other = bindCardOtherBankCell_;
            } else {
                auto cell = std::dynamic_pointer_cast<QVBindCardOtherBankCell>(
                    tableView.dequeueReusableCellWithIdentifier(
                        QVBindCardOtherBankCell::kIdentifier));
                if (!cell) {
                    cell = QVBindCardOtherBankCell::cellWithTableView(tableView);
                    setUpFields(cell);
                    cell->setBindCardOtherBankSelectBankBlock(bankButton);
                    cell->setBindCardOtherBankVerifyCodeBlock(getCode);
                    cell->setBindCardOtherBankShowTipsBlock(phoneHelp);
                }
                bindCardOtherBankCell_ = cell;
                made = cell;
                other = bindCardCommunicationsBankCell_;
            }
            // The bank is set before the typed fields are taken over, on new and reused cells
            // alike. A null bank is possible here, since the row can open at 14 digits before a
            // lookup has succeeded.
            made->setBankInfo(bankInfo_);
            // What the user typed survives a change of the row's kind.
            if (other && other != made) kit::takeOverBankFields(*made, *other, false);
            return made;
        }
        case QVBindCardRowKindReward: {
            auto reward = QVBindCardNewUserRewardCell::cellWithTableView(tableView);
            reward->setRewardItem(rewardItem_);
            return reward;
        }
        case QVBindCardRowKindButton: {
            auto button = std::dynamic_pointer_cast<QVBindCardButtonCell>(
                tableView.dequeueReusableCellWithIdentifier(QVBindCardButtonCell::kIdentifier));
            if (!button) {
                button = QVBindCardButtonCell::cellWithTableView(tableView);
                // The target is the weak page pointer and the handler locks its own copy, so the
                // button does not keep the page alive.
                button->okButton->addTarget(
                    weak,
                    [weak](Control& sender) {
                        if (auto page = weak.lock())
                            page->handleBindCardInfoSubmitEvent(sender.shared_from_this());
                    },
                    ControlEventTouchUpInside);
                // Submit starts switched off and stays so until a code request has succeeded,
                // which matches the identifier that checkBeforeRequest demands.
                button->okButton->setEnabled(false);
            }
            bindCardButtonCell_ = button;
            return button;
        }
        case QVBindCardRowKindTips:
        default: {
            auto tips = QVBindCardTipsCell::cellWithTableView(tableView);
            tips->setBindCardDidnotGetVerifyCodeBlock([weak] {
                auto page = weak.lock();
                if (!page) return;
                bindCardBothEvent("account018");
                page->handleDidnotGetVerifyCodeEvent();
            });
            // Restores the warning and the visibility of the missing-code button from page state,
            // since this cell is set up afresh each time the row is asked for.
            kit::fillTips(*tips, warningText_, bankCellShow_);
            bindCardTipsCell_ = tips;
            return tips;
        }
    }
}

void QVBindCardViewController::scrollViewWillBeginDragging(ScrollView&) {
    // The flag spares ordinary scrolling: without it each drag would report the event and start
    // the slide again with no picker open.
    if (!pickerHidden_) setPickerHidden(true);
}

// ---- Text fields

void QVBindCardViewController::textFieldDidBeginEditing(TextField& textField) {
    // Puts the area picker away before the keyboard comes up, so the two do not cover the form
    // together.
    setPickerHidden(true);
    kit::pickKeyboard(textField, bindCardTopCell_);
    // While no countdown runs the get-code buttons are usable: an old warning can go.
    if (!timer_) handleWarningLabelUpdateEvent("");
}

bool QVBindCardViewController::textField(TextField& textField, TextRange range,
                                         const std::string& string) {
    // Fields of the app's own type decide for themselves how the edit is formatted and whether it
    // is accepted. For a plain text field the edit goes through as typed.
    if (auto* field = dynamic_cast<QVTextField*>(&textField))
        return field->formatTextField(textField, range, string);
    return true;
}
