// The notice web screen: a loading toast while the page loads, the network toast when the
// first load fails (by reachability), and the close button.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "QVBaseLib/QVNetworkLib/QVReachabilityMgr.h"
#include "QVBaseLib/QVPush/QVRemoteNotificationViewController.h"
#include "QVBaseUI/QVToastView.h"
#include "platform/foundation/Reachability.h"
#include "tests/app/QVBaseLib/QVNetTestEnvironment.h"
#include "tests/app/QVBaseLib/QVPush/QVEntriesTestEnvironment.h"
#include "tests/support/QVLoopbackWait.h"

namespace {

bool pumpUntil(const std::function<bool()>& done) { return qvRunLoopUntil(done); }

// The screen is presented on the root_ controller inherited from the base fixture, which also
// supplies settle().
class QVRemoteNotificationScreenTest : public QVEntriesTest {
  protected:
    std::shared_ptr<QVRemoteNotificationViewController> present(const std::string& url) {
        auto screen = QVRemoteNotificationViewController::fromInterfaceFile();
        // The request has to be in place before presentation, because presenting is what starts
        // the load.
        screen->setRequest(platform::ui::URLRequest(url));
        root_->presentViewController(screen, false);  // the view loads and the page starts
        return screen;
    }
    // A loopback port that refuses connections.
    static std::string closedURL() {
        // The port number is copied out before the inner scope destroys the server, so the address
        // names a loopback port that was just given up and has no listener.
        int port = 0;
        {
            QVLoopbackServer server;
            port = server.port();
        }
        return "http://127.0.0.1:" + std::to_string(port) + "/notice.html";
    }
};

TEST_F(QVRemoteNotificationScreenTest, LoadingToastGoesWhenThePageHasLoaded) {
    QVLoopbackServer server;
    server.setRespond([](const std::string&) {
        return QVLoopbackServer::Reply{200, "text/html", "<html><title>公告</title></html>"};
    });
    auto screen = present(server.url("notice.html"));
    // Checked before the run loop is pumped, so the loading toast must already be up when
    // presentation returns.
    ASSERT_TRUE(screen->toastView());
    EXPECT_EQ(screen->toastView()->superview(), screen->view());
    EXPECT_TRUE(screen->isHiddenNavigationBar());

    // The toast going away is the signal that loading has ended; the address and hit count are
    // read after it.
    ASSERT_TRUE(pumpUntil([&] { return !screen->toastView(); }));
    EXPECT_EQ(screen->wkWebView()->URL(), server.url("notice.html"));
    EXPECT_EQ(server.hits(), 1u);
}

TEST_F(QVRemoteNotificationScreenTest, FailedFirstLoadShowsTheNetworkToastByReachability) {
    struct Row {
        platform::NetworkStatus status;
        const char* text;
    };
    // The two texts differ in one character, 稍候 when there is no network and 稍后 on Wi-Fi, so a
    // match shows which branch ran.
    for (Row row : {Row{platform::NotReachable, "您的网络信号不给力，请稍候重试。"},
                    Row{platform::ReachableViaWiFi, "您的网络信号不给力，请稍后重试。"}}) {
        platform::Reachability::setNetworkStatus(row.status);
        // Gives the status change time to arrive before the screen is presented and picks its
        // text.
        settle(0.1);
        ASSERT_EQ(QVReachabilityMgr::sharedReachabilityMgr().currentReachabilityStatus(),
                  static_cast<int>(row.status));
        auto screen = present(closedURL());
        // The loading toast also goes on failure. The message then appears in the shared toast,
        // placed on this screen's view.
        ASSERT_TRUE(pumpUntil([&] { return !screen->toastView(); }));
        auto shared = QVToastView::sharedToastView();
        EXPECT_EQ(shared->text(), row.text);
        EXPECT_EQ(shared->superview(), screen->view());
        EXPECT_EQ(root_->presentedViewController(), screen);  // stays open

        // Closing the screen lets root_ present the next row's screen. The handler must accept a
        // null sender.
        screen->handleCancelButtonEvent(nullptr);
        settle();
        EXPECT_FALSE(root_->presentedViewController());
    }
}

}  // namespace
