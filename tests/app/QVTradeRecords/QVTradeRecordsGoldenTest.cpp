// The trade records list as a picture on a narrow and a notched screen: a purchase, a
// withdrawal on its way (gold status) and a failed one, with the end of the list.

#include <gtest/gtest.h>

#include "QVTradeRecords/Controller/QVTradeRecordsViewController.h"
#include "platform/render/Renderer.h"
#include "tests/app/QVTradeRecords/QVTradeRecordsTestFixture.h"
#include "tests/support/GoldenImage.h"

using namespace platform::ui;

namespace {

// Renders one fixed reply as the trade records list at three size classes and compares each
// picture with its stored PNG. The page is opened offline and the reply is handed straight to
// handleUpdateList, so no server data reaches the rows. The window, navigation stack and shared
// overlays outlive a pass, so each pass resets them before drawing.
TEST_F(QVTradeRecordsTest, TradeRecordsListGoldens) {
    const nlohmann::json page = {{"recordList",
                                  {{{"tradeTitle", "提现"},
                                    {"tradeAmount", "-500.00"},
                                    {"tradeDate", "2026-12-17 10:30"},
                                    {"tradeStatus", 3},
                                    {"tradeStatusDescription", "处理中"},
                                    {"startIndex", 3}},
                                   {{"tradeTitle", "买入活期产品"},
                                    {"tradeAmount", "1,000.00元"},
                                    {"tradeDate", "2026-12-16 09:15"},
                                    {"tradeStatus", 1},
                                    {"tradeStatusDescription", "交易成功"},
                                    {"startIndex", 2}},
                                   {{"tradeTitle", "买入活期产品"},
                                    {"tradeAmount", "+0.01"},
                                    {"tradeDate", "2026-12-01 20:00"},
                                    {"tradeStatus", 2},
                                    {"tradeStatusDescription", "交易失败"},
                                    {"startIndex", 1}}}},
                                 {"loadAllDataTip", "没有更多记录了"}};
    // The size class goes first, because the window takes its frame from the screen's bounds and
    // the root view from the window's. The pop then drops the list pushed by the previous pass.
    for (int sizeClass : {1, 2, 5}) {
        SCOPED_TRACE(sizeClass);
        Screen::mainScreen().setSizeClass(sizeClass);
        window_->setFrame(Screen::mainScreen().bounds());
        root_->view()->setFrame(window_->bounds());
        root_->popToRootViewControllerAnimated(false);
        logIn();
        platform::HttpClient::setOffline(true);
        auto list = push(ViewController::make<QVTradeRecordsViewController>());
        settle();
        platform::HttpClient::setOffline(false);
        // Opening offline can leave the shared failure view and toast showing; either would end up
        // in the picture.
        QVNetWorkBadView::sharedNetWorkBadView()->removeFromSuperview();
        QVToastView::sharedToastView()->hide();
        // Three records are fewer than a page of 20, so the footer ends the list with
        // loadAllDataTip.
        list->handleUpdateList(page);
        settle();
        window_->layoutIfNeeded();
        // Size class 5, for example, is compared with trade_records_class5.png.
        const std::string name = "trade_records_class" + std::to_string(sizeClass);
        const std::string path =
            std::string(KQVSourceDir) + "/tests/app/QVTradeRecords/golden/" + name + ".png";
        qvtest::expectMatchesGoldenPNG(platform::render::renderToPNGData(*window_, 2), path, name);
    }
}

}  // namespace
