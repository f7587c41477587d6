// Every figure a page shows comes from one ledger: after one action on each product, total
// assets (home, account header, total-assets detail) are the sum of every position, the
// detail rows read their own positions, the action shows as one trade record with its own
// name and sign, and the ledger's rules hold. Also the add-rate detail as sold, the
// seven-days sale as the product page shows it, what an ended dream plan held (its detail and
// the history list alike), and seeded seven-days records as the entries real ones are.

#include <algorithm>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

#include "QVWireErrorCodes.h"
#include "server/Ledger.h"
#include "server/Router.h"
#include "server/Store.h"
#include "server/routes/DreamPlanRoutes.h"
#include "server/routes/SevenDaysJoinRoutes.h"
#include "server/routes/SevenDaysRoutes.h"
#include "server/routes/WithdrawalRoutes.h"
#include "tests/server/MoneyUserTest.h"

using namespace qvserver;
using namespace qvserver::fixture;

namespace {

constexpr std::int64_t kHourMs = 3600 * 1000LL;
constexpr char kFiguresPassword[] = "135790";

class LedgerFiguresTest : public MoneyUserTest {
  public:
    // A fresh user with 5,000.00 on the balance, a bound card and a payment password.
    std::string newUser(int n) {
        return newMoneyUser("1390000" + std::to_string(1000 + n), kFiguresPassword,
                            "6225880012345678");
    }
    void payToken(const std::string& userId, std::int64_t checkType) {
        grantPayToken(userId, checkType, nowMs_);
    }
    // The route's handler, run as a request of the user would run it, at nowMs_.
    Reply call(const std::string& userId, const std::string& path,
               const nlohmann::json& params = nlohmann::json::object()) {
        return callAt(nowMs_, userId, path, params);
    }
    nlohmann::json records(const std::string& userId) {
        return call(userId, "v1/account/tradeRecords",
                    {{"startIndex", "0"}, {"count", "100"}, {"dataType", "0"}})
            .data["recordList"];
    }

    std::int64_t nowMs_ = kNow;  // the time the calls run at
};

struct Action {
    const char* name;
    nlohmann::json seed;  // account members set up before
    std::function<void(LedgerFiguresTest&, const std::string&)> act;
    const char* total;    // home, account header, total-assets detail
    const char* addRate;  // the add-rate row
    int addRateJoined;
    const char* dream;  // the dream row
    int dreamJoined;
    const char* recordTitle;  // the action's one record
    const char* recordAmount;
};

TEST_F(LedgerFiguresTest, EachProductsActionKeepsTotalsRowsAndOneRecordRight) {
    const Action actions[] = {
        {"add-rate from the balance", nullptr,
         [](LedgerFiguresTest& t, const std::string& u) {
             t.payToken(u, 5);
             ASSERT_EQ(t.call(u, "v2/regular/submit",
                              {{"addRatePeriodId", "AR03"},
                               {"rechargeAmount", "300"},
                               {"payToken", "PT"},
                               {"experienceGoldId", ""},
                               {"passwordType", "0"}})
                           .error,
                       0);
         },
         "5000.00", "300.00", 1, "0.00", 0, "加入加息计划", "-300.00"},
        {"seven-days join from the balance", nullptr,
         [](LedgerFiguresTest& t, const std::string& u) {
             t.nowMs_ = kNow + 3 * kHourMs;  // 11:00: the sale is open
             t.payToken(u, 18);
             const Reply r = t.call(u, "v3/sevenDaysPlan/purchase/submit",
                                    {{"amount", "2000"},
                                     {"payToken", "PT"},
                                     {"experienceGoldId", ""},
                                     {"passwordType", 1}});
             ASSERT_EQ(r.error, 0) << r.message;
         },
         "5000.00", "0.00", 0, "0.00", 0, "加入7天计划", "-2000.00"},
        {"seven-days exit to the balance",
         {{"sevenDaysFen", 100000}},
         [](LedgerFiguresTest& t, const std::string& u) {
             const Reply r = t.call(u, "v1/sevenDaysPlan/turnOut/submit",
                                    {{"amount", "100"},
                                     {"passwordType", 1},
                                     {"password", md5Upper(kFiguresPassword)}});
             ASSERT_EQ(r.error, 0) << r.message;
         },
         "6000.00",
         "0.00",
         0,
         "0.00",
         0,
         "退出7天计划",
         "+100.00"},
        {"dream save-in",
         {{"dreamPlans", {{{"id", "dp1"}, {"goal", "100000.00"}}}}},
         [](LedgerFiguresTest& t, const std::string& u) {
             t.payToken(u, 7);
             const Reply r =
                 t.call(u, "plan/addDreamPlan",
                        {{"dreamPlanId", "dp1"}, {"payToken", "PT"}, {"savedMoney", "500.00"}});
             ASSERT_EQ(r.error, 0) << r.message;
         },
         "5000.00",
         "0.00",
         0,
         "500.00",
         1,
         "攒入梦想计划",
         "-500.00"},
        {"dream stop",
         {{"dreamPlans", {{{"id", "dp1"}, {"goal", "1000.00"}, {"saved", "500.00"}}}}},
         [](LedgerFiguresTest& t, const std::string& u) {
             t.payToken(u, 8);
             const Reply r = t.call(u, "v1/plan/dreamPlan/stop",
                                    {{"dreamPlanId", "dp1"}, {"payToken", "PT"}, {"type", 2}});
             ASSERT_EQ(r.error, 0) << r.message;
         },
         "5500.00",
         "0.00",
         0,
         "0.00",
         0,
         "梦想计划转出",
         "+500.00"},
        {"salary plan make-up from the card",
         {{"salaryPlan",
           {{"amount", "1000.00"},
            {"day", 15},
            {"months", {{{"year", 2025}, {"month", 12}, {"status", 2}}}}}}},
         [](LedgerFiguresTest& t, const std::string& u) {
             t.payToken(u, 17);
             const Reply r = t.call(u, "v1/plan/salaryPlan/supplement",
                                    {{"turnInId", "ti2025-12"}, {"payToken", "PT"}});
             ASSERT_EQ(r.error, 0) << r.message;
         },
         "6000.00",
         "0.00",
         0,
         "0.00",
         0,
         "工资计划补存",
         "+1000.00"},
        {"credit-card repayment",
         {{"creditCardRepay",
           {{"cards", {{{"creditCardId", "cc1"}}}}, {"coupons", nlohmann::json::array()}}}},
         [](LedgerFiguresTest& t, const std::string& u) {
             t.payToken(u, 16);
             const Reply r = t.call(u, "v1/creditCard/repay/submit",
                                    {{"creditCardId", "cc1"},
                                     {"cashAmount", "200.00"},
                                     {"payToken", "PT"},
                                     {"couponId", ""}});
             ASSERT_EQ(r.error, 0) << r.message;
         },
         "4800.00",
         "0.00",
         0,
         "0.00",
         0,
         "信用卡还款",
         "-200.00"},
    };
    int n = 0;
    for (const Action& a : actions) {
        SCOPED_TRACE(a.name);
        nowMs_ = kNow;
        const std::string u = newUser(n++);
        if (!a.seed.is_null()) seed(u, a.seed);
        const std::size_t before = records(u).size();
        a.act(*this, u);
        nowMs_ = kNow + 4 * kHourMs;

        const auto home = call(u, "v3/home/info").data;
        EXPECT_EQ(home["earningsInfo"]["totalAssets"], a.total);
        const auto head = call(u, "v1/account/login/info").data;
        EXPECT_EQ(head["account"]["totalAssets"], a.total);
        const auto detail = call(u, "profile/v4/loadTotalAssetsDetail").data;
        EXPECT_EQ(detail["totalAssets"], a.total);
        EXPECT_EQ(detail["addRateAssetsInfo"]["assets"], a.addRate);
        EXPECT_EQ(detail["addRateAssetsInfo"]["joinAddRateStatus"], a.addRateJoined);
        EXPECT_EQ(detail["dreamPlanInfo"]["assets"], a.dream);
        EXPECT_EQ(detail["dreamPlanInfo"]["joinDreamPlanStatus"], a.dreamJoined);
        EXPECT_EQ(core_->ledger().totalHoldingFen(u), *fenFromText(a.total));
        // The breakdown's rows add up to its total: a row for every position it counts.
        std::int64_t rows = fenFromText(detail["currentAssetsInfo"]["currentAssets"]).value_or(0) +
                            fenFromText(a.addRate).value_or(0) + fenFromText(a.dream).value_or(0);
        for (const auto& other : detail["otherAssetsList"])
            rows += fenFromText(other.value("assets", "")).value_or(0);
        EXPECT_EQ(rows, *fenFromText(a.total)) << detail.dump();

        const auto list = records(u);
        ASSERT_EQ(list.size(), before + 1) << "one record per action: " << list.dump();
        EXPECT_EQ(list[0]["tradeTitle"], a.recordTitle);
        EXPECT_EQ(list[0]["tradeAmount"], a.recordAmount);
        const auto broken = core_->ledger().invariantViolations(u);
        EXPECT_TRUE(broken.empty()) << broken.front();
    }
}

// Sold at the product's yield plus the period's add rate, earning both; bought today, not on
// the day interest starts.
TEST_F(LedgerFiguresTest, AddRateDetailShowsTheRateAsSoldAndTheDayBought) {
    const std::string u = newUser(0);
    payToken(u, 5);
    const Reply bought = call(u, "v2/regular/submit",
                              {{"addRatePeriodId", "AR03"},
                               {"rechargeAmount", "300"},
                               {"payToken", "PT"},
                               {"experienceGoldId", ""},
                               {"passwordType", "0"}});
    ASSERT_EQ(bought.error, 0) << bought.message;
    const std::string id = bought.data.value("businessId", std::string());
    const auto detail = call(u, "v4/loadAddRateInvestmentDetail", {{"addRateId", id}}).data;
    EXPECT_EQ(detail["detail"][0]["description"], "4.20%+1.5%");
    // 300.00 at 5.7 % for 3 months: 4.275, rounded down.
    EXPECT_EQ(detail["detail"][3]["description"], "4.27元");
    const auto list =
        call(u, "v3/loadAddRateAssets", {{"dataType", "1"}, {"startIndex", ""}, {"count", "20"}})
            .data["addRateAssetsList"];
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["assetsDate"], "加入日期 2026-01-01");
}

// The product page and the joins agree: no join before the day's sale opens, and each join
// moves the sold share, whoever makes it, until the quota is gone.
TEST_F(LedgerFiguresTest, SevenDaysJoinsFollowTheProductPagesSale) {
    auto book = sevenDaysSaleBook(core_->router());
    ASSERT_TRUE(book);
    book->setQuotaFen(500000);  // 5,000.00 a day
    const std::string first = newUser(0), second = newUser(1);
    auto join = [&](const std::string& u, const char* amount) {
        payToken(u, 18);
        return call(u, "v3/sevenDaysPlan/purchase/submit",
                    {{"amount", amount},
                     {"payToken", "PT"},
                     {"experienceGoldId", ""},
                     {"passwordType", 1}})
            .error;
    };
    struct Step {
        const char* name;
        std::int64_t atMs;
        const std::string* user;
        const char* amount;
        long error;
        int saleStatus;  // the page after the step
        const char* sold;
    };
    const Step steps[] = {
        {"08:00, before the sale", kNow, &first, "2000", KQVErrorCodeRechargeRestart, 3, "0.00元"},
        {"11:00, on sale", kNow + 3 * kHourMs, &first, "2000", 0, 1, "2,000.00元"},
        {"another user's join counts", kNow + 3 * kHourMs, &second, "2000", 0, 1, "4,000.00元"},
        {"more than is left", kNow + 3 * kHourMs, &second, "2000", kSevenDaysSoldOut, 1,
         "4,000.00元"},
        {"the rest", kNow + 3 * kHourMs, &first, "1000", 0, 2, "5,000.00元"},
        {"sold out", kNow + 3 * kHourMs, &second, "1000", kSevenDaysSoldOut, 2, "5,000.00元"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        nowMs_ = s.atMs;
        EXPECT_EQ(join(*s.user, s.amount), s.error);
        const auto page = call(first, "v2/sevenDaysPlan/detail/info").data;
        EXPECT_EQ(page["productSaleStatus"], s.saleStatus);
        EXPECT_EQ(page["todayHaveSoldAmount"], s.sold);
    }
    EXPECT_TRUE(core_->ledger().invariantViolations().empty());
}

// An ended plan's detail shows what it held; a finished plan's money can be taken out once.
TEST_F(LedgerFiguresTest, EndedDreamPlansShowWhatTheyHeldAndFinishedOnesGiveItBack) {
    const std::string u = newUser(0);
    seed(u, {{"dreamPlans",
              {{{"id", "dp1"}, {"goal", "1200.00"}, {"saved", "1200.00"}, {"status", 2}},
               {{"id", "dp2"}, {"goal", "5000.00"}, {"saved", "1200.00"}}}}});
    struct Case {
        const char* plan;
        int statusAfter;
    };
    for (const Case& c : {Case{"dp1", 2}, Case{"dp2", 3}}) {
        SCOPED_TRACE(c.plan);
        const std::int64_t balance = core_->ledger().holdingFen(u, "demand");
        payToken(u, 8);
        const Reply stop = call(u, "v1/plan/dreamPlan/stop",
                                {{"dreamPlanId", c.plan}, {"payToken", "PT"}, {"type", 2}});
        ASSERT_EQ(stop.error, 0) << stop.message;
        EXPECT_EQ(core_->ledger().holdingFen(u, "demand"), balance + 120000);
        const auto detail = call(u, "v1/plan/dreamPlan/detail", {{"dreamPlanId", c.plan}}).data;
        EXPECT_EQ(detail["dreamStatus"], c.statusAfter);
        EXPECT_EQ(detail["savedMoney"], "1200.00");
        payToken(u, 8);
        EXPECT_NE(call(u, "v1/plan/dreamPlan/stop",
                       {{"dreamPlanId", c.plan}, {"payToken", "PT"}, {"type", 2}})
                      .error,
                  0)
            << "the money comes back once";
    }
    EXPECT_EQ(core_->ledger().holdingFen(u, "demand"), 500000 + 240000);
    EXPECT_TRUE(core_->ledger().invariantViolations(u).empty());
}

// "全部转出" fills in what may go out: the balance when it is below the day's limit.
TEST_F(LedgerFiguresTest, WithdrawalOffersNoMoreThanTheBalance) {
    const std::string u = newUser(0);
    std::string error;
    ASSERT_TRUE(
        applyAccountMoney(core_->store(), core_->ledger(), u, {{"demandFen", 12050}}, &error))
        << error;
    const auto page = call(u, "v1/cash/withdrawals").data;
    EXPECT_EQ(page["singleDayWithdrawAmount"], "200000.00");
    EXPECT_EQ(page["singleDaySurplusAmount"], "120.50");
}

// The history list shows each plan's amount as its detail does, from the same entries: a
// finished plan whose money went back to the balance still shows what it held.
TEST_F(LedgerFiguresTest, DreamHistoryRowsShowWhatTheDetailShows) {
    const std::string u = newUser(0);
    seed(u, {{"dreamPlans",
              {{{"id", "dp1"}, {"goal", "1200.00"}, {"saved", "1200.00"}, {"status", 2}},
               {{"id", "dp2"}, {"goal", "800.00"}, {"saved", "800.00"}, {"status", 2}},
               {{"id", "dp3"}, {"goal", "5000.00"}, {"saved", "500.00"}},
               {{"id", "dp4"}, {"goal", "5000.00"}, {"saved", "300.00"}}}}});
    for (const char* taken : {"dp1", "dp3"}) {
        payToken(u, 8);
        const Reply stop = call(u, "v1/plan/dreamPlan/stop",
                                {{"dreamPlanId", taken}, {"payToken", "PT"}, {"type", 2}});
        ASSERT_EQ(stop.error, 0) << stop.message;
    }
    struct Case {
        const char* name;
        const char* plan;
        int group;  // the history list's dataType
        const char* amount;
    };
    const Case cases[] = {
        {"finished, money taken out", "dp1", 2, "1200.00"},
        {"finished, money still in", "dp2", 2, "800.00"},
        {"stopped", "dp3", 3, "500.00"},
        {"saving", "dp4", 1, "300.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto rows = call(u, "v1/plan/dreamPlan/detailList",
                               {{"dataType", c.group}, {"startIndex", ""}, {"count", 20}})
                              .data["dreamPlanDetailList"];
        const auto row = std::find_if(rows.begin(), rows.end(),
                                      [&](const auto& r) { return r["dreamPlanId"] == c.plan; });
        ASSERT_NE(row, rows.end()) << rows.dump();
        const auto detail = call(u, "v1/plan/dreamPlan/detail", {{"dreamPlanId", c.plan}}).data;
        EXPECT_EQ(detail["savedMoney"], c.amount);
        EXPECT_EQ((*row)["planAmount"], std::string(c.amount) + "元");
    }
}

// A seeded seven-days record is the entry a real one is: a join paid by card, an exit whose
// money lands on the balance, each dated its day, so the balance, total assets, the trade
// records and the day's exit limit read it as they read a real one.
TEST_F(LedgerFiguresTest, SeededSevenDaysRecordsAreTheEntriesRealOnesAre) {
    struct Case {
        const char* name;
        nlohmann::json records;
        const char* balance;
        const char* total;
        const char* counter;  // the newest entry's other side
        const char* recordTitle;
        const char* recordAmount;
        const char* recordDate;
        std::int64_t maxExitYuan;  // what the exit page offers today
    };
    const Case cases[] = {
        {"a join ten days ago",
         {{{"type", 1}, {"amount", "1000.00"}, {"daysAgo", 10}}},
         "5000.00",
         "6000.00",
         "",
         "加入7天计划",
         "+1000.00",
         "2025-12-22 08:00",
         1000},
        {"an exit yesterday",
         {{{"type", 1}, {"amount", "100000.00"}, {"daysAgo", 10}},
          {{"type", 2}, {"amount", "50000.00"}, {"daysAgo", 1}}},
         "55000.00",
         "105000.00",
         "demand",
         "退出7天计划",
         "+50000.00",
         "2025-12-31 08:00",
         50000},
        {"an exit today",
         {{{"type", 1}, {"amount", "100000.00"}, {"daysAgo", 10}},
          {{"type", 2}, {"amount", "50000.00"}, {"daysAgo", 0}}},
         "55000.00",
         "105000.00",
         "demand",
         "退出7天计划",
         "+50000.00",
         "2026-01-01 08:00",
         0},
    };
    int n = 0;
    std::optional<TradeRecord> seededExit;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string u = newUser(n++);
        seed(u, {{"sevenDaysRecords", c.records}});
        EXPECT_EQ(fenText(core_->ledger().holdingFen(u, "demand")), std::string(c.balance));
        EXPECT_EQ(call(u, "v3/home/info").data["earningsInfo"]["totalAssets"],
                  std::string(c.total));
        const auto newest = core_->ledger().trades(u, {}, 0, 1);
        ASSERT_EQ(newest.size(), 1u);
        EXPECT_EQ(newest[0].counterProduct, std::string(c.counter));
        if (newest[0].kind == "sevenDaysExit") seededExit = newest[0];
        const auto list = records(u);
        ASSERT_FALSE(list.empty());
        EXPECT_EQ(list[0]["tradeTitle"], std::string(c.recordTitle));
        EXPECT_EQ(list[0]["tradeAmount"], std::string(c.recordAmount));
        EXPECT_EQ(list[0]["tradeDate"], std::string(c.recordDate));
        EXPECT_EQ(call(u, "v1/sevenDaysPlan/turnOut/info").data["maxAssets"], c.maxExitYuan);
    }

    // The same exit made through the route.
    const std::string real = newUser(n++);
    seed(real, {{"sevenDaysFen", 10000000}});
    const Reply exit =
        call(real, "v1/sevenDaysPlan/turnOut/submit",
             {{"amount", "50000"}, {"passwordType", 1}, {"password", md5Upper(kFiguresPassword)}});
    ASSERT_EQ(exit.error, 0) << exit.message;
    const auto made = core_->ledger().trade(exit.data.value("businessId", std::string()));
    ASSERT_TRUE(made && seededExit);
    EXPECT_EQ(seededExit->kind, made->kind);
    EXPECT_EQ(seededExit->product, made->product);
    EXPECT_EQ(seededExit->counterProduct, made->counterProduct);
    EXPECT_EQ(seededExit->holdingDeltaFen, made->holdingDeltaFen);
    EXPECT_EQ(seededExit->amountFen, made->amountFen);
    EXPECT_EQ(fenText(core_->ledger().holdingFen(real, "demand")), "55000.00");
}

}  // namespace
