// The bridge below the features: each command that opens a feature screen asks the routes
// for that screen by class name with the record the screen needs, and a name nobody
// registered opens nothing. The routes here are a stand-in with fake factories, so the test
// sees exactly what the bridge asked for.

#include <gtest/gtest.h>

#include <any>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "QVBaseLib/QVCommon/QVScreenParams.h"
#include "QVBaseLib/QVCommon/QVShareInfo.h"
#include "QVBaseLib/QVWebView/QVWKWebViewController.h"
#include "QVBaseLib/QVWebView/QVWebViewJSCallBack.h"
#include "QVHome/Controller/QVHomeTotalAssetsViewController.h"
#include "platform/foundation/ProcessState.h"
#include "tests/app/QVBaseLib/QVPush/QVEntriesTestEnvironment.h"
#include "tests/app/QVBaseLib/QVStandInRoutes.h"

namespace {

using nlohmann::json;
using platform::ui::ViewController;

// Every screen the bridge opens by name.
const char* const kBridgeScreenNames[] = {
    "QVAddRateAssetsViewController",
    "QVAddRateInfoViewController",
    "QVBindCardViewController",
    "QVCreditCardBindViewController",
    "QVCreditCardListViewController",
    "QVCurrentBabyViewController",
    "QVDreamPlanAssetsViewController",
    "QVDreamPlanDetailViewController",
    "QVDreamPlanListViewController",
    "QVDreamPlanSettingViewController",
    "QVHomeTotalAssetsCurrentViewController",
    "QVRentOrMortgagePlanListViewController",
    "QVRentOrMortgagePlanSettingViewController",
    "QVSalaryPlanAlreadySettingViewController",
    "QVSalaryPlanSettingViewController",
    "QVSevenDaysPlanAssetsViewController",
    "QVSevenDaysPlanDetailViewController",
    "QVSevenDaysPlanPurchaseInfoViewController",
    "QVTradeRecordsViewController",
};

// Routes that answer the test's root stack and keep the logins and shares asked for.
struct QVBridgeRecordingRoutes : QVStandInRoutes {
    std::vector<long> logins;
    std::vector<std::shared_ptr<QVShareInfo>> shares;
    void handlePresentUserLoginViewControllerWithLoginTypeEvent(long type) override {
        logins.push_back(type);
    }
    void handleShareEvent(const std::shared_ptr<QVShareInfo>& info) override {
        shares.push_back(info);
    }
};

template <class... T>
bool bridgeParamsEqualAs(const std::any& a, const std::any& b) {
    return ((std::any_cast<T>(&a) && *std::any_cast<T>(&a) == *std::any_cast<T>(&b)) || ...);
}

// Same type and value, for the records the bridge hands over.
bool bridgeSameParams(const std::any& a, const std::any& b) {
    if (a.type() != b.type()) return false;
    if (!a.has_value()) return true;
    return bridgeParamsEqualAs<std::string, std::pair<std::string, long>, std::uint64_t,
                               QVPlanScreenParams, QVExperienceGoldScreenParams,
                               QVSevenDaysPurchaseScreenParams>(a, b);
}

std::string bridgeParamsType(const std::any& a) { return a.has_value() ? a.type().name() : "{}"; }

class QVWebBridgeScreensTest : public QVEntriesTest {
  protected:
    struct Asked {
        std::string name;
        std::any params;
        std::shared_ptr<ViewController> made;
    };

    void SetUp() override {
        QVEntriesTest::SetUp();
        QVAppRoutes::reset();  // no shell: no factories, no session, no share manager
        routes_ = std::make_shared<QVBridgeRecordingRoutes>();
        routes_->root = root_;
        QVAppRoutes::install(routes_);
    }

    void registerFakeScreens() {
        for (const char* name : kBridgeScreenNames) {
            QVAppRoutes::registerScreen(name, [this, name](const std::any& params) {
                auto made = ViewController::make<QVBaseViewController>();
                asked_.push_back({name, params, made});
                return made;
            });
        }
    }

    // The main frame with a web container on top, as a page's command finds the stack.
    std::shared_ptr<QVWKWebViewController> openContainer() {
        root_->setViewControllers({main_}, false);
        auto web = QVWKWebViewController::initWithNibName();
        web->setWebViewModel(std::make_shared<QVWebViewModel>());
        root_->pushViewController(web, false);
        settle();
        return web;
    }

    static void fire(QVWebBridgeEvent event, const std::optional<json>& info) {
        QVWebViewJSCallBack::sharedWebViewJSCallBack().webViewJSCallBack(event, info);
        settle();
    }

    std::shared_ptr<QVBridgeRecordingRoutes> routes_;
    std::vector<Asked> asked_;
};

TEST_F(QVWebBridgeScreensTest, CommandsAskTheRoutesForTheirScreenByNameWithItsRecord) {
    struct Row {
        QVWebBridgeEvent event;
        std::optional<json> info;
        const char* name;
        std::any params;
        bool replacesWebScreen = false;  // the web screen makes way instead of a push
    };
    const std::optional<json> none;
    const Row rows[] = {
        {3, none, "QVCurrentBabyViewController", {}, true},
        {9, none, "QVAddRateInfoViewController", {}},
        {10, none, "QVAddRateInfoViewController", {}},
        {11, json{{"addrate", 11}, {"investLimitAmount", "1000"}, {"investLimitMonth", "3"}},
         "QVAddRateInfoViewController", QVExperienceGoldScreenParams{"", "1000", "3", "", 2}},
        {12, none, "QVHomeTotalAssetsCurrentViewController", {}},
        {15,
         json{{"addrate", 15},
              {"experienceGoldId", "g1"},
              {"experienceGoldBuyMoney", "2000"},
              {"experienceGoldBuyMonth", "6"},
              {"experienceGoldMoney", "50"}},
         "QVAddRateInfoViewController", QVExperienceGoldScreenParams{"g1", "2000", "6", "50", 1}},
        {16, none, "QVDreamPlanSettingViewController", {}},
        {17, json{{"planId", "r1"}}, "QVRentOrMortgagePlanSettingViewController",
         QVPlanScreenParams{"r1", "", 1}},
        {18, none, "QVRentOrMortgagePlanListViewController", {}},
        {19, json{{"goType", 1}}, "QVAddRateInfoViewController", {}},
        {19, json{{"goType", 2}}, "QVDreamPlanSettingViewController", {}},
        {19, json{{"goType", 3}, {"planId", "s1"}}, "QVSalaryPlanSettingViewController",
         QVPlanScreenParams{"s1", "", 1}},
        // The page's plan id is not passed on for a new rent or mortgage plan.
        {19, json{{"goType", 4}, {"planId", "r1"}}, "QVRentOrMortgagePlanSettingViewController",
         QVPlanScreenParams{"", "", 1}},
        {19, json{{"goType", 6}}, "QVCreditCardBindViewController", {}},
        {21, json{{"planId", "s2"}}, "QVSalaryPlanSettingViewController",
         QVPlanScreenParams{"s2", "", 1}},
        {22, json{{"planId", "s3"}, {"planDetailId", "d3"}},
         "QVSalaryPlanAlreadySettingViewController", QVPlanScreenParams{"s3", "d3", 0}},
        {23, none, "QVTradeRecordsViewController", {}},
        {24, json{{"assets", "12.34"}}, "QVAddRateAssetsViewController", std::string("12.34")},
        {25, json{{"assets", "56.78"}}, "QVDreamPlanAssetsViewController",
         std::pair<std::string, long>("56.78", 0)},
        {28, json{{"dreamPlanId", "dp1"}}, "QVDreamPlanDetailViewController", std::string("dp1")},
        {29, none, "QVDreamPlanListViewController", {}},
        {30, none, "QVCreditCardBindViewController", {}},
        {31, none, "QVCreditCardListViewController", {}},
        {32, none, "QVSevenDaysPlanAssetsViewController", {}},
        {33, none, "QVSevenDaysPlanDetailViewController", {}},
        {34, json{{"amount", "100"}, {"experienceGoldId", "g2"}},
         "QVSevenDaysPlanPurchaseInfoViewController", QVSevenDaysPurchaseScreenParams{"100", "g2"}},
        {34, none, "QVSevenDaysPlanPurchaseInfoViewController", {}},
        {36, none, "QVBindCardViewController", std::uint64_t{1008}, true},
    };
    logIn();  // the commands that need a user open their screen straight away
    registerFakeScreens();
    for (const auto& row : rows) {
        const std::string what =
            std::to_string(row.event) + " " + (row.info ? row.info->dump() : "");
        asked_.clear();
        openContainer();
        fire(row.event, row.info);
        ASSERT_EQ(asked_.size(), 1u) << what;
        EXPECT_EQ(asked_[0].name, row.name) << what;
        EXPECT_TRUE(bridgeSameParams(asked_[0].params, row.params))
            << what << ": " << bridgeParamsType(asked_[0].params);
        EXPECT_EQ(top(), asked_[0].made) << what;
        EXPECT_EQ(root_->viewControllers().size(), row.replacesWebScreen ? 2u : 3u) << what;
    }
    EXPECT_TRUE(routes_->logins.empty());
}

// The product page takes the place of the screen over the main frame when that is a web
// screen or the total-assets page (known by its class name), and of nothing else.
TEST_F(QVWebBridgeScreensTest, InvestmentReplacesOnlyAWebScreenOrTheTotalAssetsPage) {
    registerFakeScreens();
    const std::pair<std::shared_ptr<ViewController>, bool> rows[] = {
        {QVWKWebViewController::initWithNibName(), true},
        {ViewController::make<QVHomeTotalAssetsViewController>(), true},
        {ViewController::make<QVBaseViewController>(), false},
    };
    for (const auto& [second, replaced] : rows) {
        const std::string what = second->className();
        asked_.clear();
        root_->setViewControllers({main_, second}, false);
        settle();
        fire(3, std::nullopt);
        ASSERT_EQ(asked_.size(), replaced ? 1u : 0u) << what;
        const auto expected = replaced ? asked_[0].made : second;
        EXPECT_EQ(root_->viewControllers(),
                  (std::vector<std::shared_ptr<ViewController>>{main_, expected}))
            << what;
    }
}

TEST_F(QVWebBridgeScreensTest, AScreenNobodyRegisteredOpensNothing) {
    logIn();
    const std::pair<QVWebBridgeEvent, std::optional<json>> commands[] = {
        {3, std::nullopt},
        {9, std::nullopt},
        {11, json{{"addrate", 11}}},
        {12, std::nullopt},
        {17, json{{"planId", "r1"}}},
        {22, json{{"planId", "s3"}}},
        {25, json{{"assets", "1"}}},
        {28, json{{"dreamPlanId", "dp1"}}},
        {34, json{{"amount", "100"}}},
        {36, std::nullopt},
    };
    for (const auto& [event, info] : commands) {
        auto web = openContainer();
        fire(event, info);
        EXPECT_EQ(root_->viewControllers(),
                  (std::vector<std::shared_ptr<ViewController>>{main_, web}))
            << event;
    }
}

TEST_F(QVWebBridgeScreensTest, LoginsAndSharesGoThroughTheRoutes) {
    // A visitor: the commands that need a user ask for a login with their purpose.
    registerFakeScreens();
    const std::pair<QVWebBridgeEvent, long> logins[] = {
        {2, QVLoginEnterTypeLoginOnly},
        {13, QVLoginEnterTypeWebPage},
        {9, QVLoginEnterTypeAddRate},
        {23, QVLoginEnterTypeTradeRecords},
    };
    for (const auto& [event, type] : logins) {
        routes_->logins.clear();
        openContainer();
        fire(event, std::nullopt);
        EXPECT_EQ(routes_->logins, std::vector<long>{type}) << event;
    }
    EXPECT_TRUE(asked_.empty());

    openContainer();
    fire(1, json{{"shareTitle", "钱包"}, {"shareShowType", 1}, {"shareType", 2}});
    ASSERT_EQ(routes_->shares.size(), 1u);
    ASSERT_TRUE(routes_->shares[0]);
    EXPECT_EQ(routes_->shares[0]->shareTitle, "钱包");
    EXPECT_EQ(routes_->shares[0]->shareShowType, 1);
    EXPECT_EQ(routes_->shares[0]->shareContentType, 2u);
}

}  // namespace
