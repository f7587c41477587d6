#pragma once
// A full-screen web page with a close button, presented modally by the main frame's advert
// strip. Its first load shows a loading toast (30 s at most); a load that fails before it
// started shows the network toast and leaves the screen open for the user to close.
//
// Main thread only. The web view's navigation delegate is this screen (held weakly) and
// is cleared when the screen goes away.

#include <memory>
#include <optional>

#include "QVBaseUI/QVBaseViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/WebView.h"

class QVToastView;

class QVRemoteNotificationViewController : public QVBaseViewController,
                                           public platform::ui::WebViewNavigationDelegate {
  public:
    static std::shared_ptr<QVRemoteNotificationViewController> fromInterfaceFile();
    ~QVRemoteNotificationViewController() override;

    void viewDidLoad() override;
    void viewDidDisappear(bool animated) override;

    // The page to load; set before the screen is shown.
    void setRequest(const platform::ui::URLRequest& request) { request_ = request; }
    const platform::ui::URLRequest& request() const { return request_; }

    void loadWebView();
    void handleWebviewLoadError();
    void handleCancelButtonEvent(platform::ui::Control* sender);

    void webView_didFinishNavigation(platform::ui::WebView& webView,
                                     const platform::ui::Navigation& navigation) override;
    void webView_didFailProvisionalNavigation_withError(platform::ui::WebView& webView,
                                                        const platform::ui::Navigation& navigation,
                                                        const platform::Error& error) override;

    // ---- Outlets
    std::shared_ptr<platform::ui::WebView> wkWebView() const { return wkWebView_; }
    std::shared_ptr<platform::ui::Button> cancelButton() const { return cancelButton_; }
    platform::ui::LayoutConstraintPtr cancelButtonTopConstraint() const {
        return cancelButtonTopConstraint_;
    }
    std::shared_ptr<platform::ui::View> contentView() const { return contentView_; }
    std::shared_ptr<QVToastView> toastView() const { return toastView_; }

  private:
    void dropToast();

    platform::ui::URLRequest request_;
    std::shared_ptr<platform::ui::WebView> wkWebView_;
    std::shared_ptr<platform::ui::Button> cancelButton_;
    platform::ui::LayoutConstraintPtr cancelButtonTopConstraint_;
    std::shared_ptr<platform::ui::View> contentView_;
    std::shared_ptr<QVToastView> toastView_;
};
