#pragma once
// QVHomeDownloadProtocolViewController
// For now a base screen whose bar and body show its title, so that every route to it can
// be followed; the full screen comes with its feature.
// It keeps what its callers set: investId, protocolType.
//
// Main thread only.

#include <memory>
#include <string>

#include "QVBaseUI/QVBaseViewController.h"
#include "platform/ui/Label.h"

class QVHomeDownloadProtocolViewController : public QVBaseViewController {
  public:
    static constexpr const char* kTitle = "协议下载";

    void viewDidLoad() override;
    const std::string& investId() const { return investId_; }
    void setInvestId(std::string v) { investId_ = std::move(v); }
    long protocolType() const { return protocolType_; }
    void setProtocolType(long v) { protocolType_ = v; }

    std::shared_ptr<platform::ui::Label> titleLabel() const { return titleLabel_; }

  private:
    std::shared_ptr<platform::ui::Label> titleLabel_;
    std::string investId_;
    long protocolType_ = 0;
};
