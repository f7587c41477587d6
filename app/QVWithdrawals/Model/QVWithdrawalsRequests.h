#pragma once
// The four requests of a withdrawal and the records their replies are read into:
//  - QVLoadWithdrawalsRequest   GET  "v1/cash/withdrawals"  limits, balance, bound card
//  - QVCashSubmitRequest        POST "v1/cash/verify"       {"cashAmount"}
//  - QVPayActionRequest         POST "v1/cash/apply"        {"cashAmount", "payToken",
//                                                             "passwordType"}
//  - QVUserQuestionnaireSubmitRequest POST "v1/user/questionnaire/answer" {"answerIds"}
// An absent string argument is sent as "". Amounts stay the texts the user typed and the
// server sent (a typed text not in the server's form goes as the amount the rules read);
// the rules compare them as QVMoney (QVWithdrawalAmountRules.h).
//
// Each parser is the shared instance of its class (jsonParserWithSelfClass). A parse starts
// from new, empty records, so records already handed to a page never change and nothing of
// an earlier reply carries into a later one; a "data" that is not an object leaves the
// records of the last parse as they were. Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "QVBaseLib/QVNetWork/QVBaseParser.h"
#include "QVBaseLib/QVNetWork/QVBaseRequest.h"

// The trade result's records (QVTradeResult/Model/QVTradeResultRecords.h): the success
// page reads them, and the withdrawal fills them.
struct QVAddRateHandleResultItem;
struct QVWithdrawalResultItem;
struct QVWithdrawalRemarkItem;

// ---- Records of the load reply

struct QVWithdrawalInfoItem {
    std::string minWithdrawAmount;
    std::string currentAssets;
    std::string singleDayWithdrawAmount;      // today's limit
    std::string singleDaySurplusAmount;       // what may still be withdrawn today
    std::string maxWithdrawAmount;            // largest single withdrawal
    std::string encodeName;                   // the user's masked name
    std::int64_t isBindCard = 0;              // not 0: a debit card is bound
    std::uint64_t approvalStatus = 0;         // review state of the card binding, 0 to 4
    std::uint64_t paymentPasswordStatus = 0;  // 1: a payment password is set
    std::int64_t availableWithDrawCount = 0;
    std::string secondInvestmentTip;
    std::int64_t fastWithdrawalCount = 0;
    std::string fastWithdrawalTip;
    std::string feeDescription;  // shown in the password pop-up
    double historicalPaymentRate = 0.0;
    std::int64_t jumpType = 0;  // credit-card link: 1 web page, 2 credit-card list
    std::optional<std::string> linkUrl;

    // Fills the record from a reply object; none leaves it as it is.
    void setJsonData(const std::optional<nlohmann::json>& data);
};

struct QVWithdrawalNormalHeadItem {
    std::optional<std::string> singleDaySurplusAmount;
    std::optional<std::string> currentAssets;
    std::optional<std::string> bankIconImageUrl;
    std::optional<std::string> bankName;
    std::optional<std::string> cardNumber;
    std::optional<std::string> secondInvestmentTip;
};

struct QVWithdrawalOperationItem {
    std::int64_t operationShowType = 0;  // 1 shows the banner
    std::string operationDes;
    std::string operationLinkUrl;
    std::string operationImageUrl;

    void setJsonData(const std::optional<nlohmann::json>& data);
};

struct QVWithdrawalRuleItem {
    std::string tips;  // each rule followed by two line breaks
};

struct QVWithdrawalTurnOutTipsItem {
    std::string turnOutTipsTitle;
    std::string turnOutTipsDescription;
    std::int64_t turnOutTipsShowType = 0;  // 1: the tips dialog before the confirmation
};

// ---- Requests

class QVLoadWithdrawalsRequest : public QVBaseRequest {
  public:
    std::string requestUrl() const override;
};

class QVCashSubmitRequest : public QVBaseRequest {
  public:
    static std::shared_ptr<QVCashSubmitRequest> initWithCashAmount(
        const std::optional<std::string>& cashAmount);

    std::string requestUrl() const override;
    QVRequestMethod requestMethod() const override { return QVRequestMethodPost; }
    std::optional<nlohmann::json> requestParameters() const override;

    const std::string& cashAmount() const { return cashAmount_; }

  private:
    std::string cashAmount_;
};

// passwordType: 0 the pay token comes from the payment password, 1 from biometrics.
class QVPayActionRequest : public QVBaseRequest {
  public:
    static std::shared_ptr<QVPayActionRequest> initWithPayToken(
        const std::optional<std::string>& payToken, const std::optional<std::string>& cashAmount,
        std::int64_t passwordType);

    std::string requestUrl() const override;
    QVRequestMethod requestMethod() const override { return QVRequestMethodPost; }
    std::optional<nlohmann::json> requestParameters() const override;

    const std::string& payToken() const { return payToken_; }
    const std::string& cashAmount() const { return cashAmount_; }
    std::int64_t passwordType() const { return passwordType_; }

  private:
    std::string payToken_;
    std::string cashAmount_;
    std::int64_t passwordType_ = 0;
};

// answerIds: the chosen option ids joined by "|".
class QVUserQuestionnaireSubmitRequest : public QVBaseRequest {
  public:
    static std::shared_ptr<QVUserQuestionnaireSubmitRequest> initWithAnswerIds(
        const std::optional<std::string>& answerIds);

    std::string requestUrl() const override;
    QVRequestMethod requestMethod() const override { return QVRequestMethodPost; }
    std::optional<nlohmann::json> requestParameters() const override;

    const std::string& answerIds() const { return answerIds_; }

  private:
    std::string answerIds_;
};

// ---- Parsers

class QVWithdrawalsParser : public QVBaseParser {
  public:
    QVWithdrawalsParser();

    static std::shared_ptr<QVWithdrawalsParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVWithdrawalsParser>();
    }

    void parseData(const std::optional<nlohmann::json>& data) override;

    std::shared_ptr<QVWithdrawalNormalHeadItem> withdrawalNormalHeadItem() const {
        return withdrawalNormalHeadItem_;
    }
    std::shared_ptr<QVWithdrawalOperationItem> withdrawalOperationItem() const {
        return withdrawalOperationItem_;
    }
    std::shared_ptr<QVWithdrawalRuleItem> withdrawalRuleItem() const { return withdrawalRuleItem_; }
    std::shared_ptr<QVWithdrawalInfoItem> withdrawalInfoItem() const { return withdrawalInfoItem_; }

  private:
    std::shared_ptr<QVWithdrawalNormalHeadItem> withdrawalNormalHeadItem_;
    std::shared_ptr<QVWithdrawalOperationItem> withdrawalOperationItem_;
    std::shared_ptr<QVWithdrawalRuleItem> withdrawalRuleItem_;
    std::shared_ptr<QVWithdrawalInfoItem> withdrawalInfoItem_;
};

class QVCashSubmitParser : public QVBaseParser {
  public:
    QVCashSubmitParser();

    static std::shared_ptr<QVCashSubmitParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVCashSubmitParser>();
    }

    void parseData(const std::optional<nlohmann::json>& data) override;

    std::shared_ptr<QVWithdrawalTurnOutTipsItem> turnOutTipsItem() const {
        return turnOutTipsItem_;
    }

  private:
    std::shared_ptr<QVWithdrawalTurnOutTipsItem> turnOutTipsItem_;
};

// The apply reply, read for success and failure alike.
class QVPayActionParser : public QVBaseParser {
  public:
    using ResultItemList = std::vector<std::shared_ptr<QVAddRateHandleResultItem>>;

    QVPayActionParser();

    static std::shared_ptr<QVPayActionParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVPayActionParser>();
    }

    void parseData(const std::optional<nlohmann::json>& data) override;

    const ResultItemList& handleResultItemList() const { return handleResultItemList_; }
    std::shared_ptr<QVWithdrawalResultItem> withdrawalResultItem() const {
        return withdrawalResultItem_;
    }
    std::shared_ptr<QVWithdrawalRemarkItem> withdrawalRemarkItem() const {
        return withdrawalRemarkItem_;
    }

  private:
    ResultItemList handleResultItemList_;
    std::shared_ptr<QVWithdrawalResultItem> withdrawalResultItem_;
    std::shared_ptr<QVWithdrawalRemarkItem> withdrawalRemarkItem_;
};
