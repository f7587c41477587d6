// qv-server's throughput on loopback as clients grow, each client on its own keep-alive
// connection. items_per_second is the server's rate.
//  - BM_Requests: 1, 8 and 64 clients send old-protocol forms to a route that writes one
//    ledger entry in one transaction (a purchase without its checks).
//  - BM_AppMix: 1 and 8 clients, each a user of its own, make the buy page's round as the
//    app does: the home, the routing check and the purchase with the payment password
//    (its hash included).
//  - BM_BystanderUnderPasswordLoops: 32 clients check a right payment password in a loop
//    while one more loads the home; bystander_median_ms is that client's median wait.
//  - BM_BystanderPurchasesUnderAccountLoops: 128 accounts from four other addresses check
//    a right payment password in a loop while one more client makes the buy page's round
//    40 times; bystander_ok counts its rounds that passed, bystander_median_ms is a round's
//    median.
//  - BM_LongWalkMemory: the server's clock moves a day at a time over 704 days, every day
//    with the buy page's round and the trade records of a user with a salary plan, the
//    app's day of analytics (an authentication and a batch of 30 events and 10 page rows)
//    and the day's run for everyone; rss_mb_dayN is the process's resident memory then,
//    heap_mb_dayN what malloc holds in use, sqlite_mb_dayN SQLite's part of it and
//    collector_mb_dayN the JSON of the batches the collector keeps.
//
//   qv_bench_server_throughput [--benchmark_filter=...]

#include <QVSourcePaths.h>
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <malloc.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchServer.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Crypto.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Gzip.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/URL.h"
#include "server/Ledger.h"
#include "server/Protocol.h"
#include "server/ServerCore.h"
#include "server/Store.h"
#include "server/collector/CollectorRoutes.h"

namespace {

using namespace qvserver;

constexpr const char kDeviceSign[] = "0123456789ABCDEF0123456789ABCDEF";
constexpr const char kPassword[] = "135790";
constexpr int kMixClients = 8;
constexpr int kLoopers = 32;

std::string md5Upper(const std::string& digits) {
    return platform::toHex(platform::md5(digits), true);
}

// RSA with the app's certificate, as the client sends a field.
std::string rsaField(std::string_view plain) {
    static const std::string der =
        platform::FileUtil::readFile(platform::FileUtil::join(KQVAppResourcesDir, "public_key.der"))
            .value_or("");
    auto result = platform::rsaEncryptWithCertificate(der, plain);
    return result.ok() ? platform::base64Encode(result.bytes) : std::string();
}

struct Server;
Server& server();
std::int64_t nowMs();

// The process's resident memory and malloc's bytes in use, in MB.
double residentMb() {
    auto status = platform::FileUtil::readFile("/proc/self/status").value_or("");
    const auto at = status.find("VmRSS:");
    return at == std::string::npos ? 0 : std::atof(status.c_str() + at + 6) / 1024.0;
}
double heapMb() { return static_cast<double>(mallinfo2().uordblks) / (1024.0 * 1024.0); }

struct Server {
    BenchServer server{"throughput"};
    std::string userId;
    // Users of the app's round (one per client) and of the password loops.
    std::vector<NewUserSession> mixUsers;
    std::vector<NewUserSession> loopUsers;

    Server() {
        server.core->router().add({.protocol = Protocol::Old,
                                   .method = "POST",
                                   .path = "bench/buy",
                                   .handler = [this](RequestContext& ctx) {
                                       TradeRecord trade;
                                       trade.userId = userId;
                                       trade.kind = "buy";
                                       trade.product = "demand";
                                       trade.amountFen =
                                           fenFromText(ctx.text("amount").value_or("")).value_or(0);
                                       trade.holdingDeltaFen = trade.amountFen;
                                       return ctx.ledger->post(trade) == Ledger::PostResult::Posted
                                                  ? Reply::ok()
                                                  : Reply::fail(-1, "refused");
                                   }});
        userId = server.startWithUser();
        if (userId.empty()) return;
        auto& core = *server.core;
        const nlohmann::json withPassword = {{"paymentPasswordStatus", 1},
                                             {"paymentPasswordMd5", md5Upper(kPassword)}};
        for (int i = 0; i < kMixClients; ++i) {
            auto user =
                core.createUserWithSession("1370000" + std::to_string(1000 + i), withPassword);
            if (!user) continue;
            CardRecord card;
            card.userId = user->userId;
            card.bankCode = "ICBC";
            card.bankName = "工商银行";
            card.cardNo = "62220202001122" + std::to_string(10 + i);
            card.phone = user->phone;
            core.ledger().addCard(card);
            mixUsers.push_back(*user);
        }
        for (int i = 0; i < kLoopers; ++i) {
            auto user =
                core.createUserWithSession("1360000" + std::to_string(1000 + i), withPassword);
            if (user) loopUsers.push_back(*user);
        }
    }
};

Server& server() {
    static Server shared;
    return shared;
}

// Requests are signed at the server's time, wherever the walk has moved it.
std::int64_t nowMs() { return server().server.core->clock().nowMs(); }

bool ready(benchmark::State& state, std::size_t mixUsers = 0, std::size_t loopUsers = 0) {
    static std::mutex startMutex;
    std::lock_guard lock(startMutex);
    if (server().userId.empty() || server().mixUsers.size() < mixUsers ||
        server().loopUsers.size() < loopUsers) {
        state.SkipWithError("no server");
        return false;
    }
    return true;
}

std::unique_ptr<httplib::Client> connect() {
    auto client = std::make_unique<httplib::Client>("127.0.0.1", server().server.core->port());
    client->set_keep_alive(true);
    client->set_tcp_nodelay(true);  // as the app's client: no wait for a delayed ACK
    return client;
}

// The new protocol's headers of a signed-in user, signed now.
httplib::Headers newHeaders(const NewUserSession& user) {
    return {{"Content-Type", "application/encrypt+json"},
            {"Accept", "application/gzip+encrypt+json"},
            {"DeviceSign", rsaField(std::string(kDeviceSign) + "|" + std::to_string(nowMs()))},
            {"Authorization", "basic " + platform::base64Encode(user.userId + ":" + user.token)}};
}

// The envelope's data of a 200 reply whose error is 0.
std::optional<nlohmann::json> dataOf(const httplib::Result& reply) {
    if (!reply || reply->status != 200) return std::nullopt;
    auto plain = decodeReply(reply->body, reply->get_header_value("Content-Type"));
    auto json = plain ? platform::Json::parse(*plain) : std::nullopt;
    if (!json || !json->is_object() || (*json)["control"].value("error", 1L) != 0)
        return std::nullopt;
    return (*json)["data"];
}

// The older protocol's session fields of a signed-in user, signed now, and its reply's
// error.
std::string oldForm(const NewUserSession& user, platform::QueryItems fields) {
    platform::QueryItems form{
        {"userId", user.userId},
        {"token", user.token},
        {"verificationSign", rsaField(std::string(kDeviceSign) + "|" + std::to_string(nowMs()))}};
    form.insert(form.end(), fields.begin(), fields.end());
    return platform::buildFormBody(form);
}

bool oldCallPasses(httplib::Client& client, const std::string& path, const std::string& form) {
    auto reply = client.Post(path, form, "application/x-www-form-urlencoded");
    if (!reply || reply->status != 200) return false;
    auto json = platform::Json::parse(reply->body);
    return json && json->is_object() && (*json)["control"].value("error", 1L) == 0;
}

bool home(httplib::Client& client, const NewUserSession& user) {
    return oldCallPasses(client, "/app/v3/home/info", oldForm(user, {}));
}

bool buyRound(httplib::Client& client, const NewUserSession& user) {
    if (!home(client, user)) return false;
    const std::string query =
        platform::buildQuery({{"rechargeAmount", "100.00"}, {"rechargeType", "1"}});
    auto routing = dataOf(client.Get("/app/v2/recharge/routing/status?" + query, newHeaders(user)));
    if (!routing) return false;
    const std::string buyToken = (*routing)["payCheck"].value("buyToken", "");
    const nlohmann::json body = {{"rechargeAmount", "100.00"},
                                 {"passwordType", 1},
                                 {"sign", "s"},
                                 {"password", md5Upper(kPassword)},
                                 {"buyToken", buyToken}};
    return dataOf(client.Post("/app/v2/recharge/agent/submit", newHeaders(user),
                              encryptRequestBody(body), "application/encrypt+json"))
        .has_value();
}

bool checkPassword(httplib::Client& client, const NewUserSession& user) {
    return oldCallPasses(client, "/app/password/v3/checkPaymentPassword",
                         oldForm(user, {{"password", rsaField(md5Upper(kPassword))},
                                        {"checkType", "3"},
                                        {"passwordType", "0"}}));
}

void BM_Requests(benchmark::State& state) {
    if (!ready(state)) return;
    auto client = connect();
    std::size_t failed = 0;
    for (auto _ : state) {
        auto reply =
            client->Post("/app/bench/buy", "amount=1.00", "application/x-www-form-urlencoded");
        if (!reply || reply->status != 200) ++failed;
    }
    if (failed) state.SkipWithError("a request failed");
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_Requests)->Threads(1)->Threads(8)->Threads(64)->Iterations(300)->UseRealTime();

// items: requests (three a round).
void BM_AppMix(benchmark::State& state) {
    if (!ready(state, kMixClients)) return;
    const NewUserSession& user = server().mixUsers[static_cast<std::size_t>(state.thread_index())];
    auto client = connect();
    std::size_t failed = 0;
    for (auto _ : state)
        if (!buyRound(*client, user)) ++failed;
    if (failed) state.SkipWithError("a round failed");
    state.SetItemsProcessed(state.iterations() * 3);
}

BENCHMARK(BM_AppMix)->Threads(1)->Threads(kMixClients)->Iterations(100)->UseRealTime();

void BM_BystanderUnderPasswordLoops(benchmark::State& state) {
    if (!ready(state, 1, kLoopers)) return;
    const int index = state.thread_index();
    auto client = connect();
    std::vector<double> waitsMs;
    std::size_t failed = 0;
    for (auto _ : state) {
        if (index == kLoopers) {
            const auto start = std::chrono::steady_clock::now();
            if (!home(*client, server().mixUsers[0])) ++failed;
            waitsMs.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count());
        } else if (!checkPassword(*client, server().loopUsers[static_cast<std::size_t>(index)])) {
            ++failed;
        }
    }
    if (failed) state.SkipWithError("a request failed");
    if (index == kLoopers && !waitsMs.empty()) {
        std::sort(waitsMs.begin(), waitsMs.end());
        state.counters["bystander_median_ms"] = waitsMs[waitsMs.size() / 2];
        state.counters["bystander_max_ms"] = waitsMs.back();
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_BystanderUnderPasswordLoops)->Threads(kLoopers + 1)->Iterations(30)->UseRealTime();

void BM_BystanderPurchasesUnderAccountLoops(benchmark::State& state) {
    constexpr int kAccounts = 128;
    constexpr int kAddresses = 4;
    constexpr int kRounds = 40;
    if (!ready(state, 1)) return;
    ServerCore& core = *server().server.core;
    std::vector<NewUserSession> accounts;
    const nlohmann::json withPassword = {{"paymentPasswordStatus", 1},
                                         {"paymentPasswordMd5", md5Upper(kPassword)}};
    for (int i = 0; i < kAccounts; ++i) {
        auto user = core.createUserWithSession("1350000" + std::to_string(1000 + i), withPassword);
        if (!user) return state.SkipWithError("no user");
        accounts.push_back(*user);
    }
    for (auto _ : state) {
        std::atomic<bool> stop{false};
        std::atomic<int> checks{0};
        std::vector<std::thread> loops;
        for (int i = 0; i < kAccounts; ++i) {
            loops.emplace_back([&, i] {
                auto client = connect();
                client->set_interface("127.0.0." + std::to_string(2 + i % kAddresses));
                // Sealed once: the loops cost the server, not their own RSA.
                const std::string form = oldForm(accounts[static_cast<std::size_t>(i)],
                                                 {{"password", rsaField(md5Upper(kPassword))},
                                                  {"checkType", "3"},
                                                  {"passwordType", "0"}});
                while (!stop) {
                    oldCallPasses(*client, "/app/password/v3/checkPaymentPassword", form);
                    ++checks;
                }
            });
        }
        while (checks < kAccounts) std::this_thread::yield();
        auto client = connect();
        std::vector<double> waitsMs;
        int passed = 0;
        for (int round = 0; round < kRounds; ++round) {
            const auto start = std::chrono::steady_clock::now();
            passed += buyRound(*client, server().mixUsers[0]);
            waitsMs.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count());
        }
        stop = true;
        for (auto& loop : loops) loop.join();
        std::sort(waitsMs.begin(), waitsMs.end());
        state.counters["bystander_ok"] = passed;
        state.counters["bystander_rounds"] = kRounds;
        state.counters["bystander_median_ms"] = waitsMs[waitsMs.size() / 2];
        state.counters["bystander_max_ms"] = waitsMs.back();
        state.counters["account_checks"] = checks.load();
    }
}

BENCHMARK(BM_BystanderPurchasesUnderAccountLoops)->Iterations(1)->UseRealTime();

bool tradeRecords(httplib::Client& client, const NewUserSession& user) {
    return dataOf(
               client.Get("/app/v1/account/tradeRecords?startIndex=0&count=20", newHeaders(user)))
        .has_value();
}

// A batch field as the app sends it: percent-escaped Base64 of gzip of the JSON.
std::string analyticsField(const nlohmann::json& value) {
    return platform::percentEncode(
        platform::base64Encode(platform::gzipCompress(value.dump()).value_or(""), 64, "\r\n"));
}

// The app's analytics of one day: an authentication, then one batch of what a session
// records.
bool analyticsDay(httplib::Client& client, ServerCore& core, int day) {
    const auto appKey = core.collector()->options().appKey;
    auto access = client.Post("/collector/report/access",
                              "userid=&appKey=" + appKey + "&rid=0&version=2.300000",
                              "application/x-www-form-urlencoded");
    if (!access || access->status != 200) return false;
    const auto granted = platform::Json::parse(access->body).value_or(nullptr);
    if (!granted.is_object() || granted.value("status", 0) != 1) return false;
    nlohmann::json events = nlohmann::json::array();
    nlohmann::json views = nlohmann::json::array();
    for (int i = 0; i < 30; ++i) {
        events.push_back(
            {{"module", "homepage01"},
             {"activityType", "homepage01" + std::to_string(100 + i)},
             {"userId", "20251228000000012345"},
             {"tempUid", "6F9619FF-8B86-D011-B42D-00C04FC964FF"},
             {"occurrenceTime", nowMs() + i},
             {"appVersion", "5.3.0"},
             {"deviceId", "6F9619FF-8B86-D011-B42D-00C04FC964FF"},
             {"model", "iPhone 15 Pro Max"},
             {"platform", "iOS"},
             {"netType", "wifi"},
             {"version", 2.3},
             {"channel", "App Store"},
             {"content", "https://127.0.0.1/h5/activity.html?day=" + std::to_string(day)},
             {"operSystem", "17.2.1"},
             {"screen", "430*932"},
             {"tranceId", "3F2504E0-4F89-11D3-9A0C-0305E82C3301"}});
    }
    for (int i = 0; i < 10; ++i)
        views.push_back({{"pageName", "QVCurrentBabyDetailViewController"},
                         {"type", "1"},
                         {"openTime", std::to_string(nowMs())},
                         {"closeTime", std::to_string(nowMs() + 1000)}});
    const std::string body = "rid=" + std::to_string(granted.value("rid", 0L)) +
                             "&version=2.300000&ticket=" + granted["result"].value("ticket", "") +
                             "&data=" + analyticsField(events) +
                             "&public=" + analyticsField({{"userId", "u"}, {"screen", "430*932"}}) +
                             "&view=" + analyticsField(views);
    auto upload =
        client.Post("/collector/report/upload", body, "application/x-www-form-urlencoded");
    return upload && upload->status == 200 &&
           platform::Json::parse(upload->body).value_or(nullptr).value("status", 0) == 1;
}

// The JSON of the batches the collector keeps, in MB.
double collectorKeptMb(ServerCore& core) {
    std::size_t bytes = 0;
    for (const auto& batch : core.collector()->batches())
        bytes += batch.events.dump().size() + batch.views.dump().size() +
                 batch.publicRecord.dump().size();
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

void BM_LongWalkMemory(benchmark::State& state) {
    if (!ready(state, 1)) return;
    ServerCore& core = *server().server.core;
    const NewUserSession& walker = server().mixUsers[0];
    std::string error;
    if (!core.seedAccount(
            walker.userId,
            {{"demandFen", 10000000}, {"salaryPlan", {{"amount", "500.00"}, {"day", 15}}}},
            &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    constexpr std::int64_t kDay = 24LL * 60 * 60 * 1000;
    constexpr int kDays = 704;
    auto client = connect();
    std::size_t failed = 0;
    for (auto _ : state) {
        core.clock().setFixedMs(core.clock().nowMs());
        for (int day = 1; day <= kDays; ++day) {
            core.clock().advanceMs(kDay);
            if (!buyRound(*client, walker) || !tradeRecords(*client, walker) ||
                !analyticsDay(*client, core, day))
                ++failed;
            (void)core.runDue();
            if (day == 32 || day % 176 == 0) {
                malloc_trim(0);
                state.counters["rss_mb_day" + std::to_string(day)] = residentMb();
                state.counters["heap_mb_day" + std::to_string(day)] = heapMb();
                state.counters["sqlite_mb_day" + std::to_string(day)] =
                    static_cast<double>(sqlite3_memory_used()) / (1024.0 * 1024.0);
                state.counters["collector_mb_day" + std::to_string(day)] = collectorKeptMb(core);
            }
        }
        core.clock().reset();
    }
    if (failed) state.SkipWithError("a request failed");
}

BENCHMARK(BM_LongWalkMemory)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
