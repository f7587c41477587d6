/*
 * Builds a web screen in code and follows one page load with toasts. viewDidLoad() lays out the
 * views, makes this screen the navigation delegate and starts the load, so the request must be set
 * before the view is first asked for. The delegate callbacks then take the loading toast down, and
 * a failure puts a short message in its place. toastView_ holds the current loading toast, and
 * dropToast() is the one place that clears it.
 */
#include "QVBaseLib/QVPush/QVRemoteNotificationViewController.h"

#include "QVBaseLib/QVNetworkLib/QVNetworkDefines.h"
#include "QVBaseLib/QVNetworkLib/QVReachabilityMgr.h"
#include "QVBaseUI/QVToastView.h"

using namespace platform::ui;

std::shared_ptr<QVRemoteNotificationViewController>
QVRemoteNotificationViewController::fromInterfaceFile() {
    return ViewController::make<QVRemoteNotificationViewController>();
}

QVRemoteNotificationViewController::~QVRemoteNotificationViewController() {
    // The web view is null when the screen is destroyed without its view ever having loaded.
    if (wkWebView_) wkWebView_->setNavigationDelegate({});
}

void QVRemoteNotificationViewController::viewDidLoad() {
    QVBaseViewController::viewDidLoad();
    setIsHiddenNavigationBar(true);
    auto root = view();

    contentView_ = View::make<View>(root->bounds());
    contentView_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    root->addSubview(contentView_);

    cancelButton_ = View::make<Button>();
    // Otherwise the autoresizing mask would be turned into constraints of its own, which would
    // clash with the ones below.
    cancelButton_->setTranslatesAutoresizingMaskIntoConstraints(false);
    cancelButton_->setTitle(std::string("关闭"), ControlStateNormal);
    cancelButton_->setAccessibilityIdentifier("QVRemoteNotificationCloseButton");
    root->addSubview(cancelButton_);
    // Kept in a member because its constant is changed further down for iPhone X.
    cancelButtonTopConstraint_ = LayoutConstraint::constraintWithItem(
        cancelButton_, LayoutAttribute::Top, LayoutRelation::Equal, root, LayoutAttribute::Top, 1,
        20);
    // The trailing constraint is written from the root's side, so the positive 15 moves the button
    // inwards: in a root 375 wide its right edge lies at 360 and, being 44 wide, its left edge at
    // 316.
    LayoutConstraint::activateConstraints(
        {cancelButtonTopConstraint_,
         LayoutConstraint::constraintWithItem(root, LayoutAttribute::Trailing,
                                              LayoutRelation::Equal, cancelButton_,
                                              LayoutAttribute::Trailing, 1, 15),
         LayoutConstraint::constraintWithItem(cancelButton_, LayoutAttribute::Width,
                                              LayoutRelation::Equal, nullptr,
                                              LayoutAttribute::NotAnAttribute, 1, 44),
         LayoutConstraint::constraintWithItem(cancelButton_, LayoutAttribute::Height,
                                              LayoutRelation::Equal, nullptr,
                                              LayoutAttribute::NotAnAttribute, 1, 44)});
    // The screen owns the button and the button owns this block; a strong pointer here would keep
    // both alive for good.
    std::weak_ptr<QVRemoteNotificationViewController> weak =
        std::static_pointer_cast<QVRemoteNotificationViewController>(shared_from_this());
    cancelButton_->addTarget(
        [weak](Control& sender) {
            if (auto self = weak.lock()) self->handleCancelButtonEvent(&sender);
        },
        ControlEventTouchUpInside);

    if (isIPhoneX()) cancelButtonTopConstraint_->setConstant(24);

    wkWebView_ = View::make<WebView>(root->bounds());
    wkWebView_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    wkWebView_->setNavigationDelegate(weak);
    root->addSubview(wkWebView_);
    // The web view was added after the button and fills the root, so without this step it would
    // cover the button and the user could not close the page.
    root->insertSubviewAbove(cancelButton_, wkWebView_);
    loadWebView();
}

void QVRemoteNotificationViewController::viewDidDisappear(bool animated) {
    QVBaseViewController::viewDidDisappear(animated);
    if (wkWebView_) wkWebView_->setNavigationDelegate({});
}

void QVRemoteNotificationViewController::loadWebView() {
    // A repeated call would otherwise lose the pointer to the earlier toast, and nothing here
    // could hide it any more.
    dropToast();
    toastView_ = QVToastView::toastViewWithIndicatorAndText("");
    toastView_->showInView(view(), 30);
    wkWebView_->loadRequest(request_);
}

void QVRemoteNotificationViewController::dropToast() {
    if (toastView_) toastView_->hide();
    toastView_.reset();
}

// Takes the loading toast down first, then picks the message: reachability status 0 counts as no
// network, any other status as a server error. The message stays for 1.5 seconds.
void QVRemoteNotificationViewController::handleWebviewLoadError() {
    dropToast();
    const bool unreachable =
        QVReachabilityMgr::sharedReachabilityMgr().currentReachabilityStatus() == 0;
    QVToastView::sharedToastViewWithText(unreachable ? KQVNetErrorMessage : KQVServerErrorMessage)
        ->showInView(view(), 1.5);
}

void QVRemoteNotificationViewController::handleCancelButtonEvent(Control*) {
    dismissViewControllerAnimated(true);
}

void QVRemoteNotificationViewController::webView_didFinishNavigation(WebView&, const Navigation&) {
    dropToast();
}

void QVRemoteNotificationViewController::webView_didFailProvisionalNavigation_withError(
    WebView&, const Navigation&, const platform::Error&) {
    handleWebviewLoadError();
}
