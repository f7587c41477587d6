/*
 * Owns one instance of each simulated outside service and hands out references to them through a
 * single process-wide object. It also carries URLs from outside apps into this one: openAppURL
 * queues a step on the main loop that calls whichever handler is installed by then. A generation
 * counter ties each queued URL to the period between two resets, and a reset step registered at
 * load time returns the whole registry to its fresh state.
 */
#include "platform/services/Services.h"

#include <mutex>

#include "platform/foundation/ProcessState.h"
#include "platform/foundation/RunLoop.h"

namespace platform::services {

// The services are held by value and impl_ is assigned only in the constructor, so the accessors
// can return references without taking a lock.
struct Services::Impl {
    PushServiceStandIn push;
    WeChatStandIn wechat;
    QQStandIn qq;
    WeiboStandIn weibo;
    ShareKitStandIn shareKit;
    AppAnalyticsStandIn appAnalytics;
    PerformanceMonitorStandIn performanceMonitor;
    DeepLinkStandIn deepLink;
    CustomerServiceChatStandIn customerServiceChat;
    DeviceFingerprintStandIn deviceFingerprint;
    FaceVerificationStandIn faceVerification;
    BankCardOcrStandIn bankCardOcr;
    BiometricsStandIn biometrics;
    SmsComposerStandIn smsComposer;
    StoreReviewStandIn storeReview;

    // Guards only the handler and the generation below, not the services above.
    std::mutex mutex;
    std::function<void(const std::string&)> openURLHandler;
    std::uint64_t generation = 0;  // URLs posted before a reset are dropped
};

Services& Services::shared() {
    // Never destroyed: answers posted late in the process may still reach a stand-in.
    static Services* services = new Services();
    return *services;
}

Services::Services() : impl_(std::make_unique<Impl>()) {}

PushServiceStandIn& Services::push() { return impl_->push; }
WeChatStandIn& Services::wechat() { return impl_->wechat; }
QQStandIn& Services::qq() { return impl_->qq; }
WeiboStandIn& Services::weibo() { return impl_->weibo; }
ShareKitStandIn& Services::shareKit() { return impl_->shareKit; }
AppAnalyticsStandIn& Services::appAnalytics() { return impl_->appAnalytics; }
PerformanceMonitorStandIn& Services::performanceMonitor() { return impl_->performanceMonitor; }
DeepLinkStandIn& Services::deepLink() { return impl_->deepLink; }
CustomerServiceChatStandIn& Services::customerServiceChat() { return impl_->customerServiceChat; }
DeviceFingerprintStandIn& Services::deviceFingerprint() { return impl_->deviceFingerprint; }
FaceVerificationStandIn& Services::faceVerification() { return impl_->faceVerification; }
BankCardOcrStandIn& Services::bankCardOcr() { return impl_->bankCardOcr; }
BiometricsStandIn& Services::biometrics() { return impl_->biometrics; }
SmsComposerStandIn& Services::smsComposer() { return impl_->smsComposer; }
StoreReviewStandIn& Services::storeReview() { return impl_->storeReview; }

void Services::reset() {
    // A new service has to be added here as well as to Impl; the compiler does not notice a
    // missing entry, and its state would then survive a reset.
    StandIn* all[] = {&impl_->push,
                      &impl_->wechat,
                      &impl_->qq,
                      &impl_->weibo,
                      &impl_->shareKit,
                      &impl_->appAnalytics,
                      &impl_->performanceMonitor,
                      &impl_->deepLink,
                      &impl_->customerServiceChat,
                      &impl_->deviceFingerprint,
                      &impl_->faceVerification,
                      &impl_->bankCardOcr,
                      &impl_->biometrics,
                      &impl_->smsComposer,
                      &impl_->storeReview};
    // Done before the registry's own mutex is taken, so that mutex is never held while a service
    // resets.
    for (StandIn* s : all) s->reset();
    std::lock_guard lock(impl_->mutex);
    impl_->openURLHandler = nullptr;
    // A URL queued at generation 0 finds 1 here after a reset and is dropped, even if a new
    // handler has been installed meanwhile.
    ++impl_->generation;
}

void Services::setOpenAppURLHandler(std::function<void(const std::string& url)> handler) {
    std::lock_guard lock(impl_->mutex);
    impl_->openURLHandler = std::move(handler);
}

void Services::openAppURL(const std::string& url) {
    std::uint64_t generation;
    {
        std::lock_guard lock(impl_->mutex);
        generation = impl_->generation;
    }
    RunLoop::main().post([this, url, generation] {
        std::function<void(const std::string&)> handler;
        {
            std::lock_guard lock(impl_->mutex);
            if (generation != impl_->generation) return;
            handler = impl_->openURLHandler;
        }
        // Called on a copy with the mutex released, because std::mutex is not recursive: a handler
        // that called openAppURL or setOpenAppURLHandler under the lock would deadlock.
        if (handler) handler(url);
    });
}

std::optional<bool> Services::canOpenClientAppURL(const std::string& url) {
    auto startsWith = [&](const char* scheme) { return url.rfind(scheme, 0) == 0; };
    if (startsWith("weixin://")) return impl_->wechat.installed();
    if (startsWith("mqq://")) return impl_->qq.installed();
    if (startsWith("sinaweibo://")) return impl_->weibo.installed();
    return std::nullopt;
}

namespace {
// The variable exists only so that its initialiser registers the step during static
// initialisation. The call to shared() sits inside the lambda, so the registry is not needed until
// the step runs.
[[maybe_unused]] const bool kServicesStateRegistered = platform::ProcessState::addResetStep(
    platform::ProcessState::Stage::Last, "platform::services::Services",
    [] { Services::shared().reset(); });
}  // namespace

}  // namespace platform::services
