#pragma once
// The seven-days pages on a launched phone: qv-server in this process (its clock follows
// the app's manual clock: 2026-01-01 08:00 China time at the start, two hours before the
// day's sale), a user with a seven-days holding, and helpers that make detail replies.

#include <nlohmann/json.hpp>
#include <string>

#include "QVBaseLib/QVNetWork/QVBaseResponse.h"
#include "QVSevenDaysPlan/Controller/QVSevenDaysPlanDetailViewController.h"
#include "server/ServerCore.h"
#include "server/routes/SevenDaysRoutes.h"
#include "tests/app/QVHome/QVHomeAssetsTestFixture.h"

class QVSevenDaysPageTest : public QVHomeAssetsTest {
  protected:
    // The MD5 of "123456", as the pop-up hands it over.
    static constexpr const char* kPasswordMd5 = "E10ADC3949BA59ABBE56E057F20F883E";

    void startSevenDaysServer(std::int64_t sevenDaysFen, nlohmann::json state = {}) {
        startServerWithUser();
        state["paymentPasswordStatus"] = 1;
        state["paymentPasswordMd5"] = kPasswordMd5;
        state["sevenDaysFen"] = sevenDaysFen;
        ASSERT_TRUE(server_->store().updateUserState(userId_, state));
        std::string error;
        ASSERT_TRUE(server_->core().seedAccount(userId_, state, &error)) << error;
    }
    std::int64_t holdingFen(const char* product) {
        return server_->ledger().holdingFen(userId_, product);
    }
    // A detail reply as the page receives it.
    static std::shared_ptr<QVBaseResponse> detailResponse(nlohmann::json data,
                                                          double serverTimeMs) {
        auto response = std::make_shared<QVBaseResponse>();
        response->setData(std::move(data));
        response->setHostServerTime(serverTimeMs);
        return response;
    }
    static nlohmann::json detailData(int saleStatus, int buyStatus, int planStatus,
                                     std::int64_t rate, double nextSaleMs) {
        return {{"buyButtonStatus", buyStatus},
                {"productSaleStatus", saleStatus},
                {"sevenDayPlanStatus", planStatus},
                {"todayHaveSoldAmount", "350,000.00元"},
                {"todaySurplusAmount", "650,000.00元"},
                {"todayHaveSoldRate", rate},
                {"nextSaleTime", nextSaleMs},
                {"nextSaleAmount", "1,000,000.00元"},
                {"lockInfo",
                 {{"lockDesc", "锁定期7天"},
                  {"startDateDesc", "01/01##今日加入"},
                  {"endDateDesc", "01/08##锁定期结束"},
                  {"unlockDesc", "01/09##转入活期宝"}}},
                {"productIntroduceList",
                 {{{"introduceTitle", "什么是七天计划"}, {"introduceContent", "每日限量发售。"}}}}};
    }
    // The app's clock now, in milliseconds.
    static double nowMs() { return platform::RunLoop::main().now() * 1000; }
    // A detail page pushed with the network off, so only the replies a test hands it count.
    std::shared_ptr<QVSevenDaysPlanDetailViewController> offlineDetailPage() {
        platform::HttpClient::setOffline(true);
        auto page = push(platform::ui::ViewController::make<QVSevenDaysPlanDetailViewController>());
        settle();
        QVNetWorkBadView::sharedNetWorkBadView()->removeFromSuperview();
        QVToastView::sharedToastView()->hide();
        platform::HttpClient::setOffline(false);
        return page;
    }
    std::shared_ptr<qvserver::SevenDaysSaleBook> saleBook() {
        return qvserver::sevenDaysSaleBook(server_->core().router());
    }
};
