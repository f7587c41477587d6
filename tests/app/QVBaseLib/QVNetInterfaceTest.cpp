/*
 * Drives QVNetwork, and QVURLConnection beneath it, against a loopback HTTP server to check which
 * items go out, which are dropped or cancelled, and how each kind of end becomes a QVNetworkError.
 * The queueing tests share one recording delegate: they add items, pump the main run loop until
 * enough ends are recorded, then compare the delegate's lists with the requests the server saw.
 * Item paths starting with "slow" are held at the server until release(), which leaves time to
 * cancel an item or drop its delegate while the request runs. Time rules follow the manual clock,
 * so the real waiting is for loopback traffic alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QVBaseLib/QVNetworkLib/QVConnectionItem.h"
#include "QVBaseLib/QVNetworkLib/QVNetInterface.h"
#include "QVBaseLib/QVNetworkLib/QVNetworkPrivate/QVGzip.h"
#include "QVBaseLib/QVNetworkLib/QVNetworkPrivate/QVNetworkActivityIndicator.h"
#include "QVBaseLib/QVNetworkLib/QVNetworkPrivate/QVURLConnection.h"
#include "QVNetTestEnvironment.h"
#include "platform/foundation/Bundle.h"
#include "platform/ui/Application.h"

namespace {
class RecordingDelegate : public QVConnectionItemDelegate {
  public:
    void qvConnectionItem(const std::shared_ptr<QVConnectionItem>& item,
                          const std::optional<QVNetworkError>& error) override {
        finished.push_back(item);
        errors.push_back(error);
    }
    void qvConnectionItemRequestCanceled(const std::shared_ptr<QVConnectionItem>& item) override {
        cancelled.push_back(item);
    }
    std::vector<std::shared_ptr<QVConnectionItem>> finished;
    // Grows in step with finished, so errors[i] belongs to finished[i]; an empty entry means the
    // item ended without an error.
    std::vector<std::optional<QVNetworkError>> errors;
    std::vector<std::shared_ptr<QVConnectionItem>> cancelled;
};

class QVNetInterfaceTest : public QVNetTest {
  protected:
    void SetUp() override {
        QVNetTest::SetUp();
        network = std::make_unique<QVNetwork>();
        delegate = std::make_shared<RecordingDelegate>();
    }
    // The network goes first, so replies still held at the server find no QVNetwork when release()
    // lets them out. The base class then clears the shared state and runs the main loop until it
    // is idle.
    void TearDown() override {
        network.reset();
        server.release();
        QVNetTest::TearDown();
    }

    // The path joins the server's address after a slash, so "slow/a" arrives as "/slow/a" and is
    // held. Type 0 keeps an item out of cancelling by type, and the non-empty default body makes
    // the request a POST.
    std::shared_ptr<QVConnectionItem> item(const std::string& path, QVConnectionType type = 0,
                                           const std::string& body = "a=1") {
        auto made = QVConnectionItem::connectionItem(server.url(path), body, delegate);
        made->setConnectionType(type);
        return made;
    }
    // Counts ends with and without an error, but not cancellations. The count is the total since
    // the test began, so a second wait must ask for 2, not 1.
    bool waitFinished(std::size_t count) {
        return pumpUntil([&] { return delegate->finished.size() >= count; });
    }

    QVLoopbackServer server;
    std::unique_ptr<QVNetwork> network;
    std::shared_ptr<RecordingDelegate> delegate;
};

TEST_F(QVNetInterfaceTest, RepeatOfTheSameUrlWithinOneSecondIsDropped) {
    network->addConnectionItem(item("r", 0, "a=1"));
    network->addConnectionItem(item("r", 0, "a=2"));  // another body, same URL: a repeat
    ASSERT_TRUE(waitFinished(1));
    // One end is already in; running on until the replies are delivered gives a wrongly sent
    // second request time to show up in the counts below.
    EXPECT_TRUE(qvRunLoopUntilRepliesDelivered());
    EXPECT_EQ(delegate->finished.size(), 1u);
    EXPECT_EQ(server.hits(), 1u);
    EXPECT_EQ(server.seen()[0].body, "a=1");

    // The item added at 1.0 s is dropped and the one at 1.001 s goes out. If the dropped item had
    // restarted the interval, the last one would come only 0.001 s after it and be dropped too,
    // leaving one hit instead of two.
    platform::RunLoop::main().advance(1.0);  // exactly 1.0 s: still a repeat
    network->addConnectionItem(item("r"));
    platform::RunLoop::main().advance(0.001);  // dropped items never move the recorded time
    network->addConnectionItem(item("r", 0, "a=3"));
    ASSERT_TRUE(waitFinished(2));
    EXPECT_TRUE(qvRunLoopUntilRepliesDelivered());
    EXPECT_EQ(server.hits(), 2u);
    EXPECT_EQ(server.seen()[1].body, "a=3");
}

TEST_F(QVNetInterfaceTest, UnlimitedAndConcurrentItemsAlwaysGoOut) {
    network->addConnectionItem(item("u"));
    // Two ways past the repeat rule for one URL: switching the limit off on the item, or adding it
    // as a concurrent item. With the plain first item that makes three hits.
    auto unlimited = item("u");
    unlimited->setIsLimitTime(false);
    network->addConnectionItem(unlimited);
    network->addConcurrentConnectionItem(item("u"));
    ASSERT_TRUE(waitFinished(3));
    EXPECT_EQ(server.hits(), 3u);
}

TEST_F(QVNetInterfaceTest, SameTypeCancelsTheRunningItemOtherTypesDoNot) {
    auto first = item("slow/a", 101);
    auto untyped = item("slow/b", 0);
    network->addConnectionItem(first);
    network->addConnectionItem(untyped);
    // The server records a request before holding it, so two hits mean both items are really
    // running when the next one is added.
    ASSERT_TRUE(pumpUntil([&] { return server.hits() == 2; }));
    auto second = item("fast", 101);
    network->addConnectionItem(second);  // cancels `first`, never the type-0 item
    // No loop turn runs between adding the item and this check: the cancellation is reported from
    // inside addConnectionItem.
    ASSERT_EQ(delegate->cancelled.size(), 1u);
    EXPECT_EQ(delegate->cancelled[0], first);
    ASSERT_TRUE(waitFinished(1));
    EXPECT_EQ(delegate->finished[0], second);
    // Lets both held requests finish. Only the type-0 item may add an end, which brings the total
    // to 2 and puts it after the fast item.
    server.release();
    ASSERT_TRUE(waitFinished(2));
    EXPECT_TRUE(qvRunLoopUntilRepliesDelivered());
    EXPECT_EQ(delegate->finished.size(), 2u);  // the cancelled item never reports
    EXPECT_EQ(delegate->finished[1], untyped);
    EXPECT_EQ(network->runningItemCount(), 0u);
}

TEST_F(QVNetInterfaceTest, RemovedDelegateHearsNothing) {
    network->addConnectionItem(item("slow/r", 5));
    ASSERT_TRUE(pumpUntil([&] { return server.hits() == 1; }));
    // The delegate's address picks the items to remove. They leave the running list at once, and
    // neither callback is made for them, unlike a cancellation by type.
    network->removeConnectionItem(delegate.get());
    EXPECT_EQ(network->runningItemCount(), 0u);
    server.release();
    EXPECT_TRUE(qvRunLoopUntilRepliesDelivered());
    EXPECT_TRUE(delegate->finished.empty());
    EXPECT_TRUE(delegate->cancelled.empty());
}

TEST_F(QVNetInterfaceTest, DelegateGoneBeforeTheReplyIsNotCalled) {
    network->addConnectionItem(item("slow/gone"));
    ASSERT_TRUE(pumpUntil([&] { return server.hits() == 1; }));
    std::weak_ptr<RecordingDelegate> weak = delegate;
    // Drops the fixture's own reference while the request is still held, so the reply comes back
    // to an item with nobody to tell.
    delegate.reset();
    server.release();
    // With no delegate left to count ends, the running count shows that the item was still cleaned
    // up. The expired pointer then shows that nothing keeps the delegate alive.
    ASSERT_TRUE(pumpUntil([&] { return network->runningItemCount() == 0; }));
    EXPECT_TRUE(weak.expired());
}

TEST_F(QVNetInterfaceTest, StatusesMapToErrorTypes) {
    struct Case {
        int status;
        long type;  // 0: no error
    };
    // The values sit on the edges of the ranges: 399 is still a success, 400 to 499 give -3, and
    // 500 upwards gives -2.
    const std::vector<Case> cases = {{200, 0},  {399, 0},  {400, -3},
                                     {499, -3}, {500, -2}, {503, -2}};
    server.setRespond([](const std::string& path) {
        // "/status/" is 8 characters long, so "/status/503" leaves "503". The answer then carries
        // that status and a body naming its path.
        return QVLoopbackServer::Reply{std::stoi(path.substr(8)), "text/html", "body " + path};
    });
    for (const auto& c : cases) {
        network->addConcurrentConnectionItem(item("status/" + std::to_string(c.status)));
    }
    ASSERT_TRUE(waitFinished(cases.size()));
    for (std::size_t i = 0; i < delegate->finished.size(); ++i) {
        const auto& finished = delegate->finished[i];
        // Concurrent items may end in any order, so position i says nothing about the case; the
        // status is read back from the end of the item's own URL.
        const int status =
            std::stoi(finished->requestURL().substr(finished->requestURL().rfind('/') + 1));
        long expected = 0;
        for (const auto& c : cases)
            if (c.status == status) expected = c.type;
        const auto& error = delegate->errors[i];
        EXPECT_EQ(error ? error->errorCodeType() : QVNetErrorCodeTypeNone, expected) << status;
        if (error) {
            EXPECT_EQ(error->errorMessage(), "您的网络信号不给力，请稍后重试。");
            EXPECT_FALSE(error->isNetError());
        }
        // The body of an error status is still handed on.
        EXPECT_EQ(finished->responseData(), "body /status/" + std::to_string(status));
        // The item keeps the same error that its delegate was given, or none for a success.
        EXPECT_EQ(finished->error(), error);
    }
}

TEST_F(QVNetInterfaceTest, TransportFailuresMapByReachabilityAndCode) {
    const std::string closed = "http://127.0.0.1:1/closed";
    network->addConcurrentConnectionItem(QVConnectionItem::connectionItem(closed, "a=1", delegate));
    ASSERT_TRUE(waitFinished(1));
    ASSERT_TRUE(delegate->errors[0]);
    EXPECT_EQ(delegate->errors[0]->errorCodeType(), -2);  // reachable: a server-side failure

    platform::Reachability::setNetworkStatus(platform::NotReachable);
    // The same address again at the same clock time: a concurrent item is not held back by the
    // repeat rule. Only reachability has changed, and that alone turns -2 into -1.
    network->addConcurrentConnectionItem(QVConnectionItem::connectionItem(closed, "a=1", delegate));
    ASSERT_TRUE(waitFinished(2));
    EXPECT_EQ(delegate->errors[1]->errorCodeType(), -1);
    EXPECT_EQ(delegate->errors[1]->errorMessage(), "您的网络信号不给力，请稍候重试。");
    EXPECT_TRUE(delegate->errors[1]->isNetError());
    // Reachability is put back before the last case, so its -1 can come only from the error code
    // and not from the network status.
    platform::Reachability::setNetworkStatus(platform::ReachableViaWiFi);

    platform::HttpClient::setOffline(true);  // -1009 while "reachable"
    network->addConcurrentConnectionItem(item("x"));
    ASSERT_TRUE(waitFinished(3));
    EXPECT_EQ(delegate->errors[2]->errorCodeType(), -1);
}

// Listens to a bare QVURLConnection, so a test can look at its error mapping without a QVNetwork
// or an item in between.
class ConnectionRecorder : public QVURLConnectionDelegate {
  public:
    void qvURLConnection(const std::shared_ptr<QVURLConnection>&,
                         const std::optional<QVNetworkError>& error) override {
        errors.push_back(error);
    }
    std::vector<std::optional<QVNetworkError>> errors;
};

TEST_F(QVNetInterfaceTest, TimeOutAndLostConnectionCountAsNoNetworkEvenWhenReachable) {
    for (long code : {platform::URLErrorTimedOut, platform::URLErrorNetworkConnectionLost,
                      platform::URLErrorCannotConnectToHost}) {
        auto recorder = std::make_shared<ConnectionRecorder>();
        auto connection =
            QVURLConnection::connectionWithURL(server.url("slow/t"), {}, "", recorder);
        platform::HttpResponse failed;
        failed.error = platform::Error{platform::kURLErrorDomain, code, "failed"};
        // Handing in a made-up response avoids waiting for a real time-out, and the delegate is
        // called before this returns. Timed out and connection lost give -1; cannot connect gives
        // -2, as a failure on the server's side.
        connection->handleNetCompletion(failed);
        ASSERT_EQ(recorder->errors.size(), 1u);
        EXPECT_EQ(recorder->errors[0]->errorCodeType(),
                  code == platform::URLErrorCannotConnectToHost ? -2 : -1)
            << code;
        EXPECT_FALSE(connection->isRunning());
    }
}

TEST_F(QVNetInterfaceTest, RequestFormAndHeaderOverrides) {
    // An empty body makes a GET without a Content-Type; the non-empty "k=v" below makes a POST.
    auto plain = QVURLConnection::buildRequest("http://h/p", {}, "");
    EXPECT_EQ(plain.method, platform::HttpMethod::Get);
    EXPECT_DOUBLE_EQ(plain.timeout, 60.0);
    EXPECT_EQ(plain.headers.get("Accept"),
              "application/json,text/json,text/javascript,text/html,application/x-gzip");
    EXPECT_EQ(plain.headers.get("User-Agent"), "iOS_chengmuzhou");
    EXPECT_FALSE(plain.headers.has("Content-Type"));

    // The bundle's value replaces the built-in agent and is read when a request is built, so
    // setting it here affects the next buildRequest.
    platform::Bundle::mainBundle().setInfoValue("User-Agent", "FromInfo/1");
    auto overridden = QVURLConnection::buildRequest(
        "http://h/p", {{"Accept", "text/plain"}, {"Statistics", "s"}}, "k=v");
    EXPECT_EQ(overridden.method, platform::HttpMethod::Post);
    EXPECT_EQ(overridden.headers.get("Accept"), "text/plain");
    EXPECT_EQ(overridden.headers.get("User-Agent"), "FromInfo/1");
    EXPECT_EQ(overridden.headers.get("Statistics"), "s");

    auto sent = item("hdr", 0, "k=v");
    // The item's own headers rank highest: "Custom" wins over the bundle's "FromInfo/1", which in
    // turn won over the built-in agent.
    sent->setHttpHeaders({{"User-Agent", "Custom"}, {"Statistics", "stats"}});
    network->addConnectionItem(sent);
    ASSERT_TRUE(waitFinished(1));
    auto seen = server.seen().at(0);
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.header("User-Agent"), "Custom");
    EXPECT_EQ(seen.header("Statistics"), "stats");
    EXPECT_EQ(seen.header("Content-Type"), "application/x-www-form-urlencoded");
}

TEST_F(QVNetInterfaceTest, ActivityIndicatorStaysWhileAnyTransportRuns) {
    auto& app = platform::ui::Application::sharedApplication();
    // The task count is shared by the whole process, so the checks are relative to its value at
    // the start. It goes base + 2 with both running, base + 1 after the cancel, and base once the
    // fast item ends.
    const long base = QVSharedNetTaskCount();
    network->addConnectionItem(item("slow/one", 7));
    network->addConnectionItem(item("fast/two", 0));
    EXPECT_EQ(QVSharedNetTaskCount(), base + 2);
    // Type 7 matches only the slow item. Its task is taken off the count here, not when its held
    // reply finally ends, so that later end must not lower the count a second time.
    network->cancelConnectionItem(7);
    EXPECT_EQ(QVSharedNetTaskCount(), base + 1);
    EXPECT_TRUE(app.isNetworkActivityIndicatorVisible());
    ASSERT_TRUE(waitFinished(1));
    EXPECT_EQ(QVSharedNetTaskCount(), base);
    server.release();
    EXPECT_TRUE(
        qvRunLoopUntilRepliesDelivered());  // the cancelled transport's late end lowers nothing
    EXPECT_EQ(QVSharedNetTaskCount(), base);
}

TEST_F(QVNetInterfaceTest, ItemFieldsAndUncompressData) {
    auto made = QVConnectionItem::connectionItem("u", "b", delegate);
    EXPECT_TRUE(made->isLimitTime());
    EXPECT_EQ(made->connectionType(), QVConnectionTypeNone);
    // With no response set there is nothing to unpack, so the result is empty rather than an empty
    // string.
    EXPECT_FALSE(made->uncompressData());
    made->setResponseData(QVGzipCompress("{\"a\":1}").value());
    EXPECT_EQ(made->uncompressData(), "{\"a\":1}");
    made->setResponseData("plain");
    EXPECT_EQ(made->uncompressData(), "{\"a\":1}");  // kept from before
    // Once an error is set nothing is returned, not even the text unpacked earlier.
    made->setError(QVNetworkError(QVNetErrorCodeTypeServer, "x"));
    EXPECT_FALSE(made->uncompressData());
}

}  // namespace
