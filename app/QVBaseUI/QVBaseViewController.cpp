/*
 * Sets up the parts that screens have in common and turns short calls into work on toasts, the
 * network-error view and dialogs. The toast and the network-error view are shared by all screens,
 * so hiding them first looks at whose view they are in, while the dialog belongs to the screen and
 * lives in dialogViewController_. Load failures are sorted by the error's origin and by whether
 * content is on show, ending in a toast or in showLoadFailureView. The dialog overloads all lead
 * to the longest one, which replaces an open dialog before showing the next.
 */
#include "QVBaseUI/QVBaseViewController.h"

#include "QVBaseLib/QVBuriedPoint/QVBuriedPoint.h"
#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseLib/QVNetWork/QVRequestError.h"
#include "QVBaseUI/QVNavigationController.h"
#include "QVBaseUI/QVNetWorkBadView.h"
#include "QVBaseUI/QVToastView.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/NavigationController.h"

using namespace platform::ui;

void QVBaseViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    // The screen draws its own bar, so the system must not add insets of its own to scroll views.
    setAutomaticallyAdjustsScrollViewInsets(false);

    auto root = view();
    navigationBar_ = View::make<QVNavigationBar>();
    navigationBar_->setTranslatesAutoresizingMaskIntoConstraints(false);
    // The bar has to be in the view before the constraints that tie it to root are added.
    root->addSubview(navigationBar_);
    root->addConstraints({
        LayoutConstraint::constraintWithItem(navigationBar_, LayoutAttribute::Top,
                                             LayoutRelation::Equal, root, LayoutAttribute::Top, 1,
                                             0),
        LayoutConstraint::constraintWithItem(navigationBar_, LayoutAttribute::Leading,
                                             LayoutRelation::Equal, root, LayoutAttribute::Leading,
                                             1, 0),
        LayoutConstraint::constraintWithItem(navigationBar_, LayoutAttribute::Trailing,
                                             LayoutRelation::Equal, root, LayoutAttribute::Trailing,
                                             1, 0),
        LayoutConstraint::constraintWithItem(
            navigationBar_, LayoutAttribute::Height, LayoutRelation::Equal, nullptr,
            LayoutAttribute::NotAnAttribute, 0, QVNavigationBar::navigationBarHeight()),
    });
    // Decided once, at load: a first screen sees a stack of 1 and gets no back item, a pushed one
    // sees 2 or more. The handler is virtual, so a subclass's override of handleBackEvent is what
    // the item calls.
    if (auto nav = navigationController(); nav && nav->viewControllers().size() > 1) {
        navigationBar_->setLeftBarItemTarget(shared_from_this(),
                                             &QVBaseViewController::handleBackEvent);
    }
    isIPhoneX_ = QVDeviceInfo::deviceScreenSizeType() == KQVDeviceScreenSizeX;
    // A screen that asked before its view loaded still gets its bar hidden.
    if (isHiddenNavigationBar_) navigationBar_->setHidden(true);
}

void QVBaseViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    QVBuriedPoint::addViewDataToWareHouseOpen(className(), 0);
}

void QVBaseViewController::viewDidDisappear(bool animated) {
    ViewController::viewDidDisappear(animated);
    // Passes the same name and number as the opening call in viewDidAppear; change them together,
    // or the open and close records no longer match.
    QVBuriedPoint::addViewDataToWareHouseClose(className(), 0);
}

void QVBaseViewController::didReceiveMemoryWarning() { ViewController::didReceiveMemoryWarning(); }

void QVBaseViewController::handleBackEvent(QVSender sender) {
    (void)sender;
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void QVBaseViewController::setIsHiddenNavigationBar(bool hidden) {
    isHiddenNavigationBar_ = hidden;
    // The bar is null until viewDidLoad, which then applies the stored flag.
    if (hidden && navigationBar_) navigationBar_->setHidden(true);
}

std::shared_ptr<QVDialogViewController> QVBaseViewController::dialogViewController() {
    // Reading this creates a dialog, so code that only wants to close or test for one uses the
    // field or hasDialogViewController instead.
    if (!dialogViewController_)
        dialogViewController_ = ViewController::make<QVDialogViewController>();
    return dialogViewController_;
}

// ---- Toasts

void QVBaseViewController::showLoadingAnimation() {
    showLoadingAnimation(view());
    // The toast was just put into the same view; raising the bar afterwards keeps its back item
    // above it. The call before has loaded the view, so the bar exists by now.
    view()->bringSubviewToFront(navigationBar_);
}

void QVBaseViewController::showLoadingAnimation(const std::shared_ptr<View>& view) {
    QVToastView::sharedToastViewWWithIndicatorAndText("")->showInView(view, 30);
}

void QVBaseViewController::hiddenLoadingAnimation() {
    // A page another one covers ends only a toast inside its own view: the page on top may
    // be telling the user something with the same shared toast.
    auto toast = QVToastView::sharedToastView();
    // Loaded but in no window means the page is covered or off the stack. If page A's late reply
    // arrives while B shows the toast, the toast's parent lies outside A's view and the call
    // returns. A page in a window hides the toast wherever it is. Testing isViewLoaded first keeps
    // view() from loading a view just for this.
    if (isViewLoaded() && !view()->window()) {
        auto parent = toast->superview();
        const bool own = parent && (parent == view() || parent->isDescendantOfView(view().get()));
        if (!own) return;
    }
    toast->hide();
}

void QVBaseViewController::showTextToastView(const std::string& text) {
    showTextToastView(text, 1.5, nullptr);
}

void QVBaseViewController::showTextToastView(const std::string& text, double afterDelay) {
    showTextToastView(text, afterDelay, nullptr);
}

void QVBaseViewController::showTextToastView(const std::string& text, double afterDelay,
                                             BoolBlock completion) {
    // There is one toast for the whole app, so a text toast takes over from a loading toast that
    // is still up.
    auto toast = QVToastView::sharedToastViewWithText(text);
    toast->showInView(view(), afterDelay, std::move(completion));
    view()->bringSubviewToFront(toast);
}

void QVBaseViewController::showTextToastInController(
    const std::shared_ptr<ViewController>& controller, const std::string& message) {
    if (!controller) return;
    auto toast = QVToastView::sharedToastViewWithText(message);
    // Uses the given screen's view and not this one's, so the message can still be seen after this
    // screen has been popped.
    toast->showInView(controller->view(), 1.5);
    controller->view()->bringSubviewToFront(toast);
}

void QVBaseViewController::showConnectTypeNotMatchToastView() {
    showTextToastView("您请求的服务暂无响应", 3, nullptr);
}

// ---- Network-error view

void QVBaseViewController::showNetworkBadView(BoolBlock retry) {
    // Unlike showLoadFailureView, this leaves a running loading toast alone and hands the caller's
    // block over with its bool argument.
    auto bad = QVNetWorkBadView::sharedNetWorkBadViewWithText("");
    bad->showInView(view(), std::move(retry));
    view()->bringSubviewToFront(navigationBar_);
}

void QVBaseViewController::showLoadFailure(bool hasContent, const OptString& message,
                                           VoidBlock retry) {
    // With content on show, retry is dropped without being called, and a missing or empty message
    // falls back to the fixed text. Without content, the message is not used at all.
    if (hasContent) {
        showTextToastView(message && !message->empty() ? *message : "您请求的服务暂无响应", 1.5);
        return;
    }
    showLoadFailureView("", std::move(retry));
}

void QVBaseViewController::showLoadRefusal(bool hasContent, const std::string& refusal,
                                           VoidBlock retry) {
    // Content with refusal "x" gives a toast saying "x"; no content with an empty refusal gives
    // the plain network view; only no content with "x" goes on to show "x" in the network view.
    if (hasContent || refusal.empty()) {
        showLoadFailure(hasContent, refusal, std::move(retry));
        return;
    }
    showLoadFailureView(refusal, std::move(retry));
}

void QVBaseViewController::showLoadFailure(bool hasContent, const QVRequestError& error,
                                           VoidBlock retry) {
    const auto msg = error.userInfo().find("msg");
    // The end check must come before msg is dereferenced, and the string check before
    // get<std::string>(), which fails on other types. A server error whose msg is absent or not a
    // string is treated as a plain load failure.
    if (error.domain() == KQVRequestErrorServerDomain && msg != error.userInfo().end() &&
        msg->is_string()) {
        showLoadRefusal(hasContent, msg->get<std::string>(), std::move(retry));
        return;
    }
    showLoadFailure(hasContent, error.messageForError(), std::move(retry));
}

void QVBaseViewController::showLoadFailureView(const std::string& refusal, VoidBlock retry) {
    // Ends the loading toast first, since the load it stood for is over and the error view now
    // takes the page.
    hiddenLoadingAnimation();
    // No refusal: the view as the product page shows it, its own hint says what to do. A
    // refusal: the server's words in the view's text, and no word of the network.
    auto bad = QVNetWorkBadView::sharedNetWorkBadViewWithText(refusal);
    // Set in both directions because the view is shared: a hint hidden for one page's refusal has
    // to come back for the next page's plain failure.
    bad->deteilTestLable()->setHidden(!refusal.empty());
    // The wrapper drops the view's bool, and a null retry makes the reload do nothing.
    bad->showInView(view(), [retry = std::move(retry)](bool) {
        if (retry) retry();
    });
    view()->bringSubviewToFront(navigationBar_);
}

void QVBaseViewController::hideLoadFailure() {
    auto bad = QVNetWorkBadView::sharedNetWorkBadView();
    // Only a network view sitting directly in this page's view is hidden, so a late reply here
    // cannot uncover another page's failure.
    if (isViewLoaded() && bad->superview() == view()) bad->hide();
}

// ---- Dialogs

void QVBaseViewController::showDialogViewWithTitle(OptString title, OptString message,
                                                   TextAlignment textAlignment, OptString okTitle) {
    // No cancel title and no blocks: the OK button then only closes the dialog.
    showDialogViewWithController(shared_from_this(), std::move(title), std::move(message),
                                 textAlignment, std::move(okTitle), std::nullopt, nullptr, nullptr);
}

void QVBaseViewController::showDialogViewWithTitle(OptString title, OptString message,
                                                   TextAlignment textAlignment, OptString okTitle,
                                                   OptString cancelTitle, VoidBlock okClickBlock) {
    showDialogViewWithController(shared_from_this(), std::move(title), std::move(message),
                                 textAlignment, std::move(okTitle), std::move(cancelTitle),
                                 std::move(okClickBlock), nullptr);
}

void QVBaseViewController::showDialogViewWithController(
    const std::shared_ptr<ViewController>& controller, OptString title, OptString message,
    TextAlignment textAlignment, OptString okTitle) {
    showDialogViewWithController(controller, std::move(title), std::move(message), textAlignment,
                                 std::move(okTitle), std::nullopt, nullptr, nullptr);
}

void QVBaseViewController::showDialogViewWithController(
    const std::shared_ptr<ViewController>& controller, OptString title, OptString message,
    TextAlignment textAlignment, OptString okTitle, OptString cancelTitle, VoidBlock okClickBlock,
    VoidBlock cancelClickBlock) {
    // The reset matters as much as the hiding: without it dialogViewController() below would
    // return the old dialog instead of making a new one.
    if (dialogViewController_) {
        dialogViewController_->hidden();
        dialogViewController_.reset();
    }
    auto dialog = dialogViewController();
    dialog->setTextAlignment(textAlignment);
    dialog->setDiaglogTitle(std::move(title), std::move(message));
    dialog->setOKButtonTitle(std::move(okTitle), std::move(cancelTitle));

    // A caller's block may open the next dialog; the closing steps then leave that one
    // alone (the dialog they belong to was already closed by the new call).
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The dialog owns the blocks set below, so they may refer to it only weakly.
    std::weak_ptr<QVDialogViewController> weakDialog = dialog;
    dialog->setOkButtonBlock([weak, weakDialog, okClickBlock](QVSender) {
        // The locked pointer keeps the screen alive to the end of the block, even if the caller's
        // block pops it.
        auto self = std::static_pointer_cast<QVBaseViewController>(weak.lock());
        if (!self) return;
        if (okClickBlock) okClickBlock();
        // Say the caller's block opens dialog B from A's button: the field now holds B, while
        // weakDialog gives A or null, so B stays open. If the block opened nothing, the two match
        // and A is closed.
        if (self->dialogViewController_ == weakDialog.lock()) self->clearOKButtonMemoryLeak();
    });
    dialog->setCancelButtonBlock([weak, weakDialog, cancelClickBlock](QVSender) {
        auto self = std::static_pointer_cast<QVBaseViewController>(weak.lock());
        if (!self) return;
        if (cancelClickBlock) cancelClickBlock();
        if (self->dialogViewController_ == weakDialog.lock()) self->clearCancelButtonMemoryLeak();
    });
    // Shown last, when the texts and both button blocks are in place.
    dialog->showInViewController(controller);
}

void QVBaseViewController::clearOKButtonMemoryLeak() {
    // The local copy keeps the dialog alive through the closing steps. Clearing the OK block
    // releases whatever the caller captured in it; with no dialog open, nothing happens.
    if (auto dialog = dialogViewController_) {
        dialog->setOkButtonBlock(nullptr);
        dialog->hidden();
    }
    dialogViewController_.reset();
}

void QVBaseViewController::clearCancelButtonMemoryLeak() {
    // The counterpart for the cancel button: it releases the cancel block and leaves the OK block
    // to go with the dialog itself.
    if (auto dialog = dialogViewController_) {
        dialog->setCancelButtonBlock(nullptr);
        dialog->hidden();
    }
    dialogViewController_.reset();
}

void QVBaseViewController::removeBackGesture() {
    // The switch is not tied to this screen, so one that turns the gesture off has to call
    // resumeBackGesture when it is done, or later screens stay without it.
    QVNavigationController::setNavigationInteractivePopGestureRecognizerEnable(false);
}

void QVBaseViewController::resumeBackGesture() {
    QVNavigationController::setNavigationInteractivePopGestureRecognizerEnable(true);
}
