#pragma once
// QVTradeResultFailViewController
// The page every money flow shows when a trade failed: one message from the opener and
// three ways on (customer service, trade records, help chat). Back leaves the whole flow:
// pop to the root and select the home tab. The back swipe is off while it is shown.
//
// A missing message still tells the user the outcome: the page then shows its own
// general failure text.
//
// Main thread only.

#include <memory>
#include <string>

#include "QVBaseUI/QVBaseViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

// Opened by name (no parameters); its back returns to the root when this page is below it.
inline constexpr const char KQVTradeRecordsViewControllerName[] = "QVTradeRecordsViewController";

class QVTradeResultFailViewController : public QVBaseViewController {
  public:
    static constexpr const char* kTitle = "交易详情";
    static constexpr const char* kDefaultMessage = "交易失败，请稍后再试";
    static constexpr const char* kCallTitle = "呼叫客服";
    static constexpr const char* kRobotTitle = "智能小橙";

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    const std::string& titleText() const { return titleText_; }
    void setTitleText(std::string text);

    void handleBackEvent(QVSender sender) override;
    void handleCallCustomerServiceEvent(QVSender sender);
    void handleViewTradeRecordsEvent(QVSender sender);
    void handleViewHelpEvent(QVSender sender);

    // The text shown (the opener's, or the general one when it gave none).
    std::string shownText() const;

    std::shared_ptr<platform::ui::ImageView> tipsImageView() const { return tipsImageView_; }
    std::shared_ptr<platform::ui::Label> titleLabel() const { return titleLabel_; }
    double topConstraint() const { return topConstraint_; }
    double middleConstraint() const { return middleConstraint_; }
    double bottomConstraint() const { return bottomConstraint_; }

  private:
    void layoutContent();

    std::string titleText_;
    std::shared_ptr<platform::ui::ImageView> tipsImageView_;
    std::shared_ptr<platform::ui::Label> titleLabel_;
    std::shared_ptr<platform::ui::Button> serviceButton_;
    std::shared_ptr<platform::ui::Button> recordsButton_;
    std::shared_ptr<platform::ui::Button> helpButton_;
    double topConstraint_ = 140;
    double middleConstraint_ = 30;
    double bottomConstraint_ = 60;
};
