#pragma once
// The notice card of the notification layer: a web page (kind 1), a picture (kind 2) or an
// irregular full-screen picture (kind 3) over the dimmed main frame. A tap on the picture
// follows the notice's jump; the close control dismisses it. Both store the notice id; a
// logged-in user's close lets the queue go on, a follow never does.
//
// Main thread only. Made once by QVLayerNotificationMgr and kept; the views are configured
// for the kind of each notice at its show.

#include <memory>
#include <optional>

#include "QVBaseUI/QVBaseViewController.h"
#include "QVLayerMgr/QVNotification/QVPopupNotificationInfo.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/WebView.h"

class QVProgressView;
class QVToastView;

class QVNotificationViewController : public QVBaseViewController,
                                     public platform::ui::WebViewNavigationDelegate {
  public:
    static std::shared_ptr<QVNotificationViewController> fromInterfaceFile();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void setPopupNotificationInfo(std::shared_ptr<QVPopupNotificationInfo> info) {
        info_ = std::move(info);
    }
    std::shared_ptr<QVPopupNotificationInfo> popupNotificationInfo() const { return info_; }

    // The view takes the parent's frame and becomes its top subview; the screen its child.
    void showInViewController(const std::shared_ptr<platform::ui::ViewController>& parent);
    // Tap on the picture (kind 2) or the full-screen button (kind 3): exit as a follow.
    void handleJumpNativePageEvent();
    // The close control: exit as a close.
    void handleCloseNotificationPopWindownEvent();
    // The exit: YES a close, NO a follow.
    void hideHideNotificationOperationView(bool isClose);

    // Web view of kind 1.
    void webView_didFinishNavigation(platform::ui::WebView& webView,
                                     const platform::ui::Navigation& navigation) override;
    void webView_didFailProvisionalNavigation_withError(platform::ui::WebView& webView,
                                                        const platform::ui::Navigation& navigation,
                                                        const platform::Error& error) override;

    std::shared_ptr<platform::ui::View> containerView() const { return containerView_; }
    std::shared_ptr<platform::ui::Button> imageButton() const { return imageButton_; }
    std::shared_ptr<platform::ui::ImageView> iconImageView() const { return iconImageView_; }
    std::shared_ptr<platform::ui::Button> alienLayerButton() const { return alienLayerButton_; }
    std::shared_ptr<platform::ui::Button> closeButton() const { return closeButton_; }
    std::shared_ptr<platform::ui::WebView> wkWebView() const { return wkWebView_; }
    std::shared_ptr<QVProgressView> progressView() const { return progressView_; }

  private:
    void configureForKind();
    void runEntrance();
    void loadContent();
    void loadWebPage();
    void handleIrregularImage(platform::ui::ImagePtr image);
    void removeProgressView();

    std::shared_ptr<QVPopupNotificationInfo> info_;
    // The kind the views are configured for (a later notice of another kind reconfigures).
    std::optional<std::uint64_t> configuredKind_;
    std::shared_ptr<platform::ui::View> containerView_;
    std::shared_ptr<platform::ui::Button> imageButton_;
    std::shared_ptr<platform::ui::ImageView> iconImageView_;
    std::shared_ptr<platform::ui::Button> alienLayerButton_;
    std::shared_ptr<platform::ui::Button> closeButton_;
    std::shared_ptr<platform::ui::ImageView> alienImageView_;
    std::shared_ptr<platform::ui::WebView> wkWebView_;
    std::shared_ptr<QVProgressView> progressView_;
    std::shared_ptr<QVToastView> toastView_;
    bool leaving_ = false;
};
