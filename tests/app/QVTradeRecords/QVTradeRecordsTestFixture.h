#pragma once
// The asset pages' launched phone (main frame, routes, optional qv-server with a user)
// with the trade records' helpers: trades in the ledger, the page requests the server saw,
// and a reply envelope around a data dictionary.

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "QVBaseUI/QVTableViewController.h"
#include "platform/ui/Refresh.h"
#include "tests/app/QVHome/QVHomeAssetsTestFixture.h"

class QVTradeRecordsTest : public QVHomeAssetsTest {
  protected:
    // A trade of the user in the ledger; returns its order number.
    std::string postTrade(const char* kind, std::int64_t fen,
                          qvserver::TradeStatus status = qvserver::TradeStatus::Succeeded) {
        qvserver::TradeRecord trade;
        trade.userId = userId_;
        trade.kind = kind;
        trade.product = "demand";
        trade.amountFen = fen;
        trade.holdingDeltaFen = std::string(kind) == "withdraw" ? 0 : fen;
        trade.status = status;
        EXPECT_EQ(server_->ledger().post(trade), qvserver::Ledger::PostResult::Posted);
        return trade.orderNo;
    }
    // The queries of the requests to a path, in order.
    std::vector<std::string> queriesTo(const std::string& path) const {
        std::vector<std::string> queries;
        for (const auto& r : server_->core().requests())
            if (r.path == "/app/" + path) queries.push_back(r.query);
        return queries;
    }
    static std::shared_ptr<platform::ui::RefreshAutoStateFooter> footerOf(
        QVTableViewController& page) {
        return page.refreshFooter();
    }
};
