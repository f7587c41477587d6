/*
 * Checks the current payment password before the user may go on. The table callback builds the
 * password cell, whose text block passes a full entry to netCheckPayPasswordRequest; that encrypts
 * it and queues a connection with this screen as delegate. The reply comes back through
 * qvConnectionItem, which leaves, pushes the next screen, opens a dialog or shows a toast.
 * passwordCell_ is the state the steps share, reached through payPasswordTextView. Set
 * modifyPasswordType_ before the view loads, since it picks the title then and the outcome later.
 */
#include "QVModifyPassword/Controller/QVModifyPasswordController.h"

#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseLib/QVNetWork/QVResponseDataAdapter.h"
#include "QVBaseLib/QVNetworkLib/QVNetInterface.h"
#include "QVBaseLib/QVSecurity/QVAppSign.h"
#include "QVBaseLib/QVUtils/QVAlertViewMgr.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVToastView.h"
#include "QVFindPassword/Controller/QVFindPasswordViewController.h"
#include "QVPayPassword/Controller/QVSetPayPasswordController.h"
#include "QVPayPassword/Model/QVCheckPaymentPwdRequests.h"
#include "QVTouchID/QVTouchID.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/NavigationController.h"

using namespace platform::ui;

namespace {
constexpr long kModifyTitleRow = 0;
constexpr QVCheckPaymentPwdType kModifyCheckType = 4;

// shared_from_this() yields a base pointer, hence the cast. The screen must already be owned by a
// shared_ptr, so this can't be used in a constructor or destructor.
std::shared_ptr<QVModifyPasswordController> modifySelf(QVModifyPasswordController* screen) {
    return std::static_pointer_cast<QVModifyPasswordController>(screen->shared_from_this());
}
}  // namespace

QVModifyPasswordController::~QVModifyPasswordController() {
    // Passes the raw pointer because no shared_ptr to this object can be made any more once its
    // destructor runs.
    QVNetInterface::sharedNetInterface().removeConnectionItem(this);
}

void QVModifyPasswordController::viewDidLoad() {
    QVTableViewController::viewDidLoad();
    // Read once at load: a type set later changes how a reply is handled but not the title.
    const char* title = modifyPasswordType_ == QVModifyPasswordTypeTouchID ? KQVVerifyTouchID
                                                                           : KQVModifyPayPassword;
    setTitle(title);
    navigationBar()->setBarTitle(title);
    view()->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    tableView()->setBackgroundColor(Color::clear());
    tableView()->setSeparatorStyle(TableViewCellSeparatorStyle::None);
}

void QVModifyPasswordController::viewDidAppear(bool animated) {
    QVTableViewController::viewDidAppear(animated);
    // Runs on each return to the screen too, so the field comes back after showAlertView switched
    // it off on the way to the reset.
    if (auto box = payPasswordTextView()) box->setIsShowTextField(true);
}

void QVModifyPasswordController::tellCompletion(bool success, std::uint64_t reason) {
    // Calling an empty std::function would throw, hence the test. The block stays set, so it can
    // be told more than once, for example "找回密码" followed by a return and back.
    if (completionBlock_) completionBlock_(success, reason);
}

void QVModifyPasswordController::handleBackEvent(QVSender) {
    // Report first, then pop: the pop may drop the navigation stack's hold on this screen.
    tellCompletion(false, 2);
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void QVModifyPasswordController::touchesBegan(const std::vector<Touch>& touches) {
    QVTableViewController::touchesBegan(touches);
    auto box = payPasswordTextView();
    if (!box || !passwordCell_) return;
    // Just the first touch counts. Inside the password cell it shows the field, elsewhere it hides
    // it, and an empty touch list counts as outside.
    bool inside = false;
    if (!touches.empty()) {
        auto content = passwordCell_->contentView();
        inside = content->pointInside(touches.front().locationInView(content.get()));
    }
    box->setIsShowTextField(inside);
}

// ---- Table

long QVModifyPasswordController::tableView_numberOfRowsInSection(TableView&, long) { return 2; }

double QVModifyPasswordController::tableView_heightForRowAtIndexPath(TableView&,
                                                                     const IndexPath& indexPath) {
    return indexPath.row == kModifyTitleRow ? QVPayPasswordTextCell::cellHeight()
                                            : QVPayPasswordCell::cellHeight();
}

std::shared_ptr<TableViewCell> QVModifyPasswordController::tableView_cellForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    if (indexPath.row == kModifyTitleRow) {
        auto cell = QVPayPasswordTextCell::cellWithTableView(tableView);
        cell->titleLabel->setText(kEntryTitle);
        textCell_ = cell;
        return cell;
    }
    auto cell = QVPayPasswordCell::cellWithTableView(tableView);
    auto box = cell->payPasswordTextView;
    box->setPasswordTextViewType(QVPasswordTextViewTypeModifyCurrent);
    box->setIsShowTextField(true);
    // Both captures are weak to avoid cycles: the screen holds the cell through passwordCell_, and
    // the cell holds the box that keeps this block.
    std::weak_ptr<QVModifyPasswordController> weak = modifySelf(this);
    std::weak_ptr<QVPayPasswordCell> weakCell = cell;
    box->setTextInputChangeBlock([weak, weakCell](const std::string& text) {
        auto self = weak.lock();
        auto strongCell = weakCell.lock();
        if (!self || !strongCell) return;
        // There is no confirm button: the change that brings the text to kLength starts the check,
        // and shorter text is ignored.
        if (text.size() == QVPayPasswordTextView::kLength) self->netCheckPayPasswordRequest(text);
    });
    passwordCell_ = cell;
    return cell;
}

// Gives null until the table has built the password row, so callers test the result.
std::shared_ptr<QVPayPasswordTextView> QVModifyPasswordController::payPasswordTextView() {
    view();
    return passwordCell_ ? passwordCell_->payPasswordTextView : nullptr;
}

// ---- Check

void QVModifyPasswordController::netCheckPayPasswordRequest(const std::string& password) {
    // When logged out the method ends before the indicator appears, and completionBlock_ is not
    // told.
    if (!QVUserAccount::sharedUserAccount().isLoginned()) return;
    QVToastView::sharedToastViewWWithIndicatorAndText("")->showInView(view(), 30);
    // The digits leave only as the RSA of their MD5; without a usable certificate nothing
    // is sent rather than the hash in clear.
    auto encrypted = QVAppSign::encryptWithRSA(QVAppSign::md5Hash(password));
    // The indicator is already up and no reply will come to take it down, so this path has to hide
    // it itself.
    if (!encrypted) {
        QVToastView::sharedToastView()->hide();
        return;
    }
    auto builder = QVCheckPaymentPwdJsonBuilder::jsonBuilderWithSelfClass();
    builder->buildPostData(*encrypted, kModifyCheckType, QVCheckPaymentPwdPasswordTypePassword);
    // The delegate is passed as a pointer to the second base class; the cast keeps the ownership
    // shared with the screen.
    auto item = QVConnectionItem::connectionItem(
        builder->requestURL(), builder->postData(),
        std::static_pointer_cast<QVConnectionItemDelegate>(modifySelf(this)));
    // qvConnectionItem compares this type and ignores items that carry another one.
    item->setConnectionType(QVConnectionTypeCheckPaymentPassword)
        .setHttpHeaders(QVBaseLibCommon::httpStatistics());
    QVNetInterface::sharedNetInterface().addConnectionItem(item);
    // Clearing comes last, after postData() has been handed to the item.
    builder->clearData();
}

void QVModifyPasswordController::qvConnectionItem(const std::shared_ptr<QVConnectionItem>& item,
                                                  const std::optional<QVNetworkError>& error) {
    // Hide the waiting indicator before anything else; the toasts further down use the same shared
    // view and would vanish if this came later.
    QVToastView::sharedToastView()->hide();
    if (error) {
        if (error->isNetError())
            QVToastView::sharedToastViewWithText(error->errorMessage())->showInView(view(), 1.5);
        return;
    }
    // Two type checks follow each other: this one looks at the item that was sent, the later one
    // at the type the reply itself states.
    if (!item || item->connectionType() != QVConnectionTypeCheckPaymentPassword) return;
    auto reply = QVResponseDataAdapter::jsonDictionaryWithData(item->responseData());
    if (!reply) return;
    auto parser = QVCheckPaymentPwdJsonParser::jsonParserWithSelfClass();
    parser->setSourceData(*reply);
    if (parser->type() != QVConnectionTypeCheckPaymentPassword) {
        QVToastView::sharedToastViewWithText("您请求的服务暂无响应")->showInView(view(), 3);
        return;
    }
    const std::string message = parser->message().value_or("");
    if (parser->isSuccess()) {
        // The current password has served its purpose.
        if (auto box = payPasswordTextView()) box->clearText();
        // A passed check splits here: the biometric type reports and leaves, any other value goes
        // on to the set-password screen without calling completionBlock_.
        if (modifyPasswordType_ == QVModifyPasswordTypeTouchID) {
            tellCompletion(true, 0);
            QVToastView::sharedToastViewWithText(QVTouchID::titleWord() + "支付已开启")
                ->showInView(view(), 1.5);
            // The delayed pop holds the screen until it runs.
            auto self = modifySelf(this);
            platform::RunLoop::main().postDelayed(1.5, [self] {
                if (auto nav = self->navigationController()) nav->popViewControllerAnimated(true);
            });
            return;
        }
        pushToSetPayPasswordViewController();
        return;
    }
    // Codes are tried from special to general. For example -10402 fails the wrong-password test,
    // matches the locked one and opens the dialog with kAlertLocked. A kicked-offline code ends
    // without a message here; what is left depends on the screen type.
    const long code = static_cast<long>(parser->error());
    if (QVCheckPaymentPwdJsonParser::isWrongPasswordCode(code)) {
        showAlertView(kAlertWrongPassword, message);
        return;
    }
    if (QVCheckPaymentPwdJsonParser::isLockedPasswordCode(code)) {
        showAlertView(kAlertLocked, message);
        return;
    }
    if (QVPortMgr::isKickedOffline(code)) return;
    if (modifyPasswordType_ == QVModifyPasswordTypeTouchID) {
        tellCompletion(false, 1);
        if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
        return;
    }
    // The user stays on the screen and the box keeps its text.
    QVToastView::sharedToastViewWithText(message)->showInView(view(), 1.5);
}

// ---- Dialogs and the ways on

void QVModifyPasswordController::showAlertView(std::uint64_t type, const std::string& message) {
    // The cancel block takes no argument, so the type is kept here for handleAlertViewCancelEvent
    // to read.
    payPasswordAlertViewType_ = type;
    if (auto box = payPasswordTextView()) box->setIsShowTextField(false);
    std::weak_ptr<QVModifyPasswordController> weak = modifySelf(this);
    QVAlertViewMgr::showAlertView(
        modifySelf(this), message, "", "找回密码",
        [weak] {
            if (auto self = weak.lock()) self->pushToForgetPayPasswordViewController();
        },
        type == kAlertWrongPassword ? "重新输入" : "取消",
        [weak] {
            if (auto self = weak.lock()) self->handleAlertViewCancelEvent();
        });
}

void QVModifyPasswordController::handleAlertViewCancelEvent() {
    // A wrong password keeps the user here: the old digits must go first, since a new check starts
    // only when the text reaches full length again.
    if (payPasswordAlertViewType_ == kAlertWrongPassword) {
        if (auto box = payPasswordTextView()) {
            box->clearText();
            box->setIsShowTextField(true);
        }
        return;
    }
    tellCompletion(false, 2);
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void QVModifyPasswordController::pushToForgetPayPasswordViewController() {
    tellCompletion(false, 2);
    // This screen stays on the stack below the reset, so the digits are wiped before it is
    // covered.
    if (auto box = payPasswordTextView()) box->clearText();
    auto find = ViewController::make<QVFindPasswordViewController>();
    // The block is stored in the find screen itself; a strong capture would keep that screen alive
    // forever.
    std::weak_ptr<QVFindPasswordViewController> weakFind = find;
    find->setFindPasswordCallBackBlock([weakFind] {
        auto screen = weakFind.lock();
        if (!screen) return;
        auto set = ViewController::make<QVSetPayPasswordController>();
        set->setSetPayPasswordFromType(QVSetPayPasswordFromTypeReset);
        // Uses the find screen's own navigation controller, so the step works without this
        // controller.
        if (auto nav = screen->navigationController()) nav->pushViewController(set, true);
    });
    if (auto nav = navigationController()) nav->pushViewController(find, false);
}

// The old password is not handed over; the caller has already cleared the box, and this screen
// stays on the stack underneath.
void QVModifyPasswordController::pushToSetPayPasswordViewController() {
    auto set = ViewController::make<QVSetPayPasswordController>();
    set->setSetPayPasswordFromType(QVSetPayPasswordFromTypeModify);
    if (auto nav = navigationController()) nav->pushViewController(set, true);
}
