#pragma once
// Readers of the seven-days join replies. Each is the one reused instance of its class
// (jsonParserWithSelfClass, kept in the parser cache, which calls clearData each time it
// hands an instance out again). A "data" value that is not an object changes nothing.
//
//  - QVPurchaseInfoParser: the purchase information. Every parse replaces the records but
//    the compliance overlay's, which is one record updated only by a reply that carries a
//    "complianceLayer" object; the coupon list is emptied when the parser is handed out and
//    refilled by a reply with an "experienceGoldList" array.
//  - QVSevenDayPaymentParser: the pay ways, rows of the add-rate pay-way sheet (fromeStyle 2).
//  - QVPurchaseSubmitParser / QVTradeSubmitParser: "businessId" of the balance join and of the
//    exit.
//  - QVSevenDayBankCardQuickSmsValidParser: the bank-card submit's outcome (also the SMS
//    submits' replies).
//
// Main thread only.

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "QVAddRate/Model/QVAddRateExperienceGoldListItem.h"
#include "QVBaseLib/QVNetWork/QVBaseParser.h"
#include "QVBuy/Model/QVBuyRecords.h"
#include "QVSevenDaysPlan/Model/ItemModel/PurchaseInfo/QVPurchaseInfoItems.h"
#include "QVSevenDaysPlan/Model/ItemModel/PurchaseSubmit/QVPurchaseSubmitItems.h"

struct QVAddRateTurnInWayItem;

using QVExperienceGoldList = std::vector<std::shared_ptr<QVAddRateExperienceGoldListItem>>;

class QVPurchaseInfoParser : public QVBaseParser {
  public:
    QVPurchaseInfoParser();
    static std::shared_ptr<QVPurchaseInfoParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVPurchaseInfoParser>();
    }
    void parseData(const std::optional<nlohmann::json>& data) override;
    // Empties the coupon list; nothing else.
    void clearData() { experienceGoldList_.clear(); }

    // None when the reply had no "productSaleInfo" object.
    std::shared_ptr<QVProductSaleInfoItem> productSaleInfoItem() const {
        return productSaleInfoItem_;
    }
    std::shared_ptr<QVMinInvestAmountItem> minInvestAmountItem() const {
        return minInvestAmountItem_;
    }
    // None when the reply had no "protocolInfo" object.
    std::shared_ptr<QVProtocolInfoItem> protocolInfoItem() const { return protocolInfoItem_; }
    std::shared_ptr<QVBottomTipsItem> bottomTipsItem() const { return bottomTipsItem_; }
    std::shared_ptr<QVExperienceOperationItem> experienceOperationItem() const {
        return experienceOperationItem_;
    }
    std::shared_ptr<QVComplianceLayerItem> complianceLayerItem() const {
        return complianceLayerItem_;
    }
    const QVExperienceGoldList& experienceGoldList() const { return experienceGoldList_; }
    std::shared_ptr<QVArticleGreyItem> articleGreyItem() const { return articleGreyItem_; }

  private:
    std::shared_ptr<QVProductSaleInfoItem> productSaleInfoItem_;
    std::shared_ptr<QVMinInvestAmountItem> minInvestAmountItem_;
    std::shared_ptr<QVProtocolInfoItem> protocolInfoItem_;
    std::shared_ptr<QVBottomTipsItem> bottomTipsItem_;
    std::shared_ptr<QVExperienceOperationItem> experienceOperationItem_;
    std::shared_ptr<QVComplianceLayerItem> complianceLayerItem_;
    QVExperienceGoldList experienceGoldList_;
    std::shared_ptr<QVArticleGreyItem> articleGreyItem_;
};

class QVSevenDayPaymentParser : public QVBaseParser {
  public:
    static std::shared_ptr<QVSevenDayPaymentParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVSevenDayPaymentParser>();
    }
    void parseData(const std::optional<nlohmann::json>& data) override;
    void clearData() { sevenDayPaymentList_.clear(); }
    const std::vector<std::shared_ptr<QVAddRateTurnInWayItem>>& sevenDayPaymentList() const {
        return sevenDayPaymentList_;
    }

  private:
    std::vector<std::shared_ptr<QVAddRateTurnInWayItem>> sevenDayPaymentList_;
};

class QVPurchaseSubmitParser : public QVBaseParser {
  public:
    QVPurchaseSubmitParser() : purchaseSumitItem_(std::make_shared<QVPurchaseSubmitItem>()) {}
    static std::shared_ptr<QVPurchaseSubmitParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVPurchaseSubmitParser>();
    }
    void parseData(const std::optional<nlohmann::json>& data) override;
    std::shared_ptr<QVPurchaseSubmitItem> purchaseSumitItem() const { return purchaseSumitItem_; }

  private:
    std::shared_ptr<QVPurchaseSubmitItem> purchaseSumitItem_;
};

class QVTradeSubmitParser : public QVBaseParser {
  public:
    static std::shared_ptr<QVTradeSubmitParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVTradeSubmitParser>();
    }
    void parseData(const std::optional<nlohmann::json>& data) override;
    const std::string& businessId() const { return businessId_; }

  private:
    std::string businessId_;
};

class QVSevenDayBankCardQuickSmsValidParser : public QVBaseParser {
  public:
    QVSevenDayBankCardQuickSmsValidParser();
    static std::shared_ptr<QVSevenDayBankCardQuickSmsValidParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVSevenDayBankCardQuickSmsValidParser>();
    }
    void parseData(const std::optional<nlohmann::json>& data) override;
    std::shared_ptr<QVSevenDayQuickValidFailedInfoItem> failedInfoItem() const {
        return failedInfoItem_;
    }
    std::shared_ptr<QVSevenDayQuickValidPayCheckItem> chekItem() const { return chekItem_; }

  private:
    std::shared_ptr<QVSevenDayQuickValidFailedInfoItem> failedInfoItem_;
    std::shared_ptr<QVSevenDayQuickValidPayCheckItem> chekItem_;
};
