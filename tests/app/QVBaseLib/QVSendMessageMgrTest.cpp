/*
 * Checks what the text message manager hands to the system composer and which outcomes it reports
 * through its result block. Each case queues the composer's answer, shows it, inspects the
 * request, then runs the main loop so that the answer arrives and the composer closes. The block's
 * messages are collected in the fixture, where an empty list means the manager stayed silent.
 */
#include <gtest/gtest.h>

#include "QVBaseLib/QVUtils/QVSendMessageMgr.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/Services.h"
#include "platform/ui/ViewController.h"

using platform::services::Answer;
using platform::services::NoValue;

namespace {

class QVSendMessageMgrTest : public ::testing::Test {
  protected:
    // The services and the main loop are shared by the whole process, so both are reset before the
    // manager is made and again after each test.
    void SetUp() override {
        platform::RunLoop::main().reset();
        platform::services::Services::shared().reset();
        mgr = std::make_shared<QVSendMessageMgr>();
        // The block captures the fixture, which also owns the manager and the list it fills.
        mgr->setResultBlock([this](const std::string& m) { results.push_back(m); });
        page = platform::ui::ViewController::make();
    }
    void TearDown() override {
        platform::services::Services::shared().reset();
        platform::RunLoop::main().reset();
    }
    platform::services::SmsComposerStandIn& composer() {
        return platform::services::Services::shared().smsComposer();
    }
    std::shared_ptr<QVSendMessageMgr> mgr;
    std::shared_ptr<platform::ui::ViewController> page;
    std::vector<std::string> results;
};

TEST_F(QVSendMessageMgrTest, ComposerOutcomes) {
    struct Case {
        Answer<NoValue> answer;
        std::vector<std::string> expected;
    };
    // Success and cancelling report nothing; a failure gives the user a message.
    const Case cases[] = {
        {Answer<NoValue>::success(), {}},
        {Answer<NoValue>::cancel(), {}},
        {Answer<NoValue>::failure({}), {"短信发送失败"}},
    };
    for (const Case& c : cases) {
        results.clear();
        // The answer is queued before the composer is shown, so it is waiting when the loop runs.
        composer().answers().enqueue(c.answer);
        mgr->showMessageViewController(page, "CXXX", "10086");
        // The request is read while the composer is up, before the loop delivers the answer.
        auto shown = composer().shownRequest();
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->recipients, (std::vector<std::string>{"10086"}));
        EXPECT_EQ(shown->body, "CXXX");
        platform::RunLoop::main().runUntilIdle();
        EXPECT_FALSE(composer().isShowing());  // closed after its result
        EXPECT_EQ(results, c.expected);
    }
}

TEST_F(QVSendMessageMgrTest, NothingForEmptyInputsAndNoSmsCapability) {
    // An empty body or an empty recipient ends the call without a message, unlike a device that
    // cannot send texts, which is reported below.
    mgr->showMessageViewController(page, "", "10086");
    mgr->showMessageViewController(page, "CXXX", "");
    EXPECT_FALSE(composer().isShowing());
    EXPECT_TRUE(results.empty());

    composer().setCanSendText(false);
    mgr->showMessageViewController(page, "CXXX", "10086");
    EXPECT_FALSE(composer().isShowing());
    EXPECT_EQ(results, (std::vector<std::string>{"设备没有短信功能"}));
}

}  // namespace
