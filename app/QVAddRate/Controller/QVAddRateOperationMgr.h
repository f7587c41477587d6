#pragma once
// The add-rate promotion overlay: a dimmed band showing the top of the current screen, the
// promotion card sliding into the middle and a dimmed area below. QVAddRateOperationMgr
// (one per process) lays the overlay screen into a given view and reports a tap on its
// look-detail button; cancel closes it without a report.
//
// Main thread only. The manager holds at most one overlay screen.

#include <functional>
#include <memory>
#include <string>

#include "QVBaseUI/QVBaseViewController.h"
#include "QVBaseUI/QVProgressView.h"
#include "QVBaseUI/QVTargetAction.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

class QVAddRateOperationViewController : public QVBaseViewController {
  public:
    static constexpr double kShowDelay = 0.2;
    static constexpr double kShowDuration = 0.6;
    static constexpr double kHideDuration = 0.5;
    static constexpr const char* kLoadingLogo = "addrate_loading_logo";

    ~QVAddRateOperationViewController() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

    const std::string& imageUrl() const { return imageUrl_; }
    void setImageUrl(std::string url) { imageUrl_ = std::move(url); }

    // Height of the dimmed top band per screen class: 56, 100, 118, else 111.
    static double heightForClipImageView();
    // A picture of the top `height` points of the application window.
    static platform::ui::ImagePtr clipImage(double height);

    void handleAddQVProgressEvent();
    void handleHideAndRemoveProgress();
    // Slides the card out, then runs the block.
    void hideAddRateOperationView(std::function<void()> completion);

    std::shared_ptr<platform::ui::View> topView;
    std::shared_ptr<platform::ui::ImageView> topImageView;
    double topViewConstraint = 111;
    std::shared_ptr<platform::ui::View> contentView;
    double contentViewConstraint = 0;
    std::shared_ptr<platform::ui::ImageView> imageView;
    std::shared_ptr<platform::ui::View> bottomView;
    std::shared_ptr<platform::ui::Button> lookDetailButton;
    std::shared_ptr<platform::ui::Button> cancelButton;
    std::shared_ptr<QVProgressView> progressView;

  private:
    void layoutOverlay();
    std::string imageUrl_;
    bool cardPlaced_ = false;
};

class QVAddRateOperationMgr : public std::enable_shared_from_this<QVAddRateOperationMgr> {
  public:
    static std::shared_ptr<QVAddRateOperationMgr> sharedInstance();

    std::shared_ptr<QVAddRateOperationViewController> addRateOperationViewController() const {
        return viewController_;
    }
    const std::function<void()>& addRateOperationCompletionBlock() const { return completion_; }

    void showAddRateOperationInView(const std::shared_ptr<platform::ui::View>& view,
                                    const std::string& imageUrl, std::function<void()> completion);
    void handleLookDetailEvent(QVSender sender = nullptr);
    void lookDetailEvent();
    void handleCancelEvent(QVSender sender = nullptr);
    void cancelEvent();

  private:
    std::shared_ptr<QVAddRateOperationViewController> viewController_;
    std::function<void()> completion_;
};
