// The home data manager against qv-server: the codes and rows of a fresh reply and of the
// cache that follows it, figures that match the ledger, the fallbacks when the network or
// the server fails, the earlier cache format, and a reply never shown to the wrong session
// (a logout between request and reply, a reply lacking a section after another user's).

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "QVBaseLib/QVCache/QVCacheMgr.h"
#include "QVBaseLib/QVCache/QVLocalCache.h"
#include "QVBaseLib/QVCommon/QVAppSharedDataMgr.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVHome/Model/QVHomeMgr.h"
#include "QVHome/Model/QVHomeParser.h"
#include "QVLayerMgr/QVLayerMgr.h"
#include "QVMain/AppDelegate.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/HttpClient.h"
#include "server/Ledger.h"
#include "server/QVTestServer.h"
#include "server/routes/HomeRoutes.h"
#include "server/routes/WithdrawalRoutes.h"
#include "tests/app/QVBaseLib/QVCoreTestEnvironment.h"
#include "tests/app/QVBaseLib/QVPointAtServer.h"
#include "tests/support/QVLoopbackWait.h"

namespace {

using nlohmann::json;

// The tests run a QVHomeMgr against a loopback server, or hand it a built reply, and append what
// it reports to heard_ as pairs of code and context. Comparing that log as a whole sequence checks
// the order of events and also that no extra one came. The account, the caches and the layer
// manager are shared by the process, so a second manager made in a test starts without rows but
// meets the login and cache left by the first. That is how a test plays a restart or a change of
// user, and why heard_ is cleared before the step under test.
struct QVHomeHeard {
    QVHomeMgrEventCode code;
    std::any context;
};

// The callback given to the manager points back into this fixture, so a manager must not outlive
// it. TearDown releases mgr_ explicitly for that reason: heard_ is declared last and would
// otherwise be destroyed before it.
class QVHomeMgrTest : public QVCoreTest {
  protected:
    // The order matters: the offline switch and the caches are reset before a manager exists, and
    // the app is pointed at the server only once it is known to run. A failed assertion here skips
    // the test body, but TearDown still runs and copes with a null mgr_.
    void SetUp() override {
        QVCoreTest::SetUp();
        AppDelegate::installRoutes();
        platform::HttpClient::setOffline(false);
        QVCacheMgr::sharedCacheMgr().clearAllCacheData();
        server_ = std::make_unique<QVTestServer>();
        ASSERT_TRUE(server_->isRunning()) << server_->error();
        qvPointAppAtServer(*server_);
        mgr_ = makeMgr();
    }
    // The overrides and the offline switch belong to the process, not to the fixture, so leaving
    // them set would change later tests. The manager goes before the server it talks to.
    void TearDown() override {
        qvserver::setHomeOverrides(json::object(), json::object());
        platform::HttpClient::setOffline(false);
        mgr_.reset();
        server_.reset();
        QVCoreTest::TearDown();
    }

    std::shared_ptr<QVHomeMgr> makeMgr() {
        auto mgr = std::make_shared<QVHomeMgr>();
        // Managers made later in the same test write to the same log, so entries of an earlier one
        // stay until heard_ is cleared.
        mgr->setHomeEventCallBackBlock([this](QVHomeMgrEventCode code, const std::any& context) {
            heard_.push_back({code, context});
        });
        return mgr;
    }
    std::vector<QVHomeMgrEventCode> codes() const {
        std::vector<QVHomeMgrEventCode> out;
        for (const auto& h : heard_) out.push_back(h.code);
        return out;
    }
    // A user with the holding, logged in on the phone.
    std::string logIn(const std::string& phone, std::int64_t fen) {
        // If the server makes no session, the expectation fails and an empty id comes back, with
        // the app's login state left as it was.
        auto session = server_->createUserWithSession(phone);
        EXPECT_TRUE(session);
        if (!session) return {};
        // Amounts are in fen, a hundredth of the yuan shown on the page: 123456 becomes "1234.56".
        // With 0 nothing is booked in the ledger.
        if (fen > 0) {
            std::string error;
            EXPECT_TRUE(qvserver::applyAccountMoney(server_->store(), server_->ledger(),
                                                    session->userId, {{"demandFen", fen}}, &error))
                << error;
        }
        // Saving the account is what logs the app in. The money is booked first, so the first home
        // reply after this already includes it.
        QVUserAccount::sharedUserAccount().saveUserAccount(session->userId, session->token,
                                                           session->phone);
        return session->userId;
    }
    static void logOut() { QVUserAccount::sharedUserAccount().clearUserAccount(); }
    // Sends the request and waits for its completion.
    void request() {
        // The log may already hold a finished request, so the search starts at the length it had
        // before this one.
        const auto before = heard_.size();
        mgr_->homeDataNetRequest();
        // A fatal assertion in a helper leaves only the helper. After a timeout the calling test
        // carries on and fails at its own checks.
        ASSERT_TRUE(qvRunLoopUntil([&] {
            for (auto i = before; i < heard_.size(); ++i)
                if (heard_[i].code == QVHomeMgrEventCodeRequestFinished) return true;
            return false;
        }));
        // Cache writes go through background queues and may still be pending when the request
        // reports its end.
        platform::BackgroundQueues::waitUntilIdle(60);
    }
    // The pointer form of any_cast gives null instead of throwing, so a null result means the
    // index is past the end or the row is of another type. A non-null row therefore checks
    // position and type together.
    template <class T>
    std::shared_ptr<T> row(std::size_t index) const {
        const auto& list = *mgr_->itemList();
        if (index >= list.size()) return nullptr;
        const auto* held = std::any_cast<std::shared_ptr<T>>(&list[index]);
        return held ? *held : nullptr;
    }
    // Reads the value of a row that is only a type dictionary. It returns -1 when the index is
    // past the end, the row is of another kind or the key is absent.
    long spacer(std::size_t index) const {
        const auto& list = *mgr_->itemList();
        const auto* held =
            index < list.size() ? std::any_cast<QVHomeUITypeDictionary>(&list[index]) : nullptr;
        return held && held->count(KQVHomeUIType) ? held->at(KQVHomeUIType) : -1;
    }
    // The extras hold values of different types under text keys, so each of the three record types
    // is tried in turn. An absent key and a value of any other type, such as the award's string,
    // both give null.
    static std::shared_ptr<void> extra(const QVHomeExtras& extras, const char* key) {
        auto found = extras.find(key);
        if (found == extras.end()) return nullptr;
        if (auto* p = std::any_cast<std::shared_ptr<QVHomeActivityItem>>(&found->second)) return *p;
        if (auto* p = std::any_cast<std::shared_ptr<QVHomeRestrictionBuyItem>>(&found->second))
            return *p;
        if (auto* p = std::any_cast<std::shared_ptr<QVHomePlanLayerItem>>(&found->second))
            return *p;
        return nullptr;
    }
    // Builds the envelope for replies passed straight to handleHomeParser, where only the type,
    // the error and the data vary.
    static json homeReply(std::int64_t type, std::int64_t error, json data) {
        return {{"control", {{"type", type}, {"error", error}, {"message", "服务繁忙"}}},
                {"data", std::move(data)}};
    }

    std::unique_ptr<QVTestServer> server_;
    std::shared_ptr<QVHomeMgr> mgr_;
    std::vector<QVHomeHeard> heard_;
};

TEST_F(QVHomeMgrTest, FreshReplyThenCacheForAUser) {
    const auto userId = logIn("13800001111", 123456);
    mgr_->loadCache();
    EXPECT_FALSE(mgr_->isHaveCache());
    EXPECT_TRUE(heard_.empty()) << "a user without a cache hears nothing";

    request();
    // Code 2 is the finished request: it is the only code common to the {2, 1} and {2, 0}
    // sequences that request() accepts further down.
    EXPECT_EQ(codes(), (std::vector<QVHomeMgrEventCode>{2, 5, 0}));
    EXPECT_TRUE(QVLayerMgr::shareInstance().isHaveHomeNetData());
    ASSERT_EQ(mgr_->itemList()->size(), 6u);
    EXPECT_TRUE(row<QVHomeNoticeItem>(0));
    auto earnings = row<QVHomeEarningsItem>(1);
    ASSERT_TRUE(earnings);
    EXPECT_EQ(earnings->totalAssets, "1234.56") << "the ledger's holding";
    EXPECT_TRUE(row<QVHomeAddRateItem>(2));
    EXPECT_EQ(spacer(3), 1);
    EXPECT_TRUE(row<QVHomeSevenDayYieldItem>(4));
    EXPECT_TRUE(row<QVHomeDetailItem>(5));
    ASSERT_EQ(mgr_->itemFootList()->size(), 1u);
    EXPECT_TRUE(std::any_cast<std::shared_ptr<QVHomeTradeItem>>(&mgr_->itemFootList()->front()));
    // Both must be the same object, not equal copies, so the accessor and the drawn row cannot
    // drift apart.
    EXPECT_EQ(mgr_->homeNoticeItem(), row<QVHomeNoticeItem>(0));
    EXPECT_TRUE(mgr_->homeActivityItem());
    EXPECT_EQ(QVAppSharedDataMgr::sharedAppSharedDataMgr().totalAssets(), "1234.56");
    EXPECT_EQ(QVBaseLibCommon::stateBoolForKey("KQVEarningStatus"), true);
    auto extras = std::any_cast<QVHomeExtras>(&heard_.back().context);
    ASSERT_TRUE(extras);
    EXPECT_TRUE(extra(*extras, KQVHomeActivityItem));
    EXPECT_TRUE(extra(*extras, KQVHomeRestrictionBuyItem));
    EXPECT_TRUE(extra(*extras, KQVHomePlanLayerItem));
    EXPECT_FALSE(extras->count(KQVHomeUnloginAwardItem)) << "visitors only";
    EXPECT_TRUE(mgr_->isHaveLoginData());

    // A new process: the user's page comes from the cache at once, without code 5.
    env_.relaunch();
    // The relaunch stands for a new process, so the routes are installed again as in SetUp.
    AppDelegate::installRoutes();
    // No request follows, so the token need not be one the server issued. The user id is what has
    // to match for the cached page to be found.
    QVUserAccount::sharedUserAccount().saveUserAccount(userId, "t", "13800001111");
    heard_.clear();
    mgr_ = makeMgr();
    mgr_->loadCache();
    EXPECT_TRUE(mgr_->isHaveCache());
    EXPECT_EQ(codes(), (std::vector<QVHomeMgrEventCode>{0}));
    // Rows drawn from the cache must not count as network data.
    EXPECT_FALSE(QVLayerMgr::shareInstance().isHaveHomeNetData());
    ASSERT_TRUE(row<QVHomeEarningsItem>(1));
    EXPECT_EQ(row<QVHomeEarningsItem>(1)->totalAssets, "1234.56");
}

TEST_F(QVHomeMgrTest, VisitorRowsFromTheReplyAndBuiltInWithoutNetwork) {
    mgr_->loadCache();
    EXPECT_TRUE(heard_.empty());
    // The yield is at index 4 here and in the server's feed. The eighth row of that feed is the
    // security row at index 7.
    ASSERT_EQ(mgr_->itemList()->size(), 7u) << "the built-in rows, without a code";
    EXPECT_FALSE(row<QVHomeSevenDayYieldItem>(4)->isDataAvailable());
    EXPECT_EQ(row<QVHomeDetailItem>(5)->descriptionText, "转出灵活，平均用时14.58小时.");

    request();
    EXPECT_EQ(codes(), (std::vector<QVHomeMgrEventCode>{2, 5, 0}));
    ASSERT_EQ(mgr_->itemList()->size(), 8u);
    const auto* banners = std::any_cast<QVHomeBannerList>(&mgr_->itemList()->front());
    ASSERT_TRUE(banners);
    EXPECT_EQ(banners->size(), 3u);
    // Rows 2 and 3 are both bare type rows, and their values 3 and 2 do not follow the row order.
    EXPECT_EQ(spacer(2), 3);
    EXPECT_EQ(spacer(3), 2);
    EXPECT_EQ(spacer(6), 5);
    EXPECT_TRUE(row<QVHomeSevenDayYieldItem>(4)->isDataAvailable());
    EXPECT_TRUE(row<QVHomeSecurityItem>(7));
    EXPECT_TRUE(mgr_->itemFootList()->empty());
    EXPECT_FALSE(mgr_->homeNoticeItem()) << "a visitor has no notice row";
    auto extras = std::any_cast<QVHomeExtras>(&heard_.back().context);
    ASSERT_TRUE(extras && extras->count(KQVHomeUnloginAwardItem));
    const auto* award = std::any_cast<std::string>(&extras->at(KQVHomeUnloginAwardItem));
    ASSERT_TRUE(award);
    // Only the end of the address is compared, so the base in front of it does not matter.
    EXPECT_TRUE(award->ends_with("/home/img/award2.png"));

    // No network with rows on screen: told, rows kept.
    platform::HttpClient::setOffline(true);
    heard_.clear();
    request();
    EXPECT_EQ(codes(), (std::vector<QVHomeMgrEventCode>{2, 1}));
    EXPECT_EQ(mgr_->itemList()->size(), 8u);
}

TEST_F(QVHomeMgrTest, NetworkFailuresWithoutRows) {
    platform::HttpClient::setOffline(true);
    // A visitor, no cache: the built-in rows and code 0 without extras.
    request();
    EXPECT_EQ(codes(), (std::vector<QVHomeMgrEventCode>{2, 0}));
    // Built-in rows come with an empty context, while code 0 after a fresh reply carries the
    // extras.
    EXPECT_FALSE(heard_.back().context.has_value());
    EXPECT_EQ(mgr_->itemList()->size(), 7u);

    // A user, no cache, no rows: the empty rows redrawn, then code 3.
    logIn("13800002222", 0);
    // The first manager still holds seven built-in rows. A new one is needed to reach the case of
    // a user with nothing on screen.
    mgr_ = makeMgr();
    heard_.clear();
    request();
    EXPECT_EQ(codes(), (std::vector<QVHomeMgrEventCode>{2, 0, 3}));
    EXPECT_TRUE(mgr_->itemList()->empty());
}

// A newly signed-in user whose first home request fails any way is not left with the
// visitor's feed (its "立即领取" would ask for the login again): the rows go and the page is
// told there is nothing to show. A user's damaged cache with no network tells the same.
TEST_F(QVHomeMgrTest, AFailureLeavesNoRowsOfAnotherSessionOrADamagedCache) {
    using qvserver::Fault;
    request();  // the visitor's feed
    ASSERT_EQ(mgr_->itemList()->size(), 8u);
    const Fault::Kind faults[] = {Fault::Kind::HttpStatus, Fault::Kind::Garbage, Fault::Kind::Drop};
    int n = 0;
    for (auto fault : faults) {
        SCOPED_TRACE(n);
        // Each pass goes back to a visitor with a full feed, so every kind of fault meets rows
        // that belong to another session.
        logOut();
        mgr_ = makeMgr();
        request();
        ASSERT_EQ(mgr_->itemList()->size(), 8u);
        // The counter ends the phone number, giving 13800006000, 13800006001 and 13800006002, so
        // no pass meets a user with a cache from an earlier one.
        logIn("1380000600" + std::to_string(n++), 0);
        mgr_->loadCache();  // as the login does: the new user has none
        heard_.clear();
        // The fault is set after the visitor's request has finished, so it meets the user's
        // request.
        server_->injectFault({.kind = fault, .path = "v3/home/info"});
        request();
        ASSERT_FALSE(heard_.empty());
        // Only the last code is compared, which lets the kinds of fault differ in what they report
        // before it.
        EXPECT_EQ(heard_.back().code, QVHomeMgrEventCodeNothingToShow);
        EXPECT_TRUE(mgr_->itemList()->empty());
    }

    const auto userId = logIn("13800006100", 0);
    QVLocalCache::sharedLocalCache().saveToLocalFile("not json", KQVLocalCacheHomeLogin, 0, userId);
    // The write is queued, so without this wait loadCache could run before the damaged text is
    // stored and find no cache at all.
    platform::BackgroundQueues::waitUntilIdle(60);
    mgr_ = makeMgr();
    mgr_->loadCache();
    platform::HttpClient::setOffline(true);
    heard_.clear();
    request();
    ASSERT_FALSE(heard_.empty());
    EXPECT_EQ(heard_.back().code, QVHomeMgrEventCodeNothingToShow);
}

TEST_F(QVHomeMgrTest, ServerErrorsAndForeignReplies) {
    // The expected codes are those raised by the reply alone. The rows are what the manager holds
    // afterwards, including any that loadCache had put there.
    struct Case {
        const char* name;
        std::int64_t type;
        std::int64_t error;
        bool loggedIn;
        std::vector<QVHomeMgrEventCode> codes;
        std::size_t rows;
    };
    // A reply of another type leaves the six cached rows alone. The forced upgrade empties the
    // user's list although a cache exists, while the visitor gets the seven built-in rows, since
    // only a user's reply was fetched before.
    const Case cases[] = {
        {"another type", 999, 0, true, {4}, 6},
        {"server error, cache", 113, -1, true, {1, 0, 0}, 6},
        {"kicked offline, cache", 113, -101, true, {0, 0}, 6},
        {"forced upgrade: never the cache", 113, -50301, true, {0}, 0},
        {"forced upgrade, visitor", 113, -50301, false, {0}, 7},
    };
    const auto userId = logIn("13800003333", 5000);
    request();  // a good reply: cached, rows shown
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.loggedIn) {
            // The replies are handed over directly, so this token is not sent in a home request
            // here.
            QVUserAccount::sharedUserAccount().saveUserAccount(userId, "t", "13800003333");
        } else {
            logOut();
        }
        // A new manager keeps the rows of one case from being counted in the next.
        mgr_ = makeMgr();
        mgr_->loadCache();
        // Loading the user's cache raises a code of its own, which must not mix with those of the
        // reply.
        heard_.clear();
        mgr_->handleHomeParser(homeReply(c.type, c.error, json::object()), "{}", true);
        EXPECT_EQ(codes(), c.codes);
        EXPECT_EQ(mgr_->itemList()->size(), c.rows);
    }
}

TEST_F(QVHomeMgrTest, EarlierCacheFormatIsDroppedForEveryUser) {
    const auto userId = logIn("13800004444", 0);
    auto& cache = QVLocalCache::sharedLocalCache();
    const json old = homeReply(113, 0, {{"registerCount", 10}});
    cache.saveToLocalFile(old.dump(), KQVLocalCacheHomeLogin, 0, userId);
    // An entry of a different kind for a different user shows that the clearing goes beyond the
    // file that was found to be old.
    cache.saveToLocalFile("{}", KQVLocalCacheAccount, 0, "someone-else");
    platform::BackgroundQueues::waitUntilIdle(60);
    mgr_->loadCache();
    // The removal may still be running in the background when loadCache returns, so the files are
    // looked up after this wait.
    platform::BackgroundQueues::waitUntilIdle(60);
    EXPECT_TRUE(heard_.empty());
    EXPECT_TRUE(mgr_->itemList()->empty());
    EXPECT_FALSE(cache.cacheFromLocalFile(KQVLocalCacheHomeLogin, userId));
    EXPECT_FALSE(cache.cacheFromLocalFile(KQVLocalCacheAccount, "someone-else"));
}

TEST_F(QVHomeMgrTest, LogoutBetweenRequestAndReplyShowsNothingOfTheUser) {
    logIn("13800005555", 777700);
    // request() is not used, because it would run the main loop until the reply had been handled.
    // Nothing runs that loop between this call and the logout.
    mgr_->homeDataNetRequest();
    logOut();
    ASSERT_TRUE(qvRunLoopUntil([&] { return !heard_.empty(); }));
    platform::BackgroundQueues::waitUntilIdle(60);
    // One more second on the main loop gives a late event the chance to show up in the log.
    platform::RunLoop::main().advance(1);
    EXPECT_EQ(codes(), (std::vector<QVHomeMgrEventCode>{2})) << "the user's reply is dropped";
    EXPECT_TRUE(mgr_->itemList()->empty());
    EXPECT_FALSE(QVLocalCache::sharedLocalCache().cacheFromLocalFile(KQVLocalCacheHomeUnLogin))
        << "nor written as the visitor's";
    // The shared parser must be blank too, or the 7777.00 held by the user could reach the next
    // page built from its records.
    EXPECT_EQ(QVHomeParser::jsonParserWithSelfClass()->earningsItem()->totalAssets, "");
}

TEST_F(QVHomeMgrTest, ReplyLackingASectionNeverShowsTheUserBefore) {
    logIn("13800006666", 100000);
    request();
    ASSERT_EQ(row<QVHomeEarningsItem>(1)->totalAssets, "1000.00");

    // Another user whose reply lacks the earnings: the first user's figures never show.
    logOut();
    logIn("13800007777", 0);
    // The parser keeps old earnings and notice texts when a section is missing from a second
    // reply. Blank texts below therefore show that the records were renewed for the new user, not
    // just left unfilled.
    qvserver::setHomeOverrides({{"earningsInfo", nullptr}, {"announcementInfo", nullptr}},
                               json::object());
    heard_.clear();
    request();
    // The number of rows stays at six: a missing section blanks its row and does not remove it.
    ASSERT_EQ(mgr_->itemList()->size(), 6u);
    EXPECT_EQ(row<QVHomeEarningsItem>(1)->totalAssets, "");
    EXPECT_EQ(row<QVHomeNoticeItem>(0)->title, "");

    // A visitor after that user: no notice of theirs in the built-in rows either.
    logOut();
    // The handler is called directly, so no reply can refill the records before they are checked.
    mgr_->handleNoNetNoCacheEvent();
    EXPECT_EQ(QVHomeParser::jsonParserWithSelfClass()->earningsItem()->totalAssets, "");
}

}  // namespace
