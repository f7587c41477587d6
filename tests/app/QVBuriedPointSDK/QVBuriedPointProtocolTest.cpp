// The conversation with the collector stand-in: authentication, the 10 s upload cycle and
// what survives failures.
#include "QVBaseLib/QVBuriedPoint/QVBuriedPointDataUploadBuilder.h"
#include "QVBaseLib/QVBuriedPoint/QVJsonHepler.h"
#include "QVBuriedPointTestEnvironment.h"
#include "platform/foundation/ProcessState.h"
#include "platform/foundation/TextUtil.h"
#include "platform/foundation/URL.h"

namespace {

using qvserver::collector::CollectorFault;
using Kind = qvserver::collector::CollectorFault::Kind;

// Drives the analytics client through whole rounds against a collector served on loopback,
// comparing what waits in the local tables with what the collector took. The usual path is
// startAndSettle() for authentication, record() to write rows, then tick(), which moves the manual
// clock one polling interval and waits until no request is in flight. After that waiting() reads
// the client's end, arrived() the collector's, and outcomes_ holds the completion results. Rows
// leave a table on an accepted upload, so tests copy waiting() before the tick they compare
// against. Faults are likewise injected before the request they are meant to hit.
class QVBuriedPointProtocolTest : public QVBuriedPointTest {
  protected:
    // Numbering goes on across calls because recorded_ is a member: record(2) and then record(1)
    // give buy1, buy2 and buy3, so an event sent twice can be told from a new one. The module must
    // already be enabled, normally by startAndSettle(), or no row is written.
    void record(int count, const std::string& module = "buy") {
        for (int i = 0; i < count; ++i) {
            QVBuriedPoint::event(module, module + std::to_string(++recorded_));
        }
    }
    // Drops the row ids and keeps the table's order, so the result compares directly with
    // arrived().
    std::vector<nlohmann::json> waiting(const char* table = KQVBuriedPointDataUploadTable) {
        std::vector<nlohmann::json> values;
        for (auto& row : rows(table)) values.push_back(row.value);
        return values;
    }
    // Copied into the same vector type as waiting() returns, so that one comparison covers
    // content, order and count.
    std::vector<nlohmann::json> arrived() {
        auto events = collector_.service().events();
        return {events.begin(), events.end()};
    }
    int recorded_ = 0;
};

TEST_F(QVBuriedPointProtocolTest, AuthenticationStoresTicketAndModules) {
    startAndSettle();
    auto accesses = collector_.service().accessRequests();
    ASSERT_EQ(accesses.size(), 1u);
    EXPECT_TRUE(accesses[0].accepted);
    EXPECT_EQ(accesses[0].userId, "");  // logged out
    EXPECT_EQ(accesses[0].version, "2.300000");
    // The rid sent in the request is checked only by its range, 0 to 10 inclusive. The one the
    // client holds after the answer must be exactly 1.
    const int rid = std::stoi(accesses[0].rid);
    EXPECT_GE(rid, 0);
    EXPECT_LE(rid, 10);

    ASSERT_TRUE(client()->ticket().has_value());
    EXPECT_EQ(client()->rid(), 1);
    EXPECT_EQ(store().getString(KQVBuriedPointAuthenticationParameterTable, "ticket"),
              client()->ticket());
    EXPECT_EQ(store().getNumber(KQVBuriedPointAuthenticationParameterTable, "rid"),
              nlohmann::json(1));
    EXPECT_TRUE(client()->isModuleEnabled("buy"));
    EXPECT_TRUE(client()->isModuleEnabled("creditcard03"));
    EXPECT_FALSE(client()->isModuleEnabled("unknown"));
    // Nothing to send: no upload, no completion, the next look in 10 s.
    EXPECT_EQ(collector_.service().uploadRequestCount(), 0u);
    EXPECT_TRUE(outcomes_.empty());
    EXPECT_TRUE(client()->isPollScheduled());
    // Two further intervals show that an empty round repeats without a request and without a
    // completion call.
    tick();
    tick();
    EXPECT_EQ(collector_.service().uploadRequestCount(), 0u);
    EXPECT_TRUE(outcomes_.empty());
}

TEST_F(QVBuriedPointProtocolTest, AcceptedAuthenticationWithoutModulesKeepsStoredOnes) {
    enableModules({{"buy", true}, {"mine", false}});
    // Both the stored modules and the collector's empty set must be in place before the start,
    // because authentication happens there. An empty object in the answer must neither enable
    // "mine" nor drop "buy".
    collector_.service().setModules(nlohmann::json::object());
    startAndSettle();
    EXPECT_TRUE(client()->isModuleEnabled("buy"));
    EXPECT_FALSE(client()->isModuleEnabled("mine"));
}

TEST_F(QVBuriedPointProtocolTest, UploadOnTheTickSendsExactlyWhatWasRecorded) {
    startAndSettle();
    QVBuriedPointConfig::sharedInstance().setTranceId("SESSION1");
    record(3);
    QVBuriedPoint::addViewDataToWareHouseOpen("QVHomeViewController", 0);
    QVBuriedPoint::addViewDataToWareHouseClose("QVHomeViewController", 0);
    // Taken before the tick, since the accepted upload empties both tables.
    auto events = waiting();
    auto views = waiting(KQVBuriedPointViewTable);

    platform::RunLoop::main().advance(9.9);
    EXPECT_EQ(collector_.service().uploadRequestCount(), 0u);
    // Together with the 9.9 s above this reaches the 10 s interval, so the request is pinned to
    // the tick itself and not to an earlier moment.
    tick(0.1);

    auto batches = collector_.service().batches();
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0].version, "2.300000");
    EXPECT_EQ(batches[0].ticket, *client()->ticket());
    EXPECT_EQ(arrived(), events);
    EXPECT_EQ(std::vector<nlohmann::json>(batches[0].views.begin(), batches[0].views.end()), views);
    // No user was set, so userId falls back to the advertising identifier while tempUid stays
    // empty.
    EXPECT_EQ(batches[0].publicRecord,
              nlohmann::json(
                  {{"userId", kTestAdvertisingId}, {"tranceId", "SESSION1"}, {"tempUid", ""}}));
    EXPECT_TRUE(waiting().empty());
    EXPECT_TRUE(waiting(KQVBuriedPointViewTable).empty());
    EXPECT_EQ(outcomes_, std::vector<bool>{true});
    EXPECT_TRUE(client()->isPollScheduled());
}

// An event's content far longer than a link (a pasted text, a page's long address) is cut
// when recorded, so the collector, which refuses a record far larger than an event, takes
// the batch and its rows leave instead of being sent again on every tick.
TEST_F(QVBuriedPointProtocolTest, ALongContentIsCutSoItsBatchIsTaken) {
    startAndSettle();
    std::string content;
    // Each round adds 9 bytes that count as 5 UTF-16 units (1 + 1 + 1 + 2) and take 15 bytes in
    // JSON, where the control character becomes a six-byte escape and the quote two bytes. A limit
    // in units, one in bytes and one on the JSON text therefore all differ here.
    while (content.size() < 2 * qvserver::collector::kMaxEventRecordBytes)
        content += "\x01\"\xE6\xA2\xA6\xF0\x9F\x98\x80";  // escaped in JSON, 3- and 4-byte
    QVBuriedPoint::event(std::string("buy"), std::string("buy019"), content);
    // An ordinary event behind the long one shows that the whole batch gets through.
    record(1);
    tick(10.0);
    ASSERT_EQ(collector_.service().batches().size(), 1u);
    const auto events = arrived();
    ASSERT_EQ(events.size(), 2u);
    const std::string kept = events[0].value("content", "");
    EXPECT_EQ(platform::utf16Length(kept), KQVBuriedPointMaxContentLength);
    // rfind with position 0 can match only at the start, so 0 means that kept is a prefix;
    // anything else gives npos.
    EXPECT_EQ(content.rfind(kept, 0), 0u) << "the content's beginning, whole characters";
    // The collector's limit concerns the record as JSON, so the dumped size is measured, escapes
    // included.
    EXPECT_LE(events[0].dump().size(), qvserver::collector::kMaxEventRecordBytes);
    EXPECT_TRUE(waiting().empty());
    EXPECT_EQ(outcomes_, std::vector<bool>{true});
}

TEST_F(QVBuriedPointProtocolTest, PageRowsWaitForAnEvent) {
    startAndSettle();
    QVBuriedPoint::addViewDataToWareHouseOpen("QVPlanListViewController", 1);
    // A waiting page row alone does not start an upload; it travels with the next batch that has
    // an event.
    tick();
    EXPECT_EQ(collector_.service().uploadRequestCount(), 0u);
    EXPECT_EQ(waiting(KQVBuriedPointViewTable).size(), 1u);
    record(1);
    tick();
    EXPECT_EQ(collector_.service().views().size(), 1u);
    EXPECT_TRUE(waiting(KQVBuriedPointViewTable).empty());
}

TEST_F(QVBuriedPointProtocolTest, BatchFieldsAreEscapedBase64OfGzip) {
    startAndSettle();
    record(40);  // enough bytes for several Base64 lines
    platform::RunLoop::main().advance(KQVBuriedPointPollingInterval);
    ASSERT_TRUE(settle());
    // The wire form, field by field, as the encoder writes it.
    std::string body;
    // The field is built again from the arrived events with the client's own encoder, so its form
    // can be checked without capturing the request.
    const auto data = QVJsonHepler::getJsonStringWithObject(nlohmann::json(arrived()));
    ASSERT_TRUE(data);
    const std::string field = QVBuriedPointDataUploadBuilder::handleGZipJsonDataStringEvent(*data);
    // An escaped CR LF must occur, which proves that the Base64 text is broken into lines.
    EXPECT_NE(field.find("%0D%0A"), std::string::npos);
    // Once "+", "/", "=" and the line breaks are escaped, only letters, digits and "%" can remain.
    // The cast matters because isalnum is undefined for a negative char.
    for (char c : field) {
        EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '%') << c;
    }
    // The collector's decoder must turn the field back into the same events, so both ends agree on
    // the form.
    EXPECT_EQ(qvserver::collector::CollectorService::decodeBatchField(field),
              nlohmann::json(arrived()));
    // Escapes of the three Base64 signs and the line break.
    EXPECT_EQ(QVBuriedPointDataUploadBuilder::handleEncodeToPercentEscapeStringEvent("a+b/c=\r\n"),
              "a%2Bb%2Fc%3D%0D%0A");
}

TEST_F(QVBuriedPointProtocolTest, FailedRoundsKeepEveryRowForTheNextTick) {
    // Each fault names the upload path, which leaves the authentications between the cases alone.
    struct Case {
        const char* what;
        CollectorFault fault;
    } cases[] = {
        {"server error", {.kind = Kind::HttpStatus, .httpStatus = 500, .path = "report/upload"}},
        {"client error", {.kind = Kind::HttpStatus, .httpStatus = 404, .path = "report/upload"}},
        {"unreadable body", {.kind = Kind::Garbage, .path = "report/upload"}},
        {"refused", {.kind = Kind::Status, .status = 0, .path = "report/upload"}},
    };
    startAndSettle();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The restart at the end of the previous case shares this vector, so each case begins with
        // an empty one.
        outcomes_.clear();
        record(2);
        auto events = waiting();
        collector_.service().injectFault(c.fault);
        tick();
        EXPECT_EQ(waiting(), events);
        EXPECT_EQ(outcomes_, std::vector<bool>{false});
        EXPECT_TRUE(client()->isPollScheduled());  // the cycle goes on
        // The fault was used up by the first request, so this round succeeds with the rows that
        // were kept.
        tick();
        EXPECT_EQ(arrived(), events);  // the same rows, once
        EXPECT_TRUE(waiting().empty());
        EXPECT_EQ(outcomes_, (std::vector<bool>{false, true}));
        // A fresh ticket keeps the following cases independent of ticket state.
        collector_.service().clear();
        collector_.service().expireTickets();
        startAndSettle();
    }
}

TEST_F(QVBuriedPointProtocolTest, UnansweredUploadIsAbandonedAndSentAgain) {
    startAndSettle();
    record(2);
    auto events = waiting();
    collector_.service().injectFault(
        {.kind = Kind::Hang, .holdSeconds = 5, .path = "report/upload"});
    // The clock is moved directly because tick() would also wait for the answer that is being
    // withheld.
    platform::RunLoop::main().advance(KQVBuriedPointPollingInterval);
    // Makes sure that the collector has received the request before the timeout is played out;
    // otherwise the test could pass without an unanswered upload.
    ASSERT_TRUE(pumpUntil([&] { return collector_.service().uploadRequestCount() == 1; }));
    EXPECT_EQ(client()->requestInFlight(), QVBuriedPointRequestTypeUpload);

    // Only the manual clock moves, so the client gives up at once in real time, reports false and
    // keeps its rows.
    platform::RunLoop::main().advance(KQVBuriedPointRequestTimeout);
    EXPECT_FALSE(client()->requestInFlight().has_value());
    EXPECT_EQ(outcomes_, std::vector<bool>{false});
    EXPECT_EQ(waiting(), events);

    tick();
    EXPECT_EQ(arrived(), events);
    EXPECT_TRUE(waiting().empty());
}

TEST_F(QVBuriedPointProtocolTest, RowsWrittenDuringAnUploadStay) {
    startAndSettle();
    // The collector holds the upload until released: a fast loopback answer could otherwise
    // arrive before the late row is written.
    collector_.service().injectFault(
        {.kind = CollectorFault::Kind::Delay, .holdSeconds = 3600, .path = "report/upload"});
    record(2);
    // tick() would wait here for the held upload to finish, and the late row could not be written
    // in between.
    platform::RunLoop::main().advance(KQVBuriedPointPollingInterval);
    ASSERT_EQ(client()->requestInFlight(), QVBuriedPointRequestTypeUpload);
    record(1);  // while the batch travels
    auto late = waiting().back();
    collector_.service().releaseHeld();
    ASSERT_TRUE(settle());
    EXPECT_EQ(arrived().size(), 2u);
    // The answer removes the rows that were in the batch, not whatever the table holds by then:
    // two of three go and the late one stays.
    EXPECT_EQ(waiting(), std::vector<nlohmann::json>{late});
    tick();
    EXPECT_EQ(arrived().size(), 3u);
    EXPECT_EQ(arrived().back(), late);
}

TEST_F(QVBuriedPointProtocolTest, BatchesAreBounded) {
    startAndSettle();
    // Five more than one batch takes, so the first round must leave exactly five rows and the
    // second must clear them.
    const int total = static_cast<int>(KQVBuriedPointMaxBatchCount) + 5;
    // Written in one transaction: recording one by one is covered elsewhere.
    std::vector<std::pair<std::string, nlohmann::json>> batch;
    for (int i = 1; i <= total; ++i)
        batch.emplace_back(std::to_string(i),
                           client()->eventRecord("buy", "buy" + std::to_string(i), ""));
    // Goes straight to the table, past event(), with records built by eventRecord(); the keys are
    // the row ids "1", "2" and so on.
    ASSERT_TRUE(store().putObjects(KQVBuriedPointDataUploadTable, batch));
    tick();
    EXPECT_EQ(outcomes_, std::vector<bool>{true});
    // One round sends one batch. The remainder waits for the next tick and does not follow at
    // once.
    EXPECT_EQ(collector_.service().uploadRequestCount(), 1u);
    auto batches = collector_.service().batches();
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0].events.size(), KQVBuriedPointMaxBatchCount);
    EXPECT_EQ(batches[0].events[0]["activityType"], "buy1");  // oldest first
    EXPECT_EQ(waiting().size(), 5u);
    tick();
    EXPECT_EQ(arrived().size(), static_cast<std::size_t>(total));
    EXPECT_TRUE(waiting().empty());
}

TEST_F(QVBuriedPointProtocolTest, ExpiredTicketAuthenticatesAgainThenUploads) {
    startAndSettle();
    record(2);
    auto events = waiting();
    collector_.service().expireTickets();
    tick();  // upload answered -2
    EXPECT_EQ(outcomes_, std::vector<bool>{false});
    EXPECT_EQ(waiting(), events);
    // The refused upload does not authenticate again within its own round; that is left to the
    // next tick.
    EXPECT_EQ(collector_.service().accessRequests().size(), 1u);
    const auto oldTicket = client()->ticket();

    tick();  // authentication, then the upload at once
    // Nothing may be in flight for a moment between the authentication and the upload, so tick()
    // can return early. Wait for the events to arrive, then for the answer that removes their
    // rows.
    ASSERT_TRUE(pumpUntil([&] { return !arrived().empty(); }));
    ASSERT_TRUE(settle());
    EXPECT_EQ(collector_.service().accessRequests().size(), 2u);
    EXPECT_NE(client()->ticket(), oldTicket);
    EXPECT_EQ(arrived(), events);
    EXPECT_TRUE(waiting().empty());
}

TEST_F(QVBuriedPointProtocolTest, RefusedOrUnreadableAuthenticationIsRetried) {
    struct Case {
        const char* what;
        CollectorFault fault;
    } cases[] = {
        {"refused", {.kind = Kind::Status, .status = 0, .path = "report/access"}},
        {"unreadable body", {.kind = Kind::Garbage, .path = "report/access"}},
        {"server error", {.kind = Kind::HttpStatus, .httpStatus = 503, .path = "report/access"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new client per case, so that the ticket won by the previous case cannot satisfy this
        // one.
        platform::ProcessState::resetInstance("QVBuriedPoint");
        platform::RunLoop::main().advance(2);  // past the dispatcher's repeat filter
        collector_.service().clear();
        outcomes_.clear();
        // Must come before the start, which is what sends the authentication.
        collector_.service().injectFault(c.fault);
        startAndSettle();
        EXPECT_FALSE(client()->ticket().has_value());
        EXPECT_EQ(outcomes_, std::vector<bool>{false});
        tick();
        EXPECT_TRUE(client()->ticket().has_value());
        EXPECT_EQ(collector_.service().accessRequests().size(),
                  1u);  // the faulted one is not logged
    }
}

TEST_F(QVBuriedPointProtocolTest, WrongAppKeyIsRefusedEveryTick) {
    QVBuriedPointConfig::sharedInstance().setAppKey("WrongKey");
    startAndSettle();
    tick();
    auto accesses = collector_.service().accessRequests();
    // The collector logs a refusal over the key, unlike an injected fault, so the start and one
    // tick leave two entries.
    ASSERT_EQ(accesses.size(), 2u);
    EXPECT_FALSE(accesses[1].accepted);
    EXPECT_EQ(outcomes_, (std::vector<bool>{false, false}));
}

TEST_F(QVBuriedPointProtocolTest, ReconfigurationDuringAnUploadSendsNothingTwice) {
    startAndSettle();
    record(3);
    // The batch is held on its way, so it is surely still travelling when the login comes.
    collector_.service().injectFault(
        {.kind = Kind::Delay, .holdSeconds = 0.5, .path = "report/upload"});
    platform::RunLoop::main().advance(KQVBuriedPointPollingInterval);
    ASSERT_EQ(client()->requestInFlight(), QVBuriedPointRequestTypeUpload);
    // A login configures the client again while the batch travels.
    QVBuriedPoint::setUserId("10086");
    QVBuriedPoint::setupBuriedPointWithConfig(
        QVBuriedPointConfig::sharedInstance(),
        [this](bool ok, const nlohmann::json&) { outcomes_.push_back(ok); });
    // The second authentication is awaited first, as settle() alone could return before it has
    // been sent.
    ASSERT_TRUE(pumpUntil([&] { return collector_.service().accessRequests().size() == 2; }));
    ASSERT_TRUE(settle());
    EXPECT_EQ(collector_.service().accessRequests()[1].userId, "10086");
    EXPECT_EQ(arrived().size(), 3u);
    EXPECT_EQ(collector_.service().uploadRequestCount(), 1u);
    EXPECT_TRUE(waiting().empty());
    // One more round would send again any row wrongly left after the reconfiguration.
    tick();
    EXPECT_EQ(arrived().size(), 3u);
}

}  // namespace
