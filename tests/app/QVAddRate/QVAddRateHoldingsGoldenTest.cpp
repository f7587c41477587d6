// The add-rate holdings page and an investment's detail as pictures on a narrow and a
// notched screen: two running investments and the header amount; a joined investment with
// a rate, a fee tip, a bank card and its progress.

#include <gtest/gtest.h>

#include "QVAddRate/Controller/QVAddRateAssetsListViewController.h"
#include "QVAddRate/Controller/QVAddRateAssetsViewController.h"
#include "QVAddRate/Controller/QVAddRateDetailViewController.h"
#include "tests/app/QVHome/QVAssetsGoldenFixture.h"

using namespace platform::ui;

namespace {

// Takes screen set-up and picture comparison from the assets fixture and only names the folder in
// which the add-rate pictures are kept.
class QVAddRateHoldingsGoldenTest : public QVAssetsGoldenTest {
  protected:
    std::string goldenFolder() const override { return "tests/app/QVAddRate/golden"; }
};

TEST_F(QVAddRateHoldingsGoldenTest, HoldingsAndDetailGoldens) {
    // Two rows that differ in status, 1 and 4, under type 169, the type of a holdings list reply.
    // Their amounts, 20000 and 5000, add up to the header's 25000.00元 set below.
    const nlohmann::json holdings = {{"control", {{"type", 169}, {"error", 0}}},
                                     {"data",
                                      {{"addRateAssetsList",
                                        {{{"assetsId", "A2"},
                                          {"assetsName", "加息计划6个月"},
                                          {"assetsDate", "加入日期 2026-12-01"},
                                          {"assetsMoney", "20000.00元"},
                                          {"assetsType", "持有中"},
                                          {"startIndex", "2"},
                                          {"status", 1}},
                                         {{"assetsId", "A1"},
                                          {"assetsName", "加息计划3个月"},
                                          {"assetsDate", "加入日期 2026-11-15"},
                                          {"assetsMoney", "5000.00元"},
                                          {"assetsType", "持有中"},
                                          {"startIndex", "1"},
                                          {"status", 4}}}}}}};
    // The figures fit together: 8.5% a year on 20000 for six months is 850, hence 20850.00元, and
    // 16 of the 182 days from start to end give the progress 0.0879.
    const nlohmann::json detail = {
        {"control", {{"type", 170}, {"error", 0}}},
        {"data",
         {{"amount", "20000.00元"},
          {"description", "持有中"},
          {"addRateStatus", 1},
          {"isShowInvest", 1},
          {"investProtocolUrl", "https://example.com/p"},
          {"detail",
           {{{"title", "预期年化收益率"}, {"description", "8.5%"}, {"type", 2}},
            {{"title", "加入金额"},
             {"description", "20000.00元"},
             {"type", 3},
             {"tip", "含体验金收益"}},
            {{"title", "到期金额"},
             {"description", "20850.00元"},
             {"type", 4},
             {"serviceAmountTip", {"到期自动转入余额。"}}},
            {{"title", "支付方式"}, {"description", "余额"}, {"type", 5}}}},
          {"progressInfo",
           {{"currentDate", "今天 2026-12-17"},
            {"startDate", "2026-12-01"},
            {"endDate", "2027-06-01"},
            {"progress", 0.0879}}}}}};
    // Each screen class gives two pictures, one per page, with the class number in the file name.
    for (int sizeClass : {1, 2, 5}) {
        SCOPED_TRACE(sizeClass);
        useScreen(sizeClass);
        auto page = ViewController::make<QVAddRateAssetsViewController>();
        page->setAddRateAssets("25000.00元");
        push(page);
        clearOfflineTraces();
        // Any network-error view a list has put up is taken off, so that it does not cover the
        // rows in the picture.
        for (const auto& list : page->listViewControllers()) {
            if (list->networkBadView()) list->networkBadView()->removeFromSuperview();
        }
        // The reply is handed straight to the first list, so the picture depends on no server.
        page->listViewControllers()[0]->handleUpdateList(holdings);
        expectGolden("addrate_holdings_class" + std::to_string(sizeClass));

        // Set before the detail page is made, so that its own loading cannot bring in other data;
        // the fixed reply is handed over afterwards.
        platform::HttpClient::setOffline(true);
        auto page2 = push(ViewController::make<QVAddRateDetailViewController>());
        clearOfflineTraces();
        page2->handleUpdateList(detail);
        expectGolden("addrate_detail_class" + std::to_string(sizeClass));
    }
}

}  // namespace
