/*
 * Collects a new payment password in two passes through a single entry box, submits it and then
 * rearranges the navigation stack. isFirstComplete_ tells the passes apart: the box's text
 * callback stores the first entry and switches to the second, and the button handler compares the
 * two before a request is built. The reply handler either leaves that state standing or clears it
 * and starts the exit route. Title text and button state are held in fields as well as in the
 * cells, so a table reload redraws the current pass. Exit routes are picked by class names counted
 * from the top of the stack, where this screen is n - 1.
 */
#include "QVPayPassword/Controller/QVSetPayPasswordController.h"

#include "QVBaseLib/QVCommon/QVAppInfo.h"
#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVJsonProtocol/QVJsonParser.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseLib/QVNetWork/QVResponseDataAdapter.h"
#include "QVBaseLib/QVNetworkLib/QVNetInterface.h"
#include "QVBaseLib/QVSecurity/QVAppSign.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVToastView.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "platform/ui/Gestures.h"
#include "platform/ui/NavigationController.h"

using namespace platform::ui;

namespace {
// Rows 0 and 1 are named; the height and cell methods treat any other row as the confirm button,
// which is row 2 of the three.
constexpr long kSetPasswordTitleRow = 0;
constexpr long kSetPasswordBoxRow = 1;
// Value of viewType_ that sends both success and back through leaveAfterFaceCheck before any other
// route is looked at.
constexpr long kSetPasswordViewTypeFaceCheck = 4;

using ScreenStack = std::vector<std::shared_ptr<ViewController>>;

// The class name of the screen at `index` of the stack, or "" when there is none.
std::string setPasswordStackName(const ScreenStack& stack, long index) {
    // Callers pass n - 2 or n - 3 without checking the depth first. With a single screen on the
    // stack n - 3 is -2, which yields "" here and so matches none of the class names compared
    // against.
    if (index < 0 || index >= static_cast<long>(stack.size()) || !stack[index]) return {};
    return stack[index]->className();
}
}  // namespace

// ---- Builder

QVSetPayPasswordBuilder::QVSetPayPasswordBuilder() { setRequestPath(KQVSetPaymentPasswordPath); }

std::shared_ptr<QVSetPayPasswordBuilder> QVSetPayPasswordBuilder::jsonBuilderWithSelfClass() {
    return jsonBuilderWithClass<QVSetPayPasswordBuilder>();
}

// Expects the password already hashed and encrypted, since it goes into the body as given. The
// session fragment comes first and has no "&" before it; each later part brings its own separator.
void QVSetPayPasswordBuilder::buildPostData(const std::string& encryptedPassword) {
    std::string body = QVUserAccount::sharedUserAccount().postDataWithUserInfo();
    body += "&" + formPair("paymentPassword", encryptedPassword);
    body += "&" + QVBaseLibCommon::statistics();
    body += "&" + formPair("packageName", QVAppInfo::packageName());
    setPostData(std::move(body));
}

void QVSetPayPasswordBuilder::clearData() { setPostData({}); }

// ---- Screen

QVSetPayPasswordController::~QVSetPayPasswordController() {
    // Passes the raw pointer because shared_from_this() can no longer produce an owner once
    // destruction has begun.
    QVNetInterface::sharedNetInterface().removeConnectionItem(this);
}

void QVSetPayPasswordController::viewDidLoad() {
    QVTableViewController::viewDidLoad();
    setTitle(kTitle);
    navigationBar()->setBarTitle(kTitle);
    view()->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    isFirstComplete_ = false;
    auto table = tableView();
    table->setBackgroundColor(Color::clear());
    table->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    // The table keeps the recognizer and the recognizer keeps this lambda, so a strong reference
    // to the screen would form a cycle and the destructor would not run.
    std::weak_ptr<QVSetPayPasswordController> weak =
        std::static_pointer_cast<QVSetPayPasswordController>(shared_from_this());
    auto tap = std::make_shared<TapGestureRecognizer>([weak](GestureRecognizer&) {
        if (auto self = weak.lock()) self->handleTapEvent(nullptr);
    });
    // Lets touches go on to the views under the table, so a tap on the confirm button still
    // presses it as well as closing the entry field.
    tap->setCancelsTouchesInView(false);
    table->addGestureRecognizer(tap);
}

void QVSetPayPasswordController::viewWillAppear(bool animated) {
    QVTableViewController::viewWillAppear(animated);
    // Must come before the reload: the box row applies its text-view type only while this flag is
    // false, then sets it to true.
    isFirstLoadCell_ = false;
    // The box's text-view type is applied again on this appearance.
    if (auto table = tableView()) table->reloadData();
}

void QVSetPayPasswordController::viewDidAppear(bool animated) {
    QVTableViewController::viewDidAppear(animated);
    // The accessor gives null until the table has built the box row, hence the check here and at
    // the other uses.
    if (auto box = payPasswordTextView()) box->setIsShowTextField(true);
}

void QVSetPayPasswordController::handleTapEvent(QVSender) {
    if (auto box = payPasswordTextView()) box->setIsShowTextField(false);
}

long QVSetPayPasswordController::tableView_numberOfRowsInSection(TableView&, long) { return 3; }

double QVSetPayPasswordController::tableView_heightForRowAtIndexPath(TableView&,
                                                                     const IndexPath& indexPath) {
    switch (indexPath.row) {
        case kSetPasswordTitleRow:
            return QVPayPasswordTextCell::cellHeight();
        case kSetPasswordBoxRow:
            return QVPayPasswordCell::cellHeight();
        default:
            return QVPayPasswordCertainButtonCell::cellHeight();
    }
}

std::shared_ptr<TableViewCell> QVSetPayPasswordController::tableView_cellForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    std::weak_ptr<QVSetPayPasswordController> weak =
        std::static_pointer_cast<QVSetPayPasswordController>(shared_from_this());
    if (indexPath.row == kSetPasswordTitleRow) {
        auto cell = QVPayPasswordTextCell::cellWithTableView(tableView);
        // Taken from the field rather than a constant, so a reload during the second pass keeps
        // the repeat prompt.
        cell->titleLabel->setText(titleText_);
        textCell_ = cell;
        return cell;
    }
    if (indexPath.row == kSetPasswordBoxRow) {
        auto cell = QVPayPasswordCell::cellWithTableView(tableView);
        auto box = cell->payPasswordTextView;
        box->setIsShowTextField(true);
        box->setDelegate(std::static_pointer_cast<QVPayPasswordTextViewDelegate>(weak.lock()));
        // Applied once per appearance, so a later reload of this row leaves the box's type alone.
        // Modify gives 2 and Reset gives 4; a first-time setting leaves the type as the cell had
        // it.
        if (!isFirstLoadCell_) {
            if (setPayPasswordFromType_ == QVSetPayPasswordFromTypeModify) {
                box->setPasswordTextViewType(2);
            } else if (setPayPasswordFromType_ == QVSetPayPasswordFromTypeReset) {
                box->setPasswordTextViewType(4);
            }
            isFirstLoadCell_ = true;
        }
        passwordCell_ = cell;
        return cell;
    }
    auto cell = QVPayPasswordCertainButtonCell::cellWithTableView(tableView);
    auto button = cell->certainButton;
    // If the table hands back a cell it has used before, its button still carries the earlier
    // handler. Without this, one tap would run the confirm handler twice and could send two
    // requests.
    button->removeAllTargets();
    button->addTarget(
        std::weak_ptr<const void>(weak.lock()),
        [weak](Control& sender) {
            if (auto self = weak.lock())
                self->handleCertainButtonClickEvent(
                    std::static_pointer_cast<View>(sender.shared_from_this()));
        },
        ControlEventTouchUpInside);
    // Both values come from the fields, so a rebuilt button row matches the pass the user is in:
    // hidden during the first entry, enabled only for a complete second one.
    button->setHidden(certainButtonHidden_);
    button->setEnabled(certainButtonEnabled_);
    buttonCell_ = cell;
    return cell;
}

std::shared_ptr<Label> QVSetPayPasswordController::titleLabel() {
    // Called for its side effect of loading the view. The label still comes back null if the table
    // has not yet asked for the title row.
    view();
    return textCell_ ? textCell_->titleLabel : nullptr;
}

std::shared_ptr<QVPayPasswordTextView> QVSetPayPasswordController::payPasswordTextView() {
    view();
    return passwordCell_ ? passwordCell_->payPasswordTextView : nullptr;
}

std::shared_ptr<QVCommonButton> QVSetPayPasswordController::certainButton() {
    view();
    return buttonCell_ ? buttonCell_->certainButton : nullptr;
}

// ---- Entering and confirming

void QVSetPayPasswordController::notifyQVTextInputChange(const std::string& text) {
    // May be null when the button row has not been built; the fields below are updated regardless,
    // and the row picks them up when it is created.
    auto button = certainButton();
    if (!isFirstComplete_) {
        // Partial first entries are ignored. Size counts bytes, which equals the number of digits
        // because digits take one byte each.
        if (text.size() < QVPayPasswordTextView::kLength) return;
        titleText_ = kRepeatEntryTitle;
        if (auto label = titleLabel()) label->setText(titleText_);
        // The entry is copied and the pass switched before the box is cleared. If clearing reports
        // an empty text back to this method, it is then handled as an incomplete second entry and
        // the stored first one survives.
        payPasswordString_ = text;
        isFirstComplete_ = true;
        if (auto box = payPasswordTextView()) {
            box->clearText();
            if (setPayPasswordFromType_ == QVSetPayPasswordFromTypeModify) {
                box->handleNextInputPasswordBuriedPointEvent(3);
            } else if (setPayPasswordFromType_ == QVSetPayPasswordFromTypeReset) {
                box->handleNextInputPasswordBuriedPointEvent(5);
            }
        }
        certainButtonHidden_ = false;
        certainButtonEnabled_ = false;
        if (button) {
            button->setHidden(false);
            button->setTitleColor(Color::lightGray(), ControlStateNormal);
            button->setEnabled(false);
        }
        return;
    }
    // Runs for each change in the second pass, so deleting a digit from a full entry greys out and
    // disables the button again.
    const bool complete = text.size() == QVPayPasswordTextView::kLength;
    certainButtonEnabled_ = complete;
    if (!button) return;
    button->setTitleColor(complete ? QVColor::colorWithValue(0xFF412F07) : Color::lightGray(),
                          ControlStateNormal);
    button->setEnabled(complete);
}

void QVSetPayPasswordController::handleCertainButtonClickEvent(QVSender) {
    auto box = payPasswordTextView();
    if (!box) return;
    // The button is enabled only for a full second entry, so this compares two complete passwords.
    // On a mismatch both are dropped and the user begins again from the first, since there is no
    // telling which one was mistyped.
    if (box->text() == payPasswordString_) {
        if (setPayPasswordFromType_ == QVSetPayPasswordFromTypeModify) {
            QVBuriedPointTool::changePasswordModuleBuriedPointEvent("changePassword01005");
        } else if (setPayPasswordFromType_ == QVSetPayPasswordFromTypeReset) {
            QVBuriedPointTool::findPasswordModuleBuriedPointEvent("findPassword01008");
        }
        netSetPayPasswordRequest();
        return;
    }
    QVToastView::sharedToastViewWithText(kMismatchMessage)->showInView(view(), 1.5);
    showFirstEntry();
}

// Returns the fields and the visible views to the first pass. isFirstComplete_ goes false before
// the box is cleared, so an empty text reported by the clearing falls under the length check in
// notifyQVTextInputChange and changes nothing.
void QVSetPayPasswordController::showFirstEntry() {
    titleText_ = kFirstEntryTitle;
    if (auto label = titleLabel()) label->setText(titleText_);
    payPasswordString_.clear();
    isFirstComplete_ = false;
    certainButtonHidden_ = true;
    certainButtonEnabled_ = false;
    if (auto button = certainButton()) button->setHidden(true);
    if (auto box = payPasswordTextView()) box->clearText();
}

// ---- Request

void QVSetPayPasswordController::netSetPayPasswordRequest() {
    auto box = payPasswordTextView();
    if (!box) return;
    // Goes up before the encryption, so each way out has to take it down: the failure branch below
    // does so itself, and after sending the reply handler does.
    QVToastView::sharedToastViewWWithIndicatorAndText("")->showInView(view(), 30);
    // The digits leave only as the RSA of their MD5; without a usable certificate nothing
    // is sent rather than the hash in clear.
    auto encrypted = QVAppSign::encryptWithRSA(QVAppSign::md5Hash(box->text()));
    if (!encrypted) {
        QVToastView::sharedToastView()->hide();
        return;
    }
    auto builder = QVSetPayPasswordBuilder::jsonBuilderWithSelfClass();
    builder->buildPostData(*encrypted);
    // The inner cast goes down from the base pointer of shared_from_this() to this class; only
    // from there can the outer one reach the delegate interface, which the base screen does not
    // implement.
    auto item = QVConnectionItem::connectionItem(
        builder->requestURL(), builder->postData(),
        std::static_pointer_cast<QVConnectionItemDelegate>(
            std::static_pointer_cast<QVSetPayPasswordController>(shared_from_this())));
    // The same type is checked again when the reply arrives, so an item without it would be
    // dropped there.
    item->setConnectionType(QVConnectionTypeSetPaymentPassword)
        .setHttpHeaders(QVBaseLibCommon::httpStatistics());
    QVNetInterface::sharedNetInterface().addConnectionItem(item);
    // The reused builder keeps no copy of the body once it is handed on.
    builder->clearData();
}

void QVSetPayPasswordController::qvConnectionItem(const std::shared_ptr<QVConnectionItem>& item,
                                                  const std::optional<QVNetworkError>& error) {
    // Done before any check, so the waiting toast ends whatever the outcome.
    QVToastView::sharedToastView()->hide();
    if (error) {
        if (error->isNetError())
            QVToastView::sharedToastViewWithText(error->errorMessage())->showInView(view(), 1.5);
        return;
    }
    // Checks the type this side put on the item; the later parser.type() check covers the type
    // carried in the reply itself. Both must be 155 before the result is read.
    if (!item || item->connectionType() != QVConnectionTypeSetPaymentPassword) return;
    auto reply = QVResponseDataAdapter::jsonDictionaryWithData(item->responseData());
    if (!reply) return;
    QVJsonParser parser;
    parser.setSourceData(*reply);
    if (parser.type() != QVConnectionTypeSetPaymentPassword) {
        QVToastView::sharedToastViewWithText("您请求的服务暂无响应")->showInView(view(), 3);
        return;
    }
    // Returns without touching the entries or the pass, so the user can press the button again. A
    // kicked-offline error shows no toast from this screen.
    if (!parser.isSuccess()) {
        if (QVPortMgr::isKickedOffline(parser.error())) return;
        QVToastView::sharedToastViewWithText(parser.message().value_or(""))
            ->showInView(view(), 1.5);
        return;
    }
    // The password is set: the digits are no longer needed here.
    payPasswordString_.clear();
    if (auto box = payPasswordTextView()) box->clearText();
    if (setPayPasswordFromType_ == QVSetPayPasswordFromTypeModify) {
        QVBuriedPointTool::changePasswordModuleBuriedPointEvent("changePassword01006");
    } else {
        QVBuriedPointTool::findPasswordModuleBuriedPointEvent("findPassword01009");
    }
    std::weak_ptr<QVSetPayPasswordController> weak =
        std::static_pointer_cast<QVSetPayPasswordController>(shared_from_this());
    // Leaving waits for the toast's completion, so the stack is read at that moment and not when
    // the reply came in. If the screen has been released by then, nothing happens.
    QVToastView::toastViewWithText(kSuccessMessage)->showInView(view(), 0.5, [weak](bool) {
        if (auto self = weak.lock()) self->handleSetPayPasswordSuccessEvent();
    });
}

// ---- Leaving

void QVSetPayPasswordController::popToScreenAt(const ScreenStack& stack, std::size_t index) {
    auto nav = navigationController();
    // Also catches negative positions: the parameter is unsigned, so n - 3 with n = 2 arrives as a
    // huge number, fails the size check and no pop takes place.
    if (!nav || index >= stack.size()) return;
    nav->popToViewController(stack[index], true);
}

// Opened by a binding that went through the face check: success and back both return
// below the face check and the binding page.
void QVSetPayPasswordController::leaveAfterFaceCheck(const ScreenStack& stack) {
    // With [root, opener, QVBindCardViewController, QVFaceIntroductionViewController, this], n is
    // 5 and the pop goes to index 1, the opener. Requiring n >= 4 keeps n - 4 from going below
    // zero. When the screen beneath is not the face introduction, only this screen is popped.
    const long n = static_cast<long>(stack.size());
    if (setPasswordStackName(stack, n - 2) == "QVFaceIntroductionViewController") {
        if (setPasswordStackName(stack, n - 3) == "QVBindCardViewController" && n >= 4)
            popToScreenAt(stack, n - 4);
        return;
    }
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void QVSetPayPasswordController::handleSetPayPasswordSuccessEvent() {
    auto nav = navigationController();
    if (!nav) return;
    // Positions are worked out on this copy of the stack, with n - 1 being this screen and n - 2
    // the one that `below` names.
    const ScreenStack stack = nav->viewControllers();
    const long n = static_cast<long>(stack.size());
    const std::string below = setPasswordStackName(stack, n - 2);
    if (viewType_ == kSetPasswordViewTypeFaceCheck) return leaveAfterFaceCheck(stack);
    if (below == "QVFindPasswordViewController") {
        // Skips the reset page, and the change page too if the reset was started from it. [root,
        // settings, QVModifyPasswordController, QVFindPasswordViewController, this] has n = 5 and
        // returns to index 1, settings; without the change page n is 4 and n - 3 is again
        // settings.
        popToScreenAt(stack, setPasswordStackName(stack, n - 3) == "QVModifyPasswordController"
                                 ? n - 4
                                 : n - 3);
        return;
    }
    if (below == "QVBindCardViewController") {
        switch (bindBankcardType_) {
            case QVBindBankcardTypeBuy: {
                auto buy = QVAppRoutes::makeScreen("QVBuyViewController");
                if (!buy) break;
                // Rebuilds the stack so that going back from the buy page does not pass through
                // the binding. [root, QVCurrentBabyViewController, QVBindCardViewController, this]
                // becomes [root, QVCurrentBabyViewController, buy]; with another opener only the
                // root stays beneath.
                ScreenStack next{stack[0]};
                if (setPasswordStackName(stack, n - 3) == "QVCurrentBabyViewController")
                    next.push_back(stack[1]);
                next.push_back(buy);
                nav->setViewControllers(std::move(next), true);
                return;
            }
            case QVBindBankcardTypeWithdrawal: {
                auto withdrawal = QVAppRoutes::makeScreen("QVWithdrawalsViewController");
                if (!withdrawal) break;
                // Everything between the root and the withdrawal page is dropped, including the
                // binding's opener.
                nav->setViewControllers({stack[0], withdrawal}, true);
                return;
            }
            case QVBindBankcardTypeWeb:
                nav->popToRootViewControllerAnimated(true);
                QVAppRoutes::shared().updateBaseViewType(KQVBaseViewTypeHome);
                return;
            case QVBindBankcardTypeSevenDaysPlan: {
                auto purchase =
                    QVAppRoutes::makeScreen("QVSevenDaysPlanPurchaseInfoViewController");
                if (!purchase) break;
                ScreenStack next;
                // Keeps the other screens in their order and removes the two finished pages by
                // name: [root, plan, QVBindCardViewController, this] becomes [root, plan,
                // purchase].
                for (const auto& screen : stack) {
                    const std::string name = screen ? screen->className() : std::string();
                    if (name == "QVBindCardViewController" || name == "QVSetPayPasswordController")
                        continue;
                    next.push_back(screen);
                }
                next.push_back(purchase);
                nav->setViewControllers(std::move(next), true);
                return;
            }
            default:
                break;
        }
        // Any other code, and a page nobody registered: back to the binding's opener.
        popToScreenAt(stack, n - 3);
        return;
    }
    if (below == "QVModifyPasswordController") {
        // Index n - 3 is the screen that opened the change page, so the change page is left
        // together with this one.
        popToScreenAt(stack, n - 3);
        return;
    }
    nav->popViewControllerAnimated(true);
}

void QVSetPayPasswordController::handleBackEvent(QVSender) {
    auto nav = navigationController();
    if (!nav) return;
    const ScreenStack stack = nav->viewControllers();
    const long n = static_cast<long>(stack.size());
    const std::string below = setPasswordStackName(stack, n - 2);
    if (viewType_ == kSetPasswordViewTypeFaceCheck) return leaveAfterFaceCheck(stack);
    // Differs from the success route in two ways. After a reset begun on the change page, back
    // goes to that page (n - 3) while success goes past it (n - 4). After a card binding, back
    // returns to the binding's opener whatever bindBankcardType_ says, and opens no new page.
    if (below == "QVBindCardViewController" || below == "QVFindPasswordViewController" ||
        below == "QVModifyPasswordController") {
        popToScreenAt(stack, n - 3);
        return;
    }
    nav->popViewControllerAnimated(true);
}
