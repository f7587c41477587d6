#include <nlohmann/json.hpp>

#include "server/routes/ProductRoutes.h"
#include "tests/server/ServerTestFixture.h"

using namespace qvserver;
using namespace qvserver::fixture;

namespace {

constexpr const char* kProject = "0123456789ABCDEF0123456789ABCDEF";

class ProductRoutesTest : public ServerTest {
  protected:
    void TearDown() override {
        setProductSaleStartMs(0);
        ServerTest::TearDown();
    }
    long demandStatus() {
        return signedOldCall("project/v5/loadDemandDetail", {})["data"].value("demandStatus", 0L);
    }
    nlohmann::json get(const std::string& path, const nlohmann::json& params) {
        return envelopeOf(send(newRequest(HttpMethod::Get, path, params)))["data"];
    }
};

}  // namespace

TEST_F(ProductRoutesTest, SaleOpensOnTheServerClockAndAReservationShows) {
    EXPECT_EQ(demandStatus(), 1);
    setProductSaleStartMs(kNow + 60000);
    EXPECT_EQ(demandStatus(), 2);
    auto reserved = envelopeOf(
        send(newRequest(HttpMethod::Post, "v1/project/reserve", {{"projectId", kProject}})));
    ASSERT_EQ(reserved["control"].value("error", 1L), 0);
    EXPECT_FALSE(reserved["data"].value("appointmentTips", "").empty());
    EXPECT_EQ(demandStatus(), 3);
    core_->clock().setFixedMs(kNow + 60000);
    EXPECT_EQ(demandStatus(), 1);
    auto late = envelopeOf(
        send(newRequest(HttpMethod::Post, "v1/project/reserve", {{"projectId", kProject}})));
    EXPECT_NE(late["control"].value("error", 0L), 0);
}

TEST_F(ProductRoutesTest, ListsPageFromTheirCursorsAndMaskPhones) {
    struct Case {
        const char* path;
        nlohmann::json firstParams;
        const char* cursorKey;
        std::size_t firstSize;
    } cases[] = {
        {"v1/project/leaderboard",
         {{"startIndex", "-1"}, {"count", 20}, {"dataType", 1}},
         "leaderboardId",
         20},
        {"v1/project/investmentList", {{"startIndex", ""}, {"count", 20}}, "id", 20},
        {"v1/project/turnover", {{"startIndex", -1}, {"count", 30}}, "id", 30},
    };
    for (const auto& c : cases) {
        auto first = get(c.path, c.firstParams);
        ASSERT_EQ(first["listData"].size(), c.firstSize) << c.path;
        const auto& last = first["listData"].back()[c.cursorKey];
        nlohmann::json next = c.firstParams;
        next["startIndex"] = last.is_string() ? last.get<std::string>() : last.dump();
        auto second = get(c.path, next);
        ASSERT_FALSE(second["listData"].empty()) << c.path;
        EXPECT_NE(second["listData"][0][c.cursorKey], last) << c.path;  // no row twice
        for (const auto& row : first["listData"]) {
            if (row.contains("userMobile")) {
                EXPECT_NE(row["userMobile"].get<std::string>().find("****"), std::string::npos);
            }
        }
    }
    auto rates = get("v1/project/returnRates", {{"upgradeVersion", 1}});
    EXPECT_EQ(rates["listData"].size(), 30u);
    auto incomes = get("v1/project/extremeIncomes", nullptr);
    EXPECT_GE(incomes["maxExtremeIncomeRate"].get<std::string>(),
              incomes["minExtremeIncomeRate"].get<std::string>());
}
