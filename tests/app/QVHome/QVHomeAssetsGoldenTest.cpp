// The asset pages as pictures on the smallest, a narrow and a notched screen: the breakdown with
// money on its way, the wait-to-be-matched page with its badge, and the earnings page.

#include <gtest/gtest.h>

#include "QVHome/Controller/QVHomeTotalAssetsViewController.h"
#include "QVHome/Controller/QVHomeTotalEarningsViewController.h"
#include "QVHome/Controller/QVHomeWaitToBeMatchViewController.h"
#include "QVHome/View/QVHomeTotalEarningsCells.h"
#include "platform/render/Renderer.h"
#include "tests/app/QVHome/QVHomeAssetsTestFixture.h"
#include "tests/support/GoldenImage.h"

using namespace platform::ui;

namespace {

// The waiting page's reply: its figures, and what a picture adds to them.
nlohmann::json waitingReply(const nlohmann::json& extra) {
    // Figures shared by both pictures of the waiting page; extra brings what each one adds, such
    // as the tips line, the badge or the detail rows.
    nlohmann::json data = {{"waitMatchAssetsAmounts", "345.67"},
                           {"yesterdayEarnings", "0.04"},
                           {"sevenDayYield", "4.2350%"}};
    // update() writes the keys of extra over data at the top level, so a caller can add a key or
    // replace one of the three figures. A nested object such as activityInfo goes in whole.
    data.update(extra);
    return {{"control", {{"type", 181}, {"error", 0}, {"serverTime", 1}}}, {"data", data}};
}

// Takes each picture in two stages: the page first loads with the network off, then a fill
// callback hands it fixed data through its own handlers. The picture so depends on the fill and
// the size class, not on a server.
class QVHomeAssetsGoldenTest : public QVHomeAssetsTest {
  protected:
    // Pushes a fresh page on each screen class, fills it and compares the window.
    template <class Page, class Fill>
    void expectGoldens(const std::string& stem, Fill fill) {
        for (int sizeClass : {1, 2, 5}) {
            SCOPED_TRACE(sizeClass);
            // The size class goes first because the screen's bounds follow from it, the window
            // takes its frame from those, and the root view takes its frame from the window.
            Screen::mainScreen().setSizeClass(sizeClass);
            window_->setFrame(Screen::mainScreen().bounds());
            root_->view()->setFrame(window_->bounds());
            // Drops the page of the size class before, so each page is made and laid out on the
            // screen it is pictured on.
            root_->popToRootViewControllerAnimated(false);
            // Offline while the page is pushed and settles, so its own first load ends without
            // data and can't later overwrite what fill puts in.
            platform::HttpClient::setOffline(true);
            auto page = push(ViewController::make<Page>());
            settle();
            platform::HttpClient::setOffline(false);
            // The failed load can leave the network-bad view and the toast up. Both are shared
            // objects and would otherwise stand in the picture.
            QVNetWorkBadView::sharedNetWorkBadView()->removeFromSuperview();
            QVToastView::sharedToastView()->hide();
            // Comes after the offline load has run out. Whatever fill starts, such as the opening
            // of a dialog, is finished by the settle that follows.
            fill(*page);
            settle();
            window_->layoutIfNeeded();
            // The name serves as file name and as label of the comparison, for example
            // assets_breakdown_class1 for the smallest screen.
            const std::string name = stem + "_class" + std::to_string(sizeClass);
            const std::string path =
                std::string(KQVSourceDir) + "/tests/app/QVHome/golden/" + name + ".png";
            qvtest::expectMatchesGoldenPNG(platform::render::renderToPNGData(*window_, 2), path,
                                           name);
        }
    }
};

// Four sets of pictures on three size classes, so twelve golden files.
TEST_F(QVHomeAssetsGoldenTest, Pages) {
    expectGoldens<QVHomeTotalAssetsViewController>("assets_breakdown", [](auto& page) {
        // The figures agree with each other: 345.67 waiting and 12,000.00 matched make the total
        // of 12,345.67. The 100.00 being bought and the 50.00 being withdrawn are the money on its
        // way, and the dream plan stands for a product not joined, with an empty amount.
        page.handleUpdateTotalAssets(
            {{"control", {{"type", 161}, {"error", 0}, {"serverTime", 1}}},
             {"data",
              {{"totalAssets", "12,345.67"},
               {"privilegePrincipalInfo", {{"privilegePrincipal", "888.00"}}},
               {"waitMatchAssets", "345.67"},
               {"matchedAssets", "12,000.00"},
               {"waitMatchAssetsSevenDayYield", "4.2350%"},
               {"matchedAssetsSevenDayYield", "4.1000%"},
               {"currentAssetsInfo", {{"currentAssets", "12,345.67"}}},
               {"addRateAssetsInfo", {{"assets", "2,000.00"}, {"joinAddRateStatus", 1}}},
               {"dreamPlanInfo", {{"assets", ""}, {"joinDreamPlanStatus", 0}}},
               {"buyingAssets", "100.00"},
               {"withdrawInfo", {{"withdrawProcessing", "50.00"}}}}}});
    });
    expectGoldens<QVHomeWaitToBeMatchViewController>("assets_wait_to_be_matched", [](auto& page) {
        page.handleListLoadInitDataEvent(nullptr);
        // The extra braces around the detail make an array with one row, whose amount equals the
        // page's 345.67.
        page.handleUpdateToBeMatchAssets(waitingReply({{"showTipsStatus", 1},
                                                       {"tipsContent", "待匹配资金同样计算收益"},
                                                       {"activityInfo", {{"activityShowFlag", 1}}},
                                                       {"toBeMatchDetailStatus",
                                                        {{{"toBeMatch", "345.67"},
                                                          {"stateDescription", "匹配中"},
                                                          {"transactionId", "12"},
                                                          {"transactionTime", "2026-12-17 10:30"},
                                                          {"transactionAmount", "345.67"}}}}}));
    });
    expectGoldens<QVHomeTotalEarningsViewController>("assets_earnings", [](auto& page) {
        // This handler takes a response object, not bare JSON as the other two pages do, so the
        // reply is wrapped first.
        auto response = std::make_shared<QVBaseResponse>();
        response->setSourceData(
            nlohmann::json{{"control", {{"type", 0}, {"error", 0}, {"serverTime", 1}}},
                           {"data",
                            {{"earningInfo",
                              {{"totalEarnings", "123.45"},
                               {"totalEarningDescription", "累计收益(元)"},
                               {"nearWeekEarnings", "8.40"},
                               {"nearWeekDescription", "近一周收益(元)"},
                               {"nearMonthEarnings", "36.12"},
                               {"nearMonthDescription", "近一月收益(元)"}}},
                             {"loadAllDataTip", "没有更多收益记录了"},
                             {"listData",
                              {{{"startIndex", "1"},
                                {"earningTitle", "活期收益"},
                                {"earningDate", "2026-12-16"},
                                {"earningAmount", "1.20元"}},
                               {{"startIndex", "2"},
                                {"earningTitle", "计划收益"},
                                {"earningDate", "2026-12-15"},
                                {"earningAmount", "+0.80"}}}}}}});
        page.handleUpdateTotalEarninsList(response);
    });
    // The allowance card the waiting page's badge opens.
    expectGoldens<QVHomeWaitToBeMatchViewController>("assets_allowance_dialog", [](auto& page) {
        page.handleListLoadInitDataEvent(nullptr);
        // The detail list is empty here, so the picture is about the head and the card. The card's
        // texts and rates come from activityInfo in this same reply, which has to be in place
        // before the badge is pressed.
        page.handleUpdateToBeMatchAssets(
            waitingReply({{"activityInfo",
                           {{"activityTitle", "待匹配补贴"},
                            {"activityDescription", "匹配前平台补贴收益，补贴按日计算，次日到账"},
                            {"netAssetValueText", "产品收益"},
                            {"netAssetValueYieldRate", "4.00%"},
                            {"platformSubsidyText", "平台补贴"},
                            {"platformSubsidyYieldRate", "0.23%"},
                            {"attention", "补贴每日发放"},
                            {"activityShowFlag", 1}}},
                          {"toBeMatchDetailStatus", nlohmann::json::array()}}));
        page.tableView()->layoutIfNeeded();
        auto head = cellAt<QVHomeTotalEarningsInfoCell>(*page.tableView(), 0);
        // Inside the lambda a failed ASSERT leaves just the lambda. The failure is recorded, yet
        // expectGoldens still goes on to compare the window.
        ASSERT_TRUE(head);
        // Calls the badge's handler directly with the button as its sender, in place of a
        // simulated touch.
        head->handleActivityEvent(*head->activityButton);
    });
}

}  // namespace
