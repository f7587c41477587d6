#pragma once
// QVAutoTurnInSuccessViewController: the page after the server accepted a change of a dream
// plan's automatic turn-in (1 set-up, 2 change, 3 stop). It shows the server's result title
// and subtitle, an operation banner chosen by the kind of change and, after a set-up or a
// change, the invitation to follow the service's official account. Its only way out is the
// done button, back to the plan's detail page (the root when none is on the stack); while
// it shows there is no back button and the back swipe is off app-wide.
//
// Main thread only. The banner reply is dropped when the page has gone.

#include <cstdint>
#include <memory>
#include <string>

#include "QVBaseUI/QVBaseViewController.h"
#include "QVDreamPlan/Model/ProtocolModel/QVAutoTurnIn/QVAutoTurnInRequests.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

class QVAutoTurnInMgr;
class QVCommonButton;
class QVOperationParser;

enum QVAutoTurnInSuccessType : std::uint64_t {
    QVAutoTurnInSuccessTypeAdd = 1,
    QVAutoTurnInSuccessTypeModify = 2,
    QVAutoTurnInSuccessTypeStop = 3,
};

class QVAutoTurnInSuccessViewController : public QVBaseViewController {
  public:
    static constexpr const char* kTitle = "梦想计划";
    // The banners of each kind of change.
    static constexpr std::uint64_t kAddBannerType = 12;
    static constexpr std::uint64_t kModifyBannerType = 13;
    static constexpr std::uint64_t kStopBannerType = 14;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    std::shared_ptr<QVAutoTurnInResultInfo> resultInfo() const { return resultInfo_; }
    void setResultInfo(std::shared_ptr<QVAutoTurnInResultInfo> v) { resultInfo_ = std::move(v); }
    const std::string& dreamPlanId() const { return dreamPlanId_; }
    void setDreamPlanId(std::string v) { dreamPlanId_ = std::move(v); }
    std::uint64_t viewControllerType() const { return viewControllerType_; }
    void setViewControllerType(std::uint64_t v) { viewControllerType_ = v; }

    std::shared_ptr<QVAutoTurnInMgr> autoTurnInMgr();
    std::int64_t showType() const { return showType_; }
    const std::string& linkUrl() const { return linkUrl_; }

    void handleBannerReply(const std::shared_ptr<QVOperationParser>& parser);
    void handleFinishEvent(QVSender sender);
    void handleJumpToLinkEvent(QVSender sender);
    void handleFollowMeEvent(QVSender sender);

    std::shared_ptr<QVCommonButton> compeletionButton() const { return compeletionButton_; }
    std::shared_ptr<platform::ui::Label> titleLabel() const { return titleLabel_; }
    std::shared_ptr<platform::ui::Label> subtitleLabel() const { return subtitleLabel_; }
    std::shared_ptr<platform::ui::Button> followLabel() const { return followLabel_; }
    std::shared_ptr<platform::ui::View> tipsView() const { return tipsView_; }
    std::shared_ptr<platform::ui::ImageView> linkImageView() const { return linkImageView_; }
    std::shared_ptr<platform::ui::Button> linkButton() const { return linkButton_; }

  private:
    std::shared_ptr<QVAutoTurnInResultInfo> resultInfo_;
    std::string dreamPlanId_;
    std::uint64_t viewControllerType_ = QVAutoTurnInSuccessTypeAdd;
    std::shared_ptr<QVAutoTurnInMgr> autoTurnInMgr_;
    std::int64_t showType_ = 0;
    std::string linkUrl_;
    std::shared_ptr<QVCommonButton> compeletionButton_;
    std::shared_ptr<platform::ui::ImageView> statusImageView_;
    std::shared_ptr<platform::ui::Label> titleLabel_;
    std::shared_ptr<platform::ui::Label> subtitleLabel_;
    std::shared_ptr<platform::ui::Button> followLabel_;
    std::shared_ptr<platform::ui::View> tipsView_;
    std::shared_ptr<platform::ui::ImageView> linkImageView_;
    std::shared_ptr<platform::ui::Button> linkButton_;
};
