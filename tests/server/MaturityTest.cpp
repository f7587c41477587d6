// What each product does when its term ends on the server's clock: an add-rate investment
// pays its principal and the earnings it was sold with onto the balance on its end date, as
// one entry and one record, and moves to the matured tab; a seven-days join only leaves its
// lock (the user exits by hand); a dream plan keeps what was saved, earns nothing and counts
// in total assets. Every day in between, total assets are the sum of the positions.

#include <functional>
#include <nlohmann/json.hpp>

#include "server/Ledger.h"
#include "server/Store.h"
#include "server/routes/AddRateAssetsRoutes.h"
#include "server/routes/RouteSupport.h"
#include "server/routes/SevenDaysRecordRoutes.h"
#include "tests/server/MoneyUserTest.h"

using namespace qvserver;
using namespace qvserver::fixture;

namespace {

constexpr std::int64_t kMaturityHourMs = 3600 * 1000LL;
constexpr char kMaturityPassword[] = "246813";

// 2026-01-01 08:00 China time plus days and hours.
std::int64_t maturityAt(int days, int hours = 3) {
    return kNow + days * kDayMs + hours * kMaturityHourMs;
}

class MaturityTest : public MoneyUserTest {
  public:
    // A fresh user with 5,000.00 on the balance, a bound card and a payment password.
    std::string newUser(int n) {
        return newMoneyUser("1390002" + std::to_string(1000 + n), kMaturityPassword,
                            "6225880012349999");
    }
    void payToken(const std::string& userId, std::int64_t checkType) {
        grantPayToken(userId, checkType, nowMs());
    }
    std::int64_t nowMs() { return core_->clock().nowMs(); }
    // The clock moves on and what fell due runs, as the next request would find it.
    void moveTo(std::int64_t ms) {
        core_->clock().setFixedMs(ms);
        core_->runDue();
    }
    // The route's handler, run as a request of the user would run it, at the clock's now.
    Reply call(const std::string& userId, const std::string& path,
               const nlohmann::json& params = nlohmann::json::object()) {
        return callAt(nowMs(), userId, path, params);
    }
    std::int64_t held(const std::string& u, const std::string& product) {
        return core_->ledger().holdingFen(u, product);
    }
    // Total assets as the home shows them, against the sum of the positions.
    void expectTotalsAgree(const std::string& u) {
        const auto home = call(u, "v3/home/info").data;
        EXPECT_EQ(home["earningsInfo"]["totalAssets"], fenText(core_->ledger().totalHoldingFen(u)));
        const auto broken = core_->ledger().invariantViolations(u);
        EXPECT_TRUE(broken.empty()) << broken.front();
    }
    // The matured tab holds the one investment, and its detail shows what was paid.
    void expectAddRateMatured(const std::string& u, std::int64_t payoutFen) {
        EXPECT_TRUE(addRateTab(u, 1).empty());
        const auto matured = addRateTab(u, 2);
        ASSERT_EQ(matured.size(), 1u);
        EXPECT_EQ(matured[0]["assetsType"], "已到期");
        const auto detail =
            call(u, "v4/loadAddRateInvestmentDetail", {{"addRateId", matured[0]["assetsId"]}}).data;
        EXPECT_EQ(detail["addRateStatus"], 2);
        EXPECT_EQ(detail["detail"][3]["description"], fenText(payoutFen) + "元");
        EXPECT_EQ(call(u, "v2/regular/info").data["addRateAssets"], "0.00");
    }
    nlohmann::json addRateTab(const std::string& u, int dataType) {
        return call(u, "v3/loadAddRateAssets",
                    {{"dataType", std::to_string(dataType)}, {"startIndex", ""}, {"count", "20"}})
            .data["addRateAssetsList"];
    }
};

struct MaturityCase {
    const char* name;
    // Account members set up at 2026-01-01 11:00, then the action at the same time.
    nlohmann::json seed;
    std::function<void(MaturityTest&, const std::string&)> act;
    const char* product;          // the position the money went into
    int maturesOnDay;             // days after 2026-01-01
    std::int64_t fromBalanceFen;  // what the action took off the balance
    std::int64_t payoutFen;       // what the end date puts onto the balance (0: nothing)
    const char* payoutKind;       // its one entry
    const char* payoutTitle;      // its one record, named and signed
    const char* payoutAmount;
    std::int64_t heldAfterFen;  // the position once the term ended
};

void joinAddRate(MaturityTest& t, const std::string& u, const char* period, const char* amount,
                 const char* coupon = "") {
    t.payToken(u, 5);
    const Reply r = t.call(u, "v2/regular/submit",
                           {{"addRatePeriodId", period},
                            {"rechargeAmount", amount},
                            {"payToken", "PT"},
                            {"experienceGoldId", coupon},
                            {"passwordType", "0"}});
    ASSERT_EQ(r.error, 0) << r.message;
}

void joinSevenDays(MaturityTest& t, const std::string& u, const char* amount,
                   const char* coupon = "") {
    t.payToken(u, 18);
    const Reply r = t.call(u, "v3/sevenDaysPlan/purchase/submit",
                           {{"amount", amount},
                            {"payToken", "PT"},
                            {"experienceGoldId", coupon},
                            {"passwordType", 1}});
    ASSERT_EQ(r.error, 0) << r.message;
}

TEST_F(MaturityTest, EachProductsTermEndsAsItsPagesSoldIt) {
    const MaturityCase cases[] = {
        // 300.00 for 3 months at 4.20 % + 1.5 %: 4.275 sold, 4.27 paid; 01-02 to 04-02.
        {"add-rate 3 months from the balance", nullptr,
         [](MaturityTest& t, const std::string& u) { joinAddRate(t, u, "AR03", "300"); }, "addRate",
         91, 30000, 30427, kAddRateMaturityKind, "加息计划到期转出", "+304.27", 0},
        // 1,000.00 for 1 month at 4.20 % + 0.5 %: 3.9166 sold, 3.91 paid; 01-02 to 02-02.
        {"add-rate 1 month from the balance", nullptr,
         [](MaturityTest& t, const std::string& u) { joinAddRate(t, u, "AR01", "1000"); },
         "addRate", 32, 100000, 100391, kAddRateMaturityKind, "加息计划到期转出", "+1003.91", 0},
        // Paid by card (seeded): the principal came from outside, the payout still lands on
        // the balance. 10,000.00 for 1 month at 4.20 % + 1.0 %: 43.33.
        {"add-rate paid by card",
         {{"addRateInvestments",
           {{{"amount", "10000.00"},
             {"periodMonths", 1},
             {"rate", "1.0"},
             {"startDate", "2026-01-02"},
             {"endDate", "2026-02-02"}}}}},
         nullptr,
         "addRate",
         32,
         0,
         1004333,
         kAddRateMaturityKind,
         "加息计划到期转出",
         "+10043.33",
         0},
        // Joined 01-01, earning from 01-02, paid out on 01-09 as its result page said: the
        // amount and seven days at 4.235 % (0.23 a day); the plan earned just that.
        {"seven-days term", nullptr,
         [](MaturityTest& t, const std::string& u) { joinSevenDays(t, u, "2000"); }, "sevenDays", 8,
         200000, 200161, kSevenDaysMaturityKind, "7天计划到期转出", "+2001.61", 0},
        // A dream plan saves what was put in: no rate, no payout, no earnings.
        {"dream plan saving",
         {{"dreamPlans", {{{"id", "dp1"}, {"goal", "100000.00"}}}}},
         [](MaturityTest& t, const std::string& u) {
             t.payToken(u, 7);
             const Reply r =
                 t.call(u, "plan/addDreamPlan",
                        {{"dreamPlanId", "dp1"}, {"payToken", "PT"}, {"savedMoney", "500.00"}});
             ASSERT_EQ(r.error, 0) << r.message;
         },
         "dreamPlan:dp1",
         60,
         50000,
         0,
         "",
         nullptr,
         nullptr,
         50000},
    };
    int n = 0;
    for (const MaturityCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh server: the scheduler never runs a day twice, so a clock set back would not.
        TearDown();
        SetUp();
        moveTo(maturityAt(0));
        const std::string u = newUser(n++);
        if (!c.seed.is_null()) seed(u, c.seed);
        if (c.act) c.act(*this, u);
        EXPECT_EQ(held(u, "demand"), 500000 - c.fromBalanceFen);
        expectTotalsAgree(u);

        // The day before: still running, nothing moved back.
        moveTo(maturityAt(c.maturesOnDay - 1));
        const std::int64_t balanceBefore = held(u, "demand");
        EXPECT_GT(held(u, c.product), 0);
        expectTotalsAgree(u);

        moveTo(maturityAt(c.maturesOnDay));
        const std::int64_t total = core_->ledger().totalHoldingFen(u);
        EXPECT_EQ(held(u, c.product), c.heldAfterFen);
        if (c.product == std::string("dreamPlan:dp1")) {
            EXPECT_EQ(core_->ledger()
                          .totals(u, {.kinds = {Ledger::kEarningsKind}, .product = c.product})
                          .count,
                      0);
        }
        const auto payouts =
            core_->ledger().trades(u, {kAddRateMaturityKind, kSevenDaysMaturityKind});
        if (c.payoutFen == 0) {
            EXPECT_TRUE(payouts.empty());
        } else {
            EXPECT_EQ(payouts.size(), 1u);
            if (payouts.size() != 1u) continue;  // the other products' rows still run
            EXPECT_EQ(payouts[0].amountFen, c.payoutFen);
            EXPECT_EQ(chinaDate(payouts[0].createdMs), chinaDate(maturityAt(c.maturesOnDay)));
            // The balance took the payout and, the day before, its own earnings only.
            const std::int64_t balanceEarned =
                core_->ledger()
                    .totals(u, {.kinds = {Ledger::kEarningsKind},
                                .product = "demand",
                                .fromMs = chinaDayStartMs(maturityAt(c.maturesOnDay - 1))})
                    .holdingDeltaFen;
            EXPECT_EQ(held(u, "demand"), balanceBefore + balanceEarned + c.payoutFen);
            EXPECT_EQ(payouts[0].kind, c.payoutKind);
            // What the term earned, day by day, is what it paid on top of the principal.
            EXPECT_EQ(core_->ledger()
                          .totals(u, {.kinds = {Ledger::kEarningsKind}, .product = c.product})
                          .holdingDeltaFen,
                      c.payoutFen - (c.fromBalanceFen ? c.fromBalanceFen : 1000000));
            // One record, named and signed as the payout onto the balance it is: the same
            // sign the balance page gives it.
            const auto list = call(u, "v1/account/tradeRecords",
                                   {{"startIndex", "0"}, {"count", "100"}, {"dataType", "0"}})
                                  .data["recordList"];
            ASSERT_FALSE(list.empty());
            EXPECT_EQ(list[0]["tradeTitle"], c.payoutTitle);
            EXPECT_EQ(list[0]["tradeAmount"], c.payoutAmount);
            const auto balanceRows =
                call(u, "v1/account/assets", {{"startIndex", "0"}}).data["listData"];
            bool onBalancePage = false;
            for (const auto& row : balanceRows)
                if (row.value("currentAssetsTitle", "") == c.payoutTitle) {
                    onBalancePage = true;
                    EXPECT_EQ(row.value("currentAssetsAmountIos", ""),
                              std::string(c.payoutAmount) + "元");
                }
            EXPECT_TRUE(onBalancePage) << balanceRows.dump();
            if (c.payoutKind == std::string(kSevenDaysMaturityKind)) {
                // Listed with the exits; the join stays among the joins.
                const auto exits = call(u, "v1/plan/sevenDay/trade/list",
                                        {{"tradeType", 2}, {"startIndex", 0}, {"count", 20}})
                                       .data;
                ASSERT_EQ(exits["tradeRecordList"].size(), 1u);
                EXPECT_EQ(exits["tradeRecordList"][0]["tradeAmount"], "2001.61元");
                EXPECT_EQ(exits["tradeRecordList"][0]["tradeStatusDescription"], "到期转入活期宝");
                EXPECT_EQ(exits["assets"], "0.00元");
            } else {
                expectAddRateMatured(u, c.payoutFen);
            }
        }
        // Nothing was made or lost: the positions sum to what the home shows.
        EXPECT_EQ(core_->ledger().totalHoldingFen(u), total);
        expectTotalsAgree(u);
        // A day later nothing pays twice.
        moveTo(maturityAt(c.maturesOnDay + 1));
        EXPECT_EQ(core_->ledger().trades(u, {kAddRateMaturityKind, kSevenDaysMaturityKind}).size(),
                  payouts.size());
    }
}

// A term joined with an experience-gold coupon pays, on top of what it pays without one, the
// trial money's earnings its detail promises ("含体验金收益"): the trial money at the term's
// rate for the coupon's days, onto the balance by the term's end.
TEST_F(MaturityTest, AnExperienceGoldCouponPaysTheEarningsItPromises) {
    const nlohmann::json coupon = {{"experienceGoldId", "EG1"},
                                   {"experienceGoldName", "新手体验金"},
                                   {"experienceGoldBuyAmount", "100"},
                                   {"experienceGoldPeriod", "3"},
                                   {"experienceGoldMoney", "10000.00"},
                                   {"experienceGoldAccrualDay", "3"},
                                   {"chosenStatus", 1}};
    const struct {
        const char* name;
        const char* coupons;  // the account member that gives the coupon
        std::function<void(MaturityTest&, const std::string&, const char* coupon)> join;
        int maturesOnDay;
        std::int64_t goldFen;
    } cases[] = {
        // 10,000.00 at 4.20 % + 1.5 % for 3 days: 4.68.
        {"add-rate", "addRateCoupons",
         [](MaturityTest& t, const std::string& u, const char* id) {
             joinAddRate(t, u, "AR03", "300", id);
         },
         91, 468},
        // 10,000.00 at 4.235 % for 3 days: 1.16 a day.
        {"seven-days", "sevenDaysCoupons",
         [](MaturityTest& t, const std::string& u, const char* id) {
             joinSevenDays(t, u, "2000", id);
         },
         8, 348},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same term without and with the coupon, each on a fresh server.
        std::int64_t totals[2] = {0, 0};
        std::int64_t incomes[2] = {0, 0};
        for (int withCoupon = 0; withCoupon < 2; ++withCoupon) {
            TearDown();
            SetUp();
            moveTo(maturityAt(0));
            const std::string u = newUser(n++);
            ASSERT_TRUE(
                core_->store().updateUserState(u, {{c.coupons, nlohmann::json::array({coupon})}}));
            c.join(*this, u, withCoupon ? "EG1" : "");
            moveTo(maturityAt(c.maturesOnDay));
            totals[withCoupon] = core_->ledger().totalHoldingFen(u);
            incomes[withCoupon] = core_->ledger().totalIncomeFen(u);
            expectTotalsAgree(u);
            if (withCoupon && c.coupons == std::string("addRateCoupons")) {
                const auto matured = addRateTab(u, 2);
                ASSERT_EQ(matured.size(), 1u);
                const auto detail = call(u, "v4/loadAddRateInvestmentDetail",
                                         {{"addRateId", matured[0]["assetsId"]}})
                                        .data;
                EXPECT_EQ(detail["detail"][1]["tip"], "含体验金收益");
                EXPECT_EQ(detail["detail"][3]["description"], fenText(30000 + 427 + 468) + "元");
            }
        }
        EXPECT_EQ(totals[1] - totals[0], c.goldFen);
        EXPECT_EQ(incomes[1] - incomes[0], c.goldFen);
    }
}

// Each investment earns its own share of what it was sold with, and a day's shares of two
// running at once add up; the sold earnings of a 3-month term are paid to the fen whatever
// the number of days.
TEST_F(MaturityTest, AddRateDaySharesAddUpToTheSoldEarnings) {
    TradeRecord trade;
    trade.amountFen = 30000;
    trade.extra = {{"periodMonths", 3},
                   {"rate", "1.5"},
                   {"startDate", "2026-01-02"},
                   {"endDate", "2026-04-02"}};
    EXPECT_EQ(addRateTermInterestFen(trade), 427);
    std::int64_t sum = 0;
    for (int day = 0; day < 100; ++day)
        sum += addRateDayInterestFen(trade, chinaDate(kNow + day * kDayMs));
    EXPECT_EQ(sum, 427);
    EXPECT_EQ(addRateDayInterestFen(trade, "2026-01-01"), 0);
    EXPECT_EQ(addRateDayInterestFen(trade, "2026-04-02"), 0);
}

}  // namespace
