#pragma once
// The system SMS composer: whether the device can send text, a composer shown with its
// recipients and body, and its result (cancelled, sent, failed), after which the app
// dismisses it.
//
// Ordering and threading (main thread):
//  - present() never answers inside the call; the result runs once on the main loop, unless
//    held. The composer stays up after its result until dismiss().
//  - A device that cannot send text answers Failed without showing anything.
//  - A message the stand-in answers Sent goes out as the carrier would carry it: once per
//    recipient, from the device's own number, to the carrier set (the simulator connects
//    qv-server's inbound SMS), before the result runs. Without a carrier or an own number
//    it goes nowhere.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/StandIn.h"

namespace platform::services {

// The composer's result values.
enum class MessageComposeResult : int { Cancelled = 0, Sent = 1, Failed = 2 };

struct SmsComposeRequest {
    std::vector<std::string> recipients;
    std::string body;  // may carry a login code; never log it
};

class SmsComposer {
  public:
    virtual ~SmsComposer() = default;
    virtual bool canSendText() = 0;
    virtual void present(const SmsComposeRequest& request,
                         std::function<void(MessageComposeResult result)> didFinish) = 0;
    virtual void dismiss(bool animated) = 0;
};

class SmsComposerStandIn : public StandIn, public SmsComposer {
  public:
    SmsComposerStandIn();

    bool canSendText() override;
    void present(const SmsComposeRequest& request,
                 std::function<void(MessageComposeResult result)> didFinish) override;
    void dismiss(bool animated) override;

    // Can send by default. Answers: success = Sent, cancel = Cancelled, failure = Failed.
    void setCanSendText(bool can);
    // Receives each sent message (fromNumber is the own number). Cleared by a reset.
    using Carrier = std::function<void(const std::string& fromNumber, const std::string& toNumber,
                                       const std::string& text)>;
    void setCarrier(Carrier carrier);
    // The number of the device's SIM; empty (the default) sends nothing on.
    void setOwnNumber(std::string number);
    AnswerScript<NoValue>& answers() { return answers_; }
    bool isShowing() const;
    std::optional<SmsComposeRequest> shownRequest() const;

  protected:
    void resetState() override;

  private:
    bool canSend_ = true;
    Carrier carrier_;
    std::string ownNumber_;
    std::optional<SmsComposeRequest> shown_;
    AnswerScript<NoValue> answers_;
};

}  // namespace platform::services
