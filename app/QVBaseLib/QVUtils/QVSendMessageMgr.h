#pragma once
// Opens the system SMS composer with one recipient and a body; reports failures by
// block ("设备没有短信功能", "短信发送失败"). The caller creates and keeps the manager.
// Main thread only; the composer's result arrives on the main loop.

#include <functional>
#include <memory>
#include <string>

#include "platform/services/SmsComposer.h"

namespace platform::ui {
class ViewController;
}

class QVSendMessageMgr : public std::enable_shared_from_this<QVSendMessageMgr> {
  public:
    using ResultBlock = std::function<void(const std::string& message)>;

    void showMessageViewController(const std::shared_ptr<platform::ui::ViewController>& controller,
                                   const std::string& body, const std::string& phoneNumber);
    const ResultBlock& resultBlock() const { return resultBlock_; }
    void setResultBlock(ResultBlock block) { resultBlock_ = std::move(block); }
    // messageComposeViewController:didFinishWithResult:
    void messageComposeViewController(platform::services::MessageComposeResult result);

  private:
    ResultBlock resultBlock_;
};
