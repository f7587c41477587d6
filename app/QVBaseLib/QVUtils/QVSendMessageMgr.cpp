#include "QVBaseLib/QVUtils/QVSendMessageMgr.h"

#include "platform/services/Services.h"

using platform::services::MessageComposeResult;

void QVSendMessageMgr::showMessageViewController(
    const std::shared_ptr<platform::ui::ViewController>& controller, const std::string& body,
    const std::string& phoneNumber) {
    (void)controller;  // the composer covers the screen it is presented from
    auto& composer = platform::services::Services::shared().smsComposer();
    if (!composer.canSendText()) {
        if (resultBlock_) resultBlock_("设备没有短信功能");
        return;
    }
    if (body.empty() || phoneNumber.empty()) return;
    // The composer's answer comes later; a manager that is gone by then still has its
    // composer closed and its failure reported through the block it had.
    std::weak_ptr<QVSendMessageMgr> weak = weak_from_this();
    ResultBlock fallback = resultBlock_;
    composer.present({{phoneNumber}, body}, [weak, fallback](MessageComposeResult result) {
        if (auto self = weak.lock()) {
            self->messageComposeViewController(result);
            return;
        }
        platform::services::Services::shared().smsComposer().dismiss(true);
        if (result == MessageComposeResult::Failed && fallback) fallback("短信发送失败");
    });
}

void QVSendMessageMgr::messageComposeViewController(MessageComposeResult result) {
    platform::services::Services::shared().smsComposer().dismiss(true);
    if (result == MessageComposeResult::Failed && resultBlock_) resultBlock_("短信发送失败");
}
