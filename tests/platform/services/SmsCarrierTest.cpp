// The SMS composer's stand-in as the carrier sees it: only a message the user sent leaves,
// once per recipient, from the device's own number, before the app hears the result.

#include <string>
#include <vector>

#include "ServicesFixture.h"

using namespace platform::services;
using svc_test::ServicesTest;

namespace {

// Compares what the carrier callback receives with what the app hears, and in which order. The
// carrier and the composer's completion log into one event list, so their order can be read from
// it, while the other list keeps sender, recipient and text as Carried records that compare as a
// whole. Both fire from the main loop, after present() has returned. A service reset takes the
// carrier away, so it has to be set again after each one.
struct Carried {
    std::string from, to, text;
    bool operator==(const Carried&) const = default;
};

class SmsCarrierTest : public ServicesTest {
  protected:
    SmsComposerStandIn& sms() { return services().smsComposer(); }
    void useCarrier() {
        sms().setCarrier(
            [this](const std::string& from, const std::string& to, const std::string& text) {
                carried_.push_back({from, to, text});
                events_.push_back("carried");
            });
    }
    void present(const std::vector<std::string>& recipients) {
        sms().present(SmsComposeRequest{recipients, "DL123456"},
                      [this](MessageComposeResult) { events_.push_back("result"); });
    }

    std::vector<Carried> carried_;
    std::vector<std::string> events_;
};

TEST_F(SmsCarrierTest, OnlyASentMessageFromAKnownNumberLeaves) {
    struct Case {
        const char* what;
        Answer<NoValue> answer;
        const char* ownNumber;
        bool canSend;
        bool leaves;
    };
    const Case cases[] = {
        {"sent", Answer<NoValue>::success(), "13800001234", true, true},
        {"cancelled", Answer<NoValue>::cancel(), "13800001234", true, false},
        {"failed", Answer<NoValue>::failure(serviceError("sms", 1, "radio off")), "13800001234",
         true, false},
        {"no own number", Answer<NoValue>::success(), "", true, false},
        {"cannot text", Answer<NoValue>::success(), "13800001234", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the previous case's carrier, number and any answer left unused, so the setup below
        // has to follow it.
        services().reset();
        carried_.clear();
        events_.clear();
        useCarrier();
        sms().setOwnNumber(c.ownNumber);
        sms().setCanSendText(c.canSend);
        sms().answers().enqueue(c.answer);
        present({"10690183"});
        EXPECT_TRUE(carried_.empty()) << "nothing leaves inside the call";
        runLoop();
        if (c.leaves) {
            EXPECT_EQ(carried_, (std::vector<Carried>{{"13800001234", "10690183", "DL123456"}}));
        } else {
            EXPECT_TRUE(carried_.empty());
        }
        // Looks at the last event, because a message that leaves logs "carried" first. The app
        // gets its result in every case, including those where nothing leaves.
        EXPECT_EQ(events_.back(), "result");
    }
}

TEST_F(SmsCarrierTest, EachRecipientGetsItBeforeTheAppHearsAndAResetDisconnects) {
    useCarrier();
    sms().setOwnNumber("13800001234");
    present({"10690183", "95588"});
    runLoop();
    // Two recipients make two carried copies, and still a single result after both.
    EXPECT_EQ(events_, (std::vector<std::string>{"carried", "carried", "result"}));
    EXPECT_EQ(carried_.back(), (Carried{"13800001234", "95588", "DL123456"}));

    // Without a carrier the composer still works: the app hears its result, and nothing is
    // carried.
    services().reset();
    events_.clear();
    present({"10690183"});
    runLoop();
    EXPECT_EQ(events_, std::vector<std::string>{"result"});
}

}  // namespace
