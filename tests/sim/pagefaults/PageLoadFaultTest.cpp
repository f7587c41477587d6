// Every page's first request under each fault qv-server can inject (refused, garbled,
// dropped, too slow, or answered with the server's own refusal), on the phone sizes the walks
// cover: the page says so in itself (the server's words when it said no) and offers a way
// on, and once the fault is gone that way brings the page's content.
//
// One simulator per page and phone size: the user signs in once, then each fault opens the
// page, is checked, recovered from and the page left again, so the next starts the same. A
// page that keeps what it showed (a tab, the product page, the home) gets a new phone for
// each fault, so that each finds it with nothing to show.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVNetWork/QVOperationKey.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Sandbox.h"
#include "sim/SimApp.h"

namespace {

struct PageCase {
    const char* name;
    // The user's account state on qv-server.
    const char* account;
    // From the home tab to where one step opens the page.
    std::vector<std::string> reach;
    // The step that opens the page (its first request is the faulted one).
    std::string open;
    // That request's path, as qv-server's fault command names it.
    const char* path;
    // A text only the loaded page shows.
    const char* loaded;
    // Back from the loaded page to the home tab.
    std::vector<std::string> leave;
    // The page keeps its last content for the next visit: each fault starts a new phone.
    bool keepsContent = false;
    // The page is the home a visitor's sign-in ends on (its first request after the login).
    bool opensBySigningIn = false;
    // How many of the page's requests the fault takes: the home asks twice as a sign-in ends.
    int faultedRequests = 1;
};

const char kPhone[] = "13800004646";
// A holder of every product the pages show, with a dream plan and a bound card.
const char kHolder[] =
    R"({"userName":"张三","identityCard":"110101199001011234","paymentPasswordStatus":1,"isBindCard":1,)"
    R"("paymentPasswordMd5":"D3786EC2413A8CD9413BFCB24BE95A73",)"
    R"("demandFen":100000,"sevenDaysFen":500000,)"
    R"("debitCard":{"bankName":"招商银行","cardNo":"6225880012344646"},)"
    R"("dreamPlans":[{"id":"dp1","title":"去冰岛看极光","goal":"20000.00","saved":"5000.00",)"
    R"("goalDate":"2029-10-01"}],)"
    R"("creditCards":[{"id":"cc1","bankName":"招商银行","lastFour":"1234","category":"金卡"}]})";

// A page pushed over the home by its class name, left by the back swipe.
PageCase shown(const char* name, const char* className, const char* path, const char* loaded,
               bool keepsContent = false) {
    return {name,
            kHolder,
            {},
            std::string("show ") + className,
            path,
            loaded,
            {"swipe back", "wait 1"},
            keepsContent};
}

std::vector<PageCase> pageCases() {
    return {
        shown("TotalAssets", "QVHomeTotalAssetsViewController", "profile/v4/loadTotalAssetsDetail",
              "加息计划提升收益"),
        shown("WaitToBeMatched", "QVHomeWaitToBeMatchViewController",
              "profile/v2/loadWaitMatchAssets", "匹配中"),
        {"CurrentAssetsFilter",
         kHolder,
         {"tap #accountButton", "wait 1", "tap #accountTotalAssetsButton", "wait 2",
          "tap #currentAssetsRow", "wait 2"},
         "tap 筛选",
         "v1/account/assets/categorys",
         "#chooseDateTitleButton",
         {"swipe back", "wait 1", "swipe back", "wait 1", "swipe back", "wait 1", "tap #homeButton",
          "wait 1"}},
        shown("TotalEarnings", "QVHomeTotalEarningsViewController", "v1/account/incomes",
              "累计收益"),
        // Both tabs ask at once; the fault takes both, and the tab on show tells it.
        {"RankingList",
         kHolder,
         {},
         "show QVRankingListViewController",
         "v1/project/leaderboard",
         "今日排名",
         {"swipe back", "wait 1"},
         false,
         false,
         2},
        shown("Announcements", "QVAnnouncementsViewController", "v1/notification/announcements",
              "关于平台服务升级"),
        // The buy page is pushed once the user's status allows it; its own first request fails.
        {"Buy",
         kHolder,
         {"show QVCurrentBabyViewController", "wait 2"},
         "tap #currentBabyBuyButton",
         "v2/recharge/payment/info",
         "#buyAmountField",
         {"swipe back", "wait 1", "swipe back", "wait 1"}},
        // The product page keeps the last details it read and shows them the next time.
        shown("CurrentProduct", "QVCurrentBabyViewController", "project/v5/loadDemandDetail",
              "万份收益", true),
        shown("Investors", "QVVestorViewController", "v1/project/investmentList", "投资时间"),
        shown("AddRateBuy", "QVAddRateInfoViewController", "v2/regular/info", "#addRatePicker"),
        shown("SevenDaysProduct", "QVSevenDaysPlanDetailViewController",
              "v2/sevenDaysPlan/detail/info", "#sevenDaysDetailHeader"),
        shown("SevenDaysExit", "QVSevenDaysPlanWithdrawInfoViewController",
              "v1/sevenDaysPlan/turnOut/info", "#sevenDaysExitConfirmButton"),
        {"SevenDaysJoin",
         kHolder,
         {"open /h5/bridge.html", "wait 1"},
         "tap link \"七天计划购买\"",
         "v3/sevenDaysPlan/purchase/info",
         "本次加入金额(元)",
         {"swipe back", "wait 1", "swipe back", "wait 1"}},
        shown("DreamList", "QVDreamPlanListViewController", "plan/loadDreamPlanCurrentList",
              "去冰岛看极光"),
        // The detail claims no state it never read: the plan's own figures show it loaded.
        {"DreamDetail",
         kHolder,
         {"tap #planButton", "wait 2", "select row 0 6 in #planListTable", "wait 3"},
         "tap #dreamCardAccelerate",
         "v1/plan/dreamPlan/detail",
         "还需: 15,000.00元",
         {"swipe back", "wait 1", "swipe back", "wait 1", "tap #homeButton", "wait 1"}},
        shown("DreamSetting", "QVDreamPlanSettingViewController",
              "plan/v2/loadDreamPlanSettingData", "去旅行"),
        shown("SalarySetting", "QVSalaryPlanSettingViewController", "v1/plan/salaryPlan/setting",
              "招商银行(尾号4646)"),
        shown("SevenDaysRecords", "QVSevenDaysPlanAssetsViewController",
              "v1/plan/sevenDay/trade/list", "加入成功"),
        {"TurnInForm",
         kHolder,
         {"tap #planButton", "wait 2", "select row 0 6 in #planListTable", "wait 3",
          "tap #dreamCardAccelerate", "wait 5", "scroll #dreamPlanDetailTable 0 200", "wait 1"},
         "tap #dreamPlanAutoTurnInButton",
         "v1/plan/dream/autoTurnIn",
         "每月自动转入金额(元)",
         {"swipe back", "wait 1", "swipe back", "wait 1", "swipe back", "wait 1", "tap #homeButton",
          "wait 1"}},
        shown("TradeRecords", "QVTradeRecordsViewController", "v1/account/tradeRecords", "买入"),
        {"MyBankCards",
         kHolder,
         {"tap #accountButton", "wait 1", "scroll #accountTable 0 200", "wait 1"},
         "tap #accountEntryCards",
         "v1/user/bankCards",
         "已绑定的银行卡",
         // The account tab keeps its place: back to its top, as the next reach expects.
         {"swipe back", "wait 1", "scroll #accountTable 0 -200", "wait 1", "tap #homeButton",
          "wait 1"}},
        shown("Withdrawal", "QVWithdrawalsViewController", "v1/cash/withdrawals", "可转出金额"),
        {"TradeRecordDetails",
         kHolder,
         {"show QVTradeRecordsViewController", "wait 3"},
         "select row 0 2 in #tradeRecordsTable",
         "v1/account/trade/recordDetail",
         "申请已受理",
         {"swipe back", "wait 1", "swipe back", "wait 1"}},
        {"CreditCardList",
         kHolder,
         {"open /h5/bridge.html", "wait 1"},
         "tap link \"信用卡列表\"",
         "v1/creditCard/list",
         "#creditCardRepayButton",
         {"swipe back", "wait 1", "swipe back", "wait 1"}},
        {"CreditCardRepayment",
         kHolder,
         {"open /h5/bridge.html", "wait 1", "tap link \"信用卡列表\"", "wait 3"},
         "tap #creditCardRepayButton",
         "v2/creditCard/repay/info",
         "#creditCardRepayAmountField",
         {"swipe back", "wait 1", "swipe back", "wait 1", "swipe back", "wait 1"}},
        shown("RentPlans", "QVRentOrMortgagePlanListViewController",
              "plan/loadRentOrMortgagePlanList", "房租房贷计划"),
        // A visitor signs in and the user's first home fails: not the visitor's feed.
        {"HomeAfterSignIn", kHolder, {}, "", "v3/home/info", "昨日收益(元)", {}, true, true, 2},
        // The tabs stay made for the life of the app and keep what they showed.
        {"PlansTab",
         kHolder,
         {},
         "tap #planButton",
         "v1/plans",
         "梦想计划",
         {"tap #homeButton", "wait 1"},
         true},
        {"DiscoveryTab",
         kHolder,
         {},
         "tap #financeButton",
         "eventPage/info",
         "热门活动",
         {"tap #homeButton", "wait 1"},
         true},
    };
}

struct FaultCase {
    const char* name;
    const char* command;  // after "fault PATH "
    // What the page says of it.
    const char* told;
};

constexpr const char kNetworkHint[] = "网络出问题了~";
// The server answered and said no: its words, not a network problem.
constexpr const char kRefusal[] = "计划已结束 不再转入";

// The refusal comes before network faults: the shared view must give the hint back.
const FaultCase kFaults[] = {
    {"saidNo", "error 4601 计划已结束 不再转入", kRefusal},
    {"refused", "status 500", kNetworkHint},
    {"garbled", "garbage", kNetworkHint},
    {"dropped", "drop", kNetworkHint},
    {"slow", "slow", kNetworkHint},
};

struct Param {
    PageCase page;
    int screenClass;
};

void PrintTo(const Param& param, std::ostream* os) {
    *os << param.page.name << " on class " << param.screenClass;
}

std::string paramName(const testing::TestParamInfo<Param>& info) {
    return std::string(info.param.page.name) + "_class" + std::to_string(info.param.screenClass);
}

std::vector<Param> params() {
    std::vector<Param> all;
    for (const auto& page : pageCases())
        for (int screenClass : {1, 2, 5}) all.push_back({page, screenClass});
    return all;
}

// The app on one phone against the simulator's own qv-server.
class AppOnPhoneTest : public testing::Test {
  protected:
    void SetUp() override {
        scratch_ = platform::Sandbox::useTemporaryHome();
        // As qv-sim's own main: a test build, which may point the app at its own qv-server.
        QVBaseLibCommon::setEnvironmentSwitchAvailableOverride(true);
    }
    void TearDown() override {
        sim_.reset();
        QVBaseLibCommon::setEnvironmentSwitchAvailableOverride(std::nullopt);
        platform::FileUtil::removeItem(scratch_);
    }

    bool boot(int screenClass) {
        qvsim::SimOptions options;
        options.screenClass = screenClass;
        sim_ = std::make_unique<qvsim::Simulator>(options, qvsim::theApp());
        std::string error;
        const bool booted = sim_->boot(&error);
        EXPECT_TRUE(booted) << error;
        return booted;
    }
    // Runs the lines; false (the test failed, naming the line and the screen) at the first
    // that fails.
    bool run(const std::vector<std::string>& lines) {
        for (const auto& line : lines) {
            const auto result = sim_->runLine(line);
            if (!result.ok) {
                ADD_FAILURE() << line << ": " << result.message << "\n" << sim_->dump();
                return false;
            }
        }
        return true;
    }
    // Past the first-run guide as a visitor, the user's account set on qv-server; the
    // seven-days sale open (it opens at 10:00, the clock starts at 08:00).
    bool startAsVisitor(const char* account) {
        return run({"account " + std::string(kPhone) + " " + account, "scroll @1/0 1125 0",
                    "tap #guideStartButton", "wait 1", "wait 7200"});
    }
    // From the home tab through the login to the home tab.
    static std::vector<std::string> signInLines() {
        const std::string phone = kPhone;
        std::vector<std::string> lines;
        for (const char* line :
             {"tap #accountButton", "wait 1", "tap #accountLoginButton", "wait 1"})
            lines.push_back(line);
        lines.push_back("type " + phone + " into #firstRegistPhoneNumber");
        lines.push_back("tap #firstRegistSendButton");
        lines.push_back("wait 1");
        lines.push_back("sms " + phone);
        for (const char* line : {"wait 1", "type $sms", "wait 2", "draw 1 2 3 6 9",
                                 "draw 1 2 3 6 9", "wait 2", "tap #homeButton", "wait 1"})
            lines.push_back(line);
        return lines;
    }

    std::string scratch_;
    std::unique_ptr<qvsim::Simulator> sim_;
};

class PageLoadFaultTest : public AppOnPhoneTest, public testing::WithParamInterface<Param> {};

TEST_P(PageLoadFaultTest, EachFaultIsToldAndTheReloadBringsThePage) {
    const auto& page = GetParam().page;
    for (const auto& fault : kFaults) {
        SCOPED_TRACE(fault.name);
        if (!sim_ || page.keepsContent) {
            ASSERT_TRUE(boot(GetParam().screenClass));
            ASSERT_TRUE(startAsVisitor(page.account));
            if (!page.opensBySigningIn) {
                ASSERT_TRUE(run(signInLines()));
            }
        }
        ASSERT_TRUE(run(page.reach));
        for (int i = 0; i < page.faultedRequests; ++i)
            ASSERT_TRUE(run({std::string("fault ") + page.path + " " + fault.command}));
        ASSERT_TRUE(run(page.opensBySigningIn ? signInLines() : std::vector{page.open}));
        ASSERT_TRUE(run({"wait 2", "fault off"}));
        ASSERT_TRUE(run({std::string("expect text ") + fault.told}));
        if (std::string_view(fault.told) != kNetworkHint) {
            ASSERT_TRUE(run({std::string("expect no text ") + kNetworkHint}));
        }
        ASSERT_TRUE(run({"tap 重 新 加 载", "wait 2", std::string("expect text ") + page.loaded,
                         std::string("expect no text ") + fault.told}));
        ASSERT_TRUE(run(page.leave));
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, PageLoadFaultTest, testing::ValuesIn(params()), paramName);

// A withdrawal whose reply is lost after the server acted, the app ended before the user
// asked: the next launch asks the server about it and drops the key, and tells the outcome
// once the launch picture and the lock screen have gone (told under them, nobody would read
// it); the launch after that has nothing open and tells nothing.
TEST_F(AppOnPhoneTest, AnOperationLeftOpenIsToldAtTheNextLaunch) {
    ASSERT_TRUE(boot(1));
    ASSERT_TRUE(startAsVisitor(kHolder));
    ASSERT_TRUE(run(signInLines()));
    ASSERT_TRUE(run({"tap #homeTradeWithdrawButton", "wait 2", "fault v1/cash/apply drop",
                     "tap #withdrawalAmount", "delete 10", "type 100", "tap outside",
                     "tap #withdrawalSubmit", "wait 2", "type 135790", "wait 3",
                     "expect text 交易结果未知", "fault off"}));
    ASSERT_EQ(QVOperationKey::pendingKeys().size(), 1u);
    const std::string holding = std::string("holding ") + kPhone + " 90000";
    const std::vector<std::string> toTheLock = {"terminate", "relaunch", "wait 5",
                                                "expect text 请绘制图案解锁"};
    ASSERT_TRUE(run({holding}));
    ASSERT_TRUE(run(toTheLock));
    EXPECT_TRUE(QVOperationKey::pendingKeys().empty());
    ASSERT_TRUE(run({"expect no text 本次交易已成功", "wait 10", "expect no text 本次交易已成功",
                     "draw 1 2 3 6 9", "wait 1", "expect text 本次交易已成功"}));
    ASSERT_TRUE(run({holding, "wait 10", "expect no text 本次交易已成功"}));
    ASSERT_TRUE(run(toTheLock));
    ASSERT_TRUE(run({"draw 1 2 3 6 9", "wait 1", "expect no text 本次交易已成功", holding}));
}

}  // namespace
