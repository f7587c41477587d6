#pragma once
// Readers of the account tab's two replies. Both are the reused instances of the per-class
// parser cache: the cache empties their lists (clearData) each time it hands them out again.
//
// QVUpdateAccountParser reads the signed-in reply's "data" object itself (handed over by the
// tab from the response or from the reply cache), not an envelope: the envelope fields stay
// at their initial values but the server time, which the tab hands over with the data (the
// response's, 0 for the cache) so that the tab's total meets the other pages' by it. Its account
// record is made once and rewritten field by field on every parse, so the tab holding it sees the
// newest reply; a member missing from a later reply clears the earlier value. The VIP record is new
// per parse (none without "vipInfo").
//
// QVUpdateAccountWithOutLoginParser reads the visitor's envelope through the base; its record
// is replaced by each parse whose "data" is an object.
//
// Lists keep only the elements that are objects. Main thread only.

#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "QVAccount/Model/QVAccountRecords.h"
#include "QVBaseLib/QVJsonProtocol/QVJsonParser.h"

using QVAccountOperationList = std::vector<std::shared_ptr<QVAccountOperationItem>>;
// The plans of "planlist", kept as the objects the reply sent.
using QVAccountPlanList = std::vector<nlohmann::json>;

class QVUpdateAccountParser : public QVJsonParser {
  public:
    QVUpdateAccountParser();
    static std::shared_ptr<QVUpdateAccountParser> jsonParserWithSelfClass();

    // Reads the "data" object and keeps the reply's server time; anything but an object
    // changes nothing.
    void setSourceData(const nlohmann::json& data, double serverTime = 0);
    void clearData();

    std::shared_ptr<QVUpdateAccountInfoItem> updateAccountInfoItem() const {
        return updateAccountInfoItem_;
    }
    std::shared_ptr<QVAccountPlanList> planItemList() const { return planItemList_; }
    std::shared_ptr<QVAccountOperationList> operationArray() const { return operationArray_; }
    std::shared_ptr<QVAccountVipUserItem> vipUserItem() const { return vipUserItem_; }

  private:
    std::shared_ptr<QVUpdateAccountInfoItem> updateAccountInfoItem_;
    std::shared_ptr<QVAccountPlanList> planItemList_;
    std::shared_ptr<QVAccountOperationList> operationArray_;
    std::shared_ptr<QVAccountVipUserItem> vipUserItem_;
};

class QVUpdateAccountWithOutLoginParser : public QVJsonParser {
  public:
    QVUpdateAccountWithOutLoginParser();
    static std::shared_ptr<QVUpdateAccountWithOutLoginParser> jsonParserWithSelfClass();

    void parseData(const nlohmann::json& data) override;
    void clearData();

    std::shared_ptr<QVUpdateAccountWithOutLoginInfo> updateAccountWithOutLoginInfo() const {
        return updateAccountWithOutLoginInfo_;
    }
    std::shared_ptr<QVAccountPlanList> planItemList() const { return planItemList_; }
    std::shared_ptr<QVAccountOperationList> operationArray() const { return operationArray_; }

  private:
    std::shared_ptr<QVUpdateAccountWithOutLoginInfo> updateAccountWithOutLoginInfo_;
    std::shared_ptr<QVAccountPlanList> planItemList_;
    std::shared_ptr<QVAccountOperationList> operationArray_;
};
