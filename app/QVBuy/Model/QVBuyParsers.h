#pragma once
// Readers of the purchase replies. Each is the one reused instance of its class
// (jsonParserWithSelfClass); every parse starts from new, empty records, so nothing of an
// earlier reply survives into a later one, and a part missing from a reply reads as
// empty (the safe getters' defaults). A "data" value that is not an object gives empty
// records. A reader takes the records of its own reply right after the parse.
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "QVBaseLib/QVNetWork/QVBaseParser.h"
#include "QVBaseLib/QVNetWork/QVPayCheckInfo.h"
#include "QVBuy/Model/QVBuyRecords.h"
#include "QVBuy/Model/QVBuyTipViewItem.h"

using QVAddRateHandleResultList = QVAddRateHandleResultItemList;

// The success part shared by the purchase replies.
struct QVBuyResultBlock {
    QVAddRateHandleResultList handleResultItemList;
    std::shared_ptr<QVBuySubmitBuyResultShareInfo> buySubmitBuyResultShareInfo;
    std::shared_ptr<QVBuySubmitBuyResultItem> resultItem;
    std::shared_ptr<QVBuyActivityItem> activityItem;
    std::shared_ptr<QVSevenDayBtnInfo> sevenDayBtnInfo;  // none unless the reply brings one
};

// Payment information ("v2/recharge/payment/info").
class QVLoadBuyParser : public QVBaseParser {
  public:
    static std::shared_ptr<QVLoadBuyParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVLoadBuyParser>();
    }
    void parseData(const std::optional<nlohmann::json>& data) override;

    std::uint64_t paymentPasswordStatus() const { return paymentPasswordStatus_; }
    std::shared_ptr<QVBuyTextInputItem> textInputItem() const { return textInputItem_; }
    std::shared_ptr<QVBuyNewsUserTipsItem> userTipsItem() const { return userTipsItem_; }
    std::shared_ptr<QVBuyOperationRewardItem> operationRewardItem() const {
        return operationRewardItem_;
    }
    std::shared_ptr<QVBuyActionItem> actionItem() const { return actionItem_; }
    const std::vector<std::shared_ptr<QVBuyPayProtocolItem>>& buyProtocolItemlist() const {
        return buyProtocolItemlist_;
    }
    std::shared_ptr<QVBuyTipsItem> tipsItem() const { return tipsItem_; }
    std::shared_ptr<QVBankMaintenanceInfoItem> maintenanceInfoItem() const {
        return maintenanceInfoItem_;
    }
    std::shared_ptr<QVBuyPaymentItem> buyPaymentItem() const { return buyPaymentItem_; }
    // None when the reply has no "authInfo" (read as every switch off).
    std::shared_ptr<QVAuthorizeInfoItem> authorizeInfoItem() const { return authorizeInfoItem_; }
    std::shared_ptr<QVComplianceLayerItem> complianceLayerItem() const {
        return complianceLayerItem_;
    }

  private:
    void reset();

    std::uint64_t paymentPasswordStatus_ = 0;
    std::shared_ptr<QVBuyTextInputItem> textInputItem_;
    std::shared_ptr<QVBuyNewsUserTipsItem> userTipsItem_;
    std::shared_ptr<QVBuyOperationRewardItem> operationRewardItem_;
    std::shared_ptr<QVBuyActionItem> actionItem_;
    std::vector<std::shared_ptr<QVBuyPayProtocolItem>> buyProtocolItemlist_;
    std::shared_ptr<QVBuyTipsItem> tipsItem_;
    std::shared_ptr<QVBankMaintenanceInfoItem> maintenanceInfoItem_;
    std::shared_ptr<QVBuyPaymentItem> buyPaymentItem_;
    std::shared_ptr<QVAuthorizeInfoItem> authorizeInfoItem_;
    std::shared_ptr<QVComplianceLayerItem> complianceLayerItem_;
};

// Routing check ("v2/recharge/routing/status").
class QVCheckRoutingStatusParser : public QVBaseParser {
  public:
    static std::shared_ptr<QVCheckRoutingStatusParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVCheckRoutingStatusParser>();
    }
    void parseData(const std::optional<nlohmann::json>& data) override;

    std::uint64_t bankCardStatus() const { return bankCardStatus_; }  // "verifyStatus"
    std::int64_t bankStatus() const { return bankStatus_; }
    const std::string& bankMessage() const { return bankMessage_; }
    std::int64_t bindCardStatus() const { return bindCardStatus_; }  // "isBindCard"
    std::uint64_t paymentPasswordStatus() const { return paymentPasswordStatus_; }
    std::int64_t demandStatus() const { return demandStatus_; }
    std::shared_ptr<QVPayCheckInfo> payCheckInfo() const { return payCheckInfo_; }
    std::shared_ptr<QVBuyTipViewItem> buyTipViewItem() const { return buyTipViewItem_; }

  private:
    void reset();

    std::uint64_t bankCardStatus_ = 0;
    std::int64_t bankStatus_ = 0;
    std::string bankMessage_;
    std::int64_t bindCardStatus_ = 0;
    std::uint64_t paymentPasswordStatus_ = 0;
    std::int64_t demandStatus_ = 0;
    std::shared_ptr<QVPayCheckInfo> payCheckInfo_;
    std::shared_ptr<QVBuyTipViewItem> buyTipViewItem_;
};

// Purchase submit ("v2/recharge/agent/submit", and the first-purchase submit the buy page
// passes on).
class QVBuyRechargeParser : public QVBaseParser {
  public:
    static std::shared_ptr<QVBuyRechargeParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVBuyRechargeParser>();
    }
    void parseData(const std::optional<nlohmann::json>& data) override;
    void clearData() { result_.handleResultItemList.clear(); }

    std::uint64_t tradeStatus() const { return tradeStatus_; }  // 1 bought, 2 SMS offer, 4 failed
    std::shared_ptr<QVPayCheckInfo> payCheckInfo() const { return payCheckInfo_; }
    std::shared_ptr<QVBuyFailedInfo> failedInfo() const { return failedInfo_; }
    std::shared_ptr<QVBuyActivityItem> activityItem() const { return result_.activityItem; }
    std::shared_ptr<QVBuySubmitBuyResultItem> resultItem() const { return result_.resultItem; }
    std::shared_ptr<QVBuySubmitBuyResultShareInfo> buySubmitBuyResultShareInfo() const {
        return result_.buySubmitBuyResultShareInfo;
    }
    const QVAddRateHandleResultList& handleResultItemList() const {
        return result_.handleResultItemList;
    }
    std::shared_ptr<QVSevenDayBtnInfo> sevenDayBtnInfo() const { return result_.sevenDayBtnInfo; }

  private:
    std::uint64_t tradeStatus_ = 0;
    std::shared_ptr<QVPayCheckInfo> payCheckInfo_;
    std::shared_ptr<QVBuyFailedInfo> failedInfo_;
    QVBuyResultBlock result_;
};
