#pragma once
// QVHomeSendProtocolViewController
// The sending page of the agreement e-mail flow: sends the agreement on load while a ring
// turns around the picture; success opens the result page 1 s later, a failure closes the
// page 1.5 s after its message, and no answer within 30 s closes it. The back swipe is off
// while it shows.
//
// Main thread only. The request's completion holds the page weakly; the delayed closings
// are cancelled when the page disappears or goes.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "QVBaseLib/QVNetWork/QVBaseRequest.h"
#include "QVBaseUI/QVBaseViewController.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/ImageView.h"

inline constexpr const char KQVHomeTotalSendProtocol[] = "发送协议";

class QVHomeSendProtocolViewController : public QVBaseViewController {
  public:
    ~QVHomeSendProtocolViewController() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void setOpenId(std::string v) { openId_ = std::move(v); }
    const std::string& openId() const { return openId_; }
    void setInvestId(std::string v) { investId_ = std::move(v); }
    const std::string& investId() const { return investId_; }
    void setEmail(std::string v) { email_ = std::move(v); }
    const std::string& email() const { return email_; }
    void setProtocolType(std::int64_t v) { protocolType_ = v; }
    std::int64_t protocolType() const { return protocolType_; }

    void setupView();
    void sendProtocolNetRequest();
    void handleInvestmentAgreementSendRequest(const std::optional<nlohmann::json>& data);
    void handleSendOvertimeEvent();

    std::shared_ptr<platform::ui::ImageView> protocolImageView() const {
        return protocolImageView_;
    }

    // The content's top: 88 on a notched screen, else under the bar.
    double containViewTopConstraint() const { return containViewTopConstraint_; }

  private:
    double containViewTopConstraint_ = 0;
    void scheduleSendOvertime(double delay);
    void cancelSendOvertime();

    std::string openId_;
    std::string investId_;
    std::string email_;
    std::int64_t protocolType_ = 0;
    std::shared_ptr<platform::ui::ImageView> protocolImageView_;
    std::shared_ptr<QVBaseRequest> request_;
    std::vector<platform::RunLoop::TaskId> overtimeTasks_;
};
