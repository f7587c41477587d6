#pragma once
// The base of every screen of the app. It gives each screen:
//  - its own top bar (QVNavigationBar) pinned to the top of its view, 64 points high (88
//    on screen-size type 5), with a back item that pops the screen whenever the screen is
//    not the first one on its navigation stack;
//  - a page-view record in the app's own analytics, opened each time the screen has
//    appeared and closed each time it has disappeared, under the screen's class name;
//  - one-call conveniences for the shared loading toast, the shared text toast, the shared
//    network-error view and one- or two-button dialogs;
//  - isIPhoneX for the screen's own layout.
//
// Guarantees:
//  - Main thread only.
//  - A subclass calls the base viewDidLoad first (the bar exists only afterwards) and
//    calls the base viewDidAppear/viewDidDisappear when it overrides them, so the
//    page-view records stay paired.
//  - A screen shows one dialog at a time: a new dialog call closes the open one without
//    running its blocks. A dialog button runs the caller's block first and then closes
//    the dialog; the blocks hold the screen weakly and do nothing once it is gone.
//  - The conveniences fail silently (a nil controller leaves a dialog unshown).

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "QVBaseUI/QVDialogViewController.h"
#include "QVBaseUI/QVNavigationBar.h"
#include "QVBaseUI/QVTargetAction.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/ViewController.h"

class QVRequestError;

class QVBaseViewController : public platform::ui::ViewController {
  public:
    using BoolBlock = std::function<void(bool)>;
    using VoidBlock = std::function<void()>;
    using OptString = std::optional<std::string>;

    // ---- Lifecycle
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void didReceiveMemoryWarning() override;
    // Target of the bar's back item: pops the screen, animated. Overridable.
    virtual void handleBackEvent(QVSender sender);

    // ---- Properties
    std::shared_ptr<QVNavigationBar> navigationBar() const { return navigationBar_; }
    bool isIPhoneX() const { return isIPhoneX_; }
    bool isHiddenNavigationBar() const { return isHiddenNavigationBar_; }
    // YES hides the bar (it stays in the view); NO only stores the flag.
    void setIsHiddenNavigationBar(bool hidden);
    // Created on first read; cleared when the dialog closes.
    std::shared_ptr<QVDialogViewController> dialogViewController();
    void setDialogViewController(std::shared_ptr<QVDialogViewController> dialog) {
        dialogViewController_ = std::move(dialog);
    }
    bool hasDialogViewController() const { return dialogViewController_ != nullptr; }

    // ---- Toasts
    // The shared loading toast (no text, hidden after 30 + 1 s), the bar brought to front.
    void showLoadingAnimation();
    void showLoadingAnimation(const std::shared_ptr<platform::ui::View>& view);
    // Hides the shared toast, whatever it shows.
    void hiddenLoadingAnimation();
    void showTextToastView(const std::string& text);
    void showTextToastView(const std::string& text, double afterDelay);
    void showTextToastView(const std::string& text, double afterDelay, BoolBlock completion);
    void showTextToastInController(const std::shared_ptr<platform::ui::ViewController>& controller,
                                   const std::string& message);
    // "您请求的服务暂无响应" for 3 + 1 s.
    void showConnectTypeNotMatchToastView();

    // ---- Network-error view (over the whole view, the bar kept in front)
    void showNetworkBadView(BoolBlock retry);
    // A load of the page's content failed (no network, a refusal, an unreadable or lost
    // reply). With nothing of the content on show the network view covers the page (the bar
    // kept in front) and its reload runs `retry`: a page is never left blank.
    // With content on show that content stays and a toast says `message` (the service's own
    // words; none given: "您请求的服务暂无响应"), and the page's pull reloads.
    void showLoadFailure(bool hasContent, const OptString& message, VoidBlock retry);
    // The server answered and said no: as showLoadFailure, but a page with nothing on show
    // tells the server's own words in the network view, not the network hint (the network
    // is fine), and still offers the reload. An empty refusal is a plain load failure.
    void showLoadRefusal(bool hasContent, const std::string& refusal, VoidBlock retry);
    // Picks between the two by where `error` came from: the server's own refusal with a
    // message, or a transport failure / unreadable reply.
    void showLoadFailure(bool hasContent, const QVRequestError& error, VoidBlock retry);
    // Content came by another road (a pull, a later reply): the network view goes from this
    // page, if it is there.
    void hideLoadFailure();

    // ---- Dialogs
    void showDialogViewWithTitle(OptString title, OptString message,
                                 platform::ui::TextAlignment textAlignment, OptString okTitle);
    void showDialogViewWithTitle(OptString title, OptString message,
                                 platform::ui::TextAlignment textAlignment, OptString okTitle,
                                 OptString cancelTitle, VoidBlock okClickBlock);
    void showDialogViewWithController(
        const std::shared_ptr<platform::ui::ViewController>& controller, OptString title,
        OptString message, platform::ui::TextAlignment textAlignment, OptString okTitle);
    void showDialogViewWithController(
        const std::shared_ptr<platform::ui::ViewController>& controller, OptString title,
        OptString message, platform::ui::TextAlignment textAlignment, OptString okTitle,
        OptString cancelTitle, VoidBlock okClickBlock, VoidBlock cancelClickBlock);
    // The closing steps after a dialog button.
    void clearOKButtonMemoryLeak();
    void clearCancelButtonMemoryLeak();

    // ---- Helpers
    // The nearest enclosing screen of class T around this screen's view, or null.
    template <class T>
    std::shared_ptr<T> superViewController() {
        if (!isViewLoaded()) return nullptr;
        for (auto v = view()->superview(); v; v = v->superview()) {
            if (auto found = std::dynamic_pointer_cast<T>(v->nextResponder())) return found;
        }
        return nullptr;
    }
    // The process-wide back-swipe switch off / on (applied at the next screen shown).
    void removeBackGesture();
    void resumeBackGesture();

  private:
    void showLoadFailureView(const std::string& refusal, VoidBlock retry);

    std::shared_ptr<QVNavigationBar> navigationBar_;
    bool isIPhoneX_ = false;
    bool isHiddenNavigationBar_ = false;
    std::shared_ptr<QVDialogViewController> dialogViewController_;
};
