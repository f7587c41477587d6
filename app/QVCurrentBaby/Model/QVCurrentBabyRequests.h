#pragma once
// The current product's requests and replies:
//  - the detail, older protocol, connection type 101: QVCurrentBabyBuilder forms the body,
//    QVCurrentBabyParser reads the reply into its records;
//  - the reservation, new protocol "v1/project/reserve": QVReserveInvestmentRequest and
//    QVReserveInvestmentParser.
//
// Builder and parsers are the reused instances of their classes (jsonBuilderWithSelfClass,
// jsonParserWithSelfClass): a parse refills the same record objects, and a reply that does
// not reach its "data" object leaves them as the previous parse left them. Main thread only.

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "QVBaseLib/QVJsonProtocol/QVJsonBuilder.h"
#include "QVBaseLib/QVJsonProtocol/QVJsonParser.h"
#include "QVBaseLib/QVNetWork/QVBaseParser.h"
#include "QVBaseLib/QVNetWork/QVBaseRequest.h"
#include "QVBaseLib/QVNetworkLib/QVNetworkDefines.h"
#include "QVCurrentBaby/Model/QVCurrentBabyItems.h"

inline constexpr QVConnectionType KQVCurrentBabyDetailConnectionType = 101;
inline constexpr const char KQVCurrentBabyDetailPath[] = "project/v5/loadDemandDetail";
inline constexpr const char KQVReserveInvestmentPath[] = "v1/project/reserve";

class QVCurrentBabyBuilder : public QVJsonBuilder {
  public:
    QVCurrentBabyBuilder();
    static std::shared_ptr<QVCurrentBabyBuilder> jsonBuilderWithSelfClass();
    // "<user fragment>&imageType=<scale+1>&<statistics>&packageName=..&registrationID=..
    // &upgradeVersion=1".
    void buildPostData() override;
};

class QVCurrentBabyParser : public QVJsonParser {
  public:
    QVCurrentBabyParser();
    static std::shared_ptr<QVCurrentBabyParser> jsonParserWithSelfClass();

    // Fills every record from the "data" object; a key that is missing resets its field.
    void parseData(const nlohmann::json& data) override;

    const std::shared_ptr<QVCurrentBabyTopItem>& currenBabyTopItem() const { return topItem_; }
    const std::shared_ptr<QVCurrentBabyInfoItem>& currenBabyInfoItem() const { return infoItem_; }
    const std::shared_ptr<QVCurrentBabyRatesItem>& currenBabyRatesItem() const {
        return ratesItem_;
    }
    const std::shared_ptr<QVCurrentBabyBottomItem>& currenBabyBottomItem() const {
        return bottomItem_;
    }
    const std::shared_ptr<QVCurrentBabyCompareItem>& currenBabyCompareItem() const {
        return compareItem_;
    }
    const std::shared_ptr<QVCurrentBabyAccumulateItem>& currenBabyAccumulateItem() const {
        return accumulateItem_;
    }
    const std::shared_ptr<QVCurrentBabyUnloginTopItem>& currentBabyUnloginTopItem() const {
        return unloginTopItem_;
    }
    const std::shared_ptr<QVCurrentBabyUnloginEarningRateItem>& currentBabyUnloginEarningRateItem()
        const {
        return earningRateItem_;
    }
    // A new record by every parse; null before the first and when the reply has none.
    const std::shared_ptr<QVCurrentBabyOperationsItem>& currentBabyOperationsItem() const {
        return operationsItem_;
    }

  private:
    std::shared_ptr<QVCurrentBabyTopItem> topItem_;
    std::shared_ptr<QVCurrentBabyInfoItem> infoItem_;
    std::shared_ptr<QVCurrentBabyRatesItem> ratesItem_;
    std::shared_ptr<QVCurrentBabyBottomItem> bottomItem_;
    std::shared_ptr<QVCurrentBabyCompareItem> compareItem_;
    std::shared_ptr<QVCurrentBabyAccumulateItem> accumulateItem_;
    std::shared_ptr<QVCurrentBabyUnloginTopItem> unloginTopItem_;
    std::shared_ptr<QVCurrentBabyUnloginEarningRateItem> earningRateItem_;
    std::shared_ptr<QVCurrentBabyOperationsItem> operationsItem_;
};

// POST "v1/project/reserve" with the current product's project id.
class QVReserveInvestmentRequest : public QVBaseRequest {
  public:
    std::string requestUrl() const override;
    std::optional<nlohmann::json> requestParameters() const override;
    QVRequestMethod requestMethod() const override;
};

class QVReserveInvestmentParser : public QVBaseParser {
  public:
    QVReserveInvestmentParser();
    static std::shared_ptr<QVReserveInvestmentParser> jsonParserWithSelfClass();
    // Sets appointmentTips from an object; anything else changes nothing.
    void parseData(const std::optional<nlohmann::json>& data) override;
    const std::shared_ptr<QVReserveInvestmentItem>& reserveInvestmentItem() const {
        return reserveInvestmentItem_;
    }

  private:
    std::shared_ptr<QVReserveInvestmentItem> reserveInvestmentItem_;
};
