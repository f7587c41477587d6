// The older protocol against qv-server in this process: builder, dispatcher, transport,
// reply adapter and parser together.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QVBaseLib/QVJsonProtocol/QVAuthCodeRequestBuilder.h"
#include "QVBaseLib/QVJsonProtocol/QVJsonParser.h"
#include "QVBaseLib/QVNetWork/QVResponseDataAdapter.h"
#include "QVBaseLib/QVNetworkLib/QVNetInterface.h"
#include "QVNetTestEnvironment.h"
#include "server/QVTestServer.h"
#include "tests/app/QVBaseLib/QVPointAtServer.h"

namespace {
// Keeps what the dispatcher reports so that the test can look at it after the callback has
// returned. The count shows that an answer came at all, be it a reply or a transport error.
class ReplyDelegate : public QVConnectionItemDelegate {
  public:
    void qvConnectionItem(const std::shared_ptr<QVConnectionItem>& item,
                          const std::optional<QVNetworkError>& error) override {
        ++calls;
        type = item->connectionType();
        transportError = error;
        // The body is turned into JSON by the app's own adapter, so the test covers that step too;
        // reply stays empty when the adapter yields nothing.
        reply = QVResponseDataAdapter::jsonDictionaryWithData(item->responseData());
    }
    int calls = 0;
    QVConnectionType type = 0;
    std::optional<QVNetworkError> transportError;
    std::optional<nlohmann::json> reply;
};
}  // namespace

TEST_F(QVNetTest, AuthCodeRequestRoundTripThroughTheSharedDispatcher) {
    // Declared first and so destroyed last, after the item and the delegate that were used with
    // it.
    QVTestServer server;
    ASSERT_TRUE(server.isRunning()) << server.error();
    qvPointAppAtServer(server);
    // A builder keeps the root address from its creation, so one left by an earlier test would
    // still send to the old address. Clearing after the switch makes the next builder take this
    // server's.
    QVCacheMgr::sharedCacheMgr().clearAllCacheData();

    const std::string phone = "13800138000";
    auto builder = QVAuthCodeRequestBuilder::jsonBuilderWithSelfClass();
    builder->buildPostData(phone, std::nullopt, std::nullopt, 1, 1);
    auto delegate = std::make_shared<ReplyDelegate>();
    auto item =
        QVConnectionItem::connectionItem(builder->requestURL(), builder->postData(), delegate);
    item->setHttpHeaders(QVBaseLibCommon::httpStatistics());
    item->setConnectionType(QVConnectionTypeSendAuthCode);
    item->setIsLimitTime(false);
    QVNetInterface::sharedNetInterface().addConnectionItem(item);
    // The answer arrives through the run loop, so the loop is pumped until the delegate has been
    // called. ASSERT ends the test on a timeout, before the missing reply is read below.
    ASSERT_TRUE(pumpUntil([&] { return delegate->calls > 0; }));

    EXPECT_FALSE(delegate->transportError);
    ASSERT_TRUE(delegate->reply);
    auto parser = QVJsonParser::jsonParserWithSelfClass();
    parser->setSourceData(*delegate->reply);
    EXPECT_EQ(parser->type(), QVConnectionTypeSendAuthCode);  // the echoed type
    EXPECT_TRUE(parser->isSuccess()) << parser->message().value_or("");
    // The server knows this phone number just from the encrypted field, so finding a code for it
    // shows that the field could be decrypted there.
    EXPECT_TRUE(server.lastSmsCode(phone));
    // The item is found by its delegate's address, so it is removed while the local pointer still
    // keeps the delegate alive.
    QVNetInterface::sharedNetInterface().removeConnectionItem(delegate.get());
}
