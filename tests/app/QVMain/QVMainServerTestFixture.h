#pragma once
// A screen test against qv-server in this process: real HTTP and background queues, the
// shell's routes, and a plain screen at the bottom of the root stack.

#include <memory>

#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "server/QVTestServer.h"
#include "tests/app/QVBaseLib/QVPointAtServer.h"
#include "tests/app/QVMain/QVMainTestFixture.h"

class QVMainServerTest : public QVMainTest {
  protected:
    void SetUp() override {
        QVMainTest::SetUp();
        platform::HttpClient::setOffline(false);
        platform::BackgroundQueues::setTestMode(false);
        server_ = std::make_unique<QVTestServer>();
        ASSERT_TRUE(server_->isRunning()) << server_->error();
        qvPointAppAtServer(*server_);
        AppDelegate::installRoutes();
        showStack(platform::ui::ViewController::make<QVBaseViewController>());
        AppDelegate::setRootNavigationCotroller(nav_);
    }
    void TearDown() override {
        QVAppRoutes::reset();
        QVMainTest::TearDown();
        server_.reset();
    }

    std::unique_ptr<QVTestServer> server_;
};
