// What an analytics upload may cost the server: a batch as the app sends it is taken, but a
// small upload that inflates to far more than any batch (a gzip bomb), or one that holds more
// records than a batch, is refused having inflated no more than a batch's bound, and only a
// few uploads inflate at once. What is kept stays within its bytes, in all and per sender.

#include <QVBuildSettings.h>

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/foundation/Base64.h"
#include "platform/foundation/Gzip.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/URL.h"
#include "server/collector/CollectorRoutes.h"
#include "tests/server/LoopbackRawClient.h"
#include "tests/server/ServerTestFixture.h"

using namespace qvserver;
using namespace qvserver::fixture;
using qvserver::collector::CollectorOptions;
using qvserver::collector::CollectorService;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kBombSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kBombSanitized = true;
#else
constexpr bool kBombSanitized = false;
#endif
#else
constexpr bool kBombSanitized = false;
#endif

// A batch field as the app sends it: percent-escaped Base64 (in lines) of gzip.
std::string bombField(std::string_view json) {
    return platform::percentEncode(
        platform::base64Encode(*platform::gzipCompress(json, 9), 64, "\r\n"));
}

// A JSON array of 65 MB of spaces: more than the 64 MB the collector once inflated before it
// gave up. Its field is about 90 KB.
const std::string& spacesBombField() {
    static const std::string field = [] {
        std::string json = "[" + std::string(65u << 20, ' ') + "{}]";
        return bombField(json);
    }();
    return field;
}

// One of the app's event records, with values of their real lengths.
nlohmann::json appEventRecord(int i) {
    return {
        {"module", "homepage01"},
        {"activityType", "homepage01_banner_" + std::to_string(i)},
        {"userId", "20251228000000012345"},
        {"tempUid", "6F9619FF-8B86-D011-B42D-00C04FC964FF"},
        {"occurrenceTime", 1767225600000 + i},
        {"latitude", 0.0},
        {"longitude", 0.0},
        {"ipAddress", "192.168.100.200"},
        {"appVersion", "5.3.0"},
        {"packageName", KQVBundleIdentifier},
        {"deviceId", "6F9619FF-8B86-D011-B42D-00C04FC964FF"},
        {"model", "iPhone 15 Pro Max"},
        {"platform", "iOS"},
        {"netType", "wifi"},
        {"openApp", ""},
        {"version", 2.3},
        {"channel", "App Store"},
        {"content",
         "https://127.0.0.1/h5/activity/spring-festival.html?from=banner&id=" + std::to_string(i)},
        {"operSystem", "17.2.1"},
        {"idfa", "6F9619FF-8B86-D011-B42D-00C04FC964FF"},
        {"idfv", "A1B2C3D4-E5F6-4711-8899-AABBCCDDEEFF"},
        {"screen", "430*932"},
        {"tranceId", "3F2504E0-4F89-11D3-9A0C-0305E82C3301"},
    };
}

// The process's peak resident memory since the last reset, in bytes.
std::size_t peakResidentBytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stoul(line.substr(6)) * 1024;
    return 0;
}
void resetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }
// The peak's rise since `before`; it can read lower when other threads gave memory back.
std::size_t peakResidentGrowthSince(std::size_t before) {
    const std::size_t peak = peakResidentBytes();
    return peak > before ? peak - before : 0;
}

class CollectorBombTest : public ServerTest {
  protected:
    void SetUp() override {
        ServerTest::SetUp();
        startOver();
    }
    // Forgets what the collector took and saw (its tickets too) and takes a new ticket.
    void startOver() {
        collector().clear();
        takeTicket();
    }
    // The uploads that follow carry a ticket of their own.
    void takeTicket() {
        LoopbackRawClient client(core_->port(), "127.0.0.1");
        const std::string body =
            "userid=&appKey=" + collector().options().appKey + "&rid=7&version=2.300000";
        ASSERT_TRUE(client.send(post("/collector/report/access", body)));
        const auto granted = replyJson(client.readReply());
        ASSERT_EQ(granted.value("status", 0), 1);
        rid_ = std::to_string(granted["rid"].get<long>());
        ticket_ = granted["result"]["ticket"];
    }

    static std::string post(const std::string& path, const std::string& body) {
        return "POST " + path +
               " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded"
               "\r\nContent-Length: " +
               std::to_string(body.size()) + "\r\n\r\n" + body;
    }
    static nlohmann::json replyJson(const std::string& reply) {
        const std::size_t head = reply.find("\r\n\r\n");
        if (reply.rfind("HTTP/1.1 200", 0) != 0 || head == std::string::npos) return nullptr;
        return platform::Json::parse(reply.substr(head + 4)).value_or(nullptr);
    }
    std::string uploadBody(const std::string& data, const std::string& view = "") const {
        static const std::string pub =
            bombField(R"({"userId":"u","tranceId":"","tempUid":"","screen":"430*932"})");
        return "rid=" + rid_ + "&version=2.300000&ticket=" + ticket_ + "&data=" + data +
               "&public=" + pub + "&view=" + view;
    }
    // The collector's answer to an upload sent from address.
    nlohmann::json upload(const std::string& body, const std::string& from = "127.0.0.1") {
        LoopbackRawClient client(core_->port(), from);
        if (!client.connected() || !client.send(post("/collector/report/upload", body)))
            return nullptr;
        return replyJson(client.readReply());
    }
    CollectorService& collector() { return *core_->collector(); }

    std::string rid_, ticket_;
};

TEST_F(CollectorBombTest, ABatchAsTheAppSendsItIsTakenAndOneRecordMoreIsNot) {
    nlohmann::json events = nlohmann::json::array();
    for (std::size_t i = 0; i < collector::kMaxBatchEvents; ++i)
        events.push_back(appEventRecord(static_cast<int>(i)));
    nlohmann::json views = nlohmann::json::array();
    for (std::size_t i = 0; i < collector::kMaxBatchEvents; ++i) {
        views.push_back({{"optionId", "6F9619FF-8B86-D011-B42D-00C04FC964FF1767225600000"},
                         {"pageName", "QVCurrentBabyDetailViewController"},
                         {"type", "1"},
                         {"openTime", "1767225600000"},
                         {"closeTime", ""},
                         {"tranceId", "3F2504E0-4F89-11D3-9A0C-0305E82C3301"}});
    }
    // The app's batch leaves room below the bounds.
    ASSERT_LT(events.dump().size() * 2, collector::kMaxEventsJsonBytes);
    ASSERT_LT(views.dump().size() * 2, collector::kMaxViewsJsonBytes);
    const auto taken = upload(uploadBody(bombField(events.dump()), bombField(views.dump())));
    EXPECT_EQ(taken["status"], 1) << taken.dump();
    ASSERT_EQ(collector().batches().size(), 1u);
    EXPECT_EQ(collector().batches()[0].events.size(), collector::kMaxBatchEvents);
    EXPECT_EQ(collector().batches()[0].views.size(), collector::kMaxBatchEvents);

    auto tooMany = events;
    tooMany.push_back(appEventRecord(-1));
    EXPECT_EQ(upload(uploadBody(bombField(tooMany.dump())))["status"], 0);
    auto tooManyViews = views;
    tooManyViews.push_back(views[0]);
    EXPECT_EQ(
        upload(uploadBody(bombField(events.dump()), bombField(tooManyViews.dump())))["status"], 0);
    EXPECT_EQ(collector().batches().size(), 1u) << "nothing of a refused batch is kept";
}

// A bomb is refused once it passes a batch's bound: what it inflated stays within that bound,
// and one of small records stops as soon as it holds more records than a batch.
TEST_F(CollectorBombTest, ABombCostsNoMoreThanItsLimit) {
    const std::string spaces = uploadBody(spacesBombField());
    ASSERT_LT(spaces.size(), 128u * 1024) << "a small upload";
    resetPeakResident();
    const std::size_t residentBefore = peakResidentBytes();
    EXPECT_EQ(upload(spaces)["status"], 0);
    const std::size_t residentGrowth = peakResidentGrowthSince(residentBefore);
    RecordProperty("bombPeakResidentGrowthBytes", std::to_string(residentGrowth));
    RecordProperty("bombInflatedBytes", std::to_string(collector().peakInflatedBytes()));
    EXPECT_LE(collector().peakInflatedBytes(), collector::kMaxEventsJsonBytes + 16 * 1024);
    if (!kBombSanitized) {
        EXPECT_LT(residentGrowth, 32u << 20);
    }

    std::string zeros = "[";
    for (int i = 0; i < 1000000; ++i) zeros += "0,";
    zeros += "0]";
    startOver();
    EXPECT_EQ(upload(uploadBody(bombField(zeros)))["status"], 0);
    EXPECT_LE(collector().peakInflatedBytes(), 16u * 1024) << "stopped within its first piece";
    EXPECT_TRUE(collector().batches().empty());
}

// 32 bombs at once from 32 addresses: each is refused, and no more than the few uploads that
// may inflate at once hold inflated bytes together.
TEST_F(CollectorBombTest, ThirtyTwoBombsAtOnceStayWithinTheBound) {
    const std::string spaces = uploadBody(spacesBombField());
    resetPeakResident();
    const std::size_t residentBefore = peakResidentBytes();
    std::vector<nlohmann::json> replies(32);
    std::vector<std::thread> senders;
    for (int i = 0; i < 32; ++i) {
        senders.emplace_back([&, i] {
            replies[static_cast<std::size_t>(i)] =
                upload(spaces, "127.0.0." + std::to_string(2 + i));
        });
    }
    for (auto& sender : senders) sender.join();
    const std::size_t residentGrowth = peakResidentGrowthSince(residentBefore);
    RecordProperty("bombsPeakResidentGrowthBytes", std::to_string(residentGrowth));
    RecordProperty("bombsInflatedBytes", std::to_string(collector().peakInflatedBytes()));
    for (const auto& reply : replies)
        EXPECT_EQ(reply.is_object() ? reply.value("status", -9) : -9, 0) << reply.dump();
    EXPECT_LE(collector().peakInflatedBytes(),
              collector::kUploadsInflatingAtOnce * (collector::kMaxEventsJsonBytes + 16 * 1024));
    if (!kBombSanitized) {
        EXPECT_LT(residentGrowth, 128u << 20);
    }
    EXPECT_TRUE(collector().batches().empty());
}

// A batch of the app's: 1,000 of its event records and as many page rows (about 736 KB).
nlohmann::json appBatchEvents() {
    nlohmann::json events = nlohmann::json::array();
    for (std::size_t i = 0; i < collector::kMaxBatchEvents; ++i)
        events.push_back(appEventRecord(static_cast<int>(i)));
    return events;
}

// What the kept batches hold, as JSON text.
std::size_t keptJsonBytes(const CollectorService& service) {
    std::size_t bytes = 0;
    for (const auto& batch : service.batches())
        bytes += batch.events.dump().size() + batch.views.dump().size() +
                 batch.publicRecord.dump().size();
    return bytes;
}

// Each of clients threads (one address each, 127.0.0.<firstHost + i>) sends body until
// `accepted` of its uploads are taken, the collector's busy refusals sent again, at most
// `tries` uploads in all; the statuses of its replies.
std::vector<std::vector<long>> sendFromClients(
    int clients, int firstHost, int accepted, int tries,
    const std::function<nlohmann::json(const std::string& from)>& upload) {
    std::vector<std::vector<long>> statuses(static_cast<std::size_t>(clients));
    std::vector<std::thread> senders;
    for (int i = 0; i < clients; ++i) {
        senders.emplace_back([&, i] {
            auto& mine = statuses[static_cast<std::size_t>(i)];
            const std::string from = "127.0.0." + std::to_string(firstHost + i);
            int taken = 0;
            for (int n = 0; n < tries && taken < accepted; ++n) {
                const auto reply = upload(from);
                mine.push_back(reply.is_object() ? reply.value("status", -9L) : -9L);
                if (mine.back() == 1) ++taken;
            }
        });
    }
    for (auto& sender : senders) sender.join();
    return statuses;
}

// Eight clients send back to back an event of 2 MB beside a page row of 500 KB: no record
// of the app's comes near either, so each is refused, having inflated little, and nothing
// of them is kept.
TEST_F(CollectorBombTest, EightClientsOfHugeRecordsAreRefusedAndKeepNothing) {
    const std::string huge = uploadBody(
        bombField(nlohmann::json::array({{{"module", "homepage01"},
                                          {"activityType", "homepage01001"},
                                          {"content", std::string(2000000, 'x')}}})
                      .dump()),
        bombField(nlohmann::json::array({{{"pageName", std::string(500000, 'y')}}}).dump()));
    ASSERT_LT(huge.size(), 64u * 1024) << "a small upload";
    constexpr int kSends = 8;
    const auto statuses = sendFromClients(
        8, 2, kSends, kSends, [&](const std::string& from) { return upload(huge, from); });
    for (const auto& mine : statuses) {
        ASSERT_EQ(mine.size(), std::size_t{kSends});
        for (long status : mine) EXPECT_EQ(status, 0);
    }
    RecordProperty("hugeRecordsKeptBytes", std::to_string(keptJsonBytes(collector())));
    RecordProperty("hugeRecordsPeakKeptBytes", std::to_string(collector().peakKeptBytes()));
    EXPECT_EQ(keptJsonBytes(collector()), 0u);
    EXPECT_TRUE(collector().batches().empty());
    EXPECT_EQ(collector().peakKeptBytes(), 0u) << "a refused record is never kept";
    // Refused within its first record's bound, not after inflating it whole.
    EXPECT_LE(collector().peakInflatedBytes(),
              collector::kUploadsInflatingAtOnce * (collector::kMaxEventRecordBytes + 64 * 1024));
}

// Eight clients each send six of the app's full batches (35 MB in all): every one is
// taken, yet the store keeps no more than its bytes, no client more than its share, and the
// batch another installation sent before them is still there.
TEST_F(CollectorBombTest, EightClientsOfFullBatchesStayWithinTheKeptBytes) {
    const std::string events = bombField(appBatchEvents().dump());
    const nlohmann::json ownerView = {{"pageName", "QVMineViewController"}, {"type", "1"}};
    ASSERT_EQ(upload(uploadBody(events, bombField(nlohmann::json::array({ownerView}).dump())),
                     "127.0.0.20")["status"],
              1);
    const std::size_t ownerBytes = collector().keptBytes();
    takeTicket();
    const std::string batch = uploadBody(events);
    constexpr int kAccepted = 6;
    const auto statuses =
        sendFromClients(8, 2, kAccepted, 100 * kAccepted,
                        [&](const std::string& from) { return upload(batch, from); });
    for (const auto& mine : statuses) {
        ASSERT_EQ(std::count(mine.begin(), mine.end(), 1L), kAccepted);
        for (long status : mine) EXPECT_TRUE(status == 1 || status == 0) << status;
    }
    const CollectorOptions& bounds = collector().options();
    const std::size_t kept = keptJsonBytes(collector());
    RecordProperty("fullBatchesKeptBytes", std::to_string(kept));
    RecordProperty("fullBatchesPeakKeptBytes", std::to_string(collector().peakKeptBytes()));
    EXPECT_LE(kept, bounds.keptBytes);
    EXPECT_LE(collector().peakKeptBytes(), bounds.keptBytes + ownerBytes);
    std::map<std::string, std::size_t> byAddress;
    for (const auto& kept : collector().batches()) byAddress[kept.address] += kept.bytes;
    for (const auto& [address, bytes] : byAddress)
        EXPECT_LE(bytes, bounds.keptBytesPerAddress) << address;
    EXPECT_EQ(collector().views(), nlohmann::json::array({ownerView}))
        << "a flood pushes out only its own batches";
}

}  // namespace
