#pragma once
// What the replacement entry and the asset details read from the server:
//  - GET "v1/bankCard/change/account/balance": does the account hold assets, can they all be
//    transferred out, the security level, and the reason a direct replacement is refused;
//  - GET "v1/account/assetsDetail": the amounts still on the account and what the user must
//    do next.
// Both parsers are reused per class (QVCacheMgr). The balance parser starts each parse from an
// empty record, so a "data" that is no object reads as an account without assets instead of
// repeating the previous account's state. The details parser likewise starts from empty
// fields. Amounts stay the texts the server sent. Main thread only.

#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

#include "QVBaseLib/QVNetWork/QVBaseParser.h"
#include "QVBaseLib/QVNetWork/QVBaseRequest.h"

// ---- Entry

struct QVChangeCardAccountModel {
    std::uint64_t assetsStatus = 0;          // 1: the account holds assets
    std::uint64_t assetsWithdrawStatus = 0;  // 1: all of them can be transferred out
    std::uint64_t securityLevel = 0;         // 1: high
    std::string notChangeCardTips;           // non-empty: a direct replacement is refused

    // A key that is missing or unusable keeps its zero (or empty) value.
    static std::shared_ptr<QVChangeCardAccountModel> modelWithDictionary(
        const nlohmann::json& object);
};

// The bound card as the entry's first row shows it.
struct QVChangeCardTopItem {
    std::string bankcardName;
    std::optional<std::string> bankcardTailNum;  // the last four characters, when longer
    std::string bankcardIconUrl;
};

class QVLoadChangeCardAccountRequest : public QVBaseRequest {
  public:
    std::string requestUrl() const override { return "v1/bankCard/change/account/balance"; }
};

class QVLoadChangeCardAccountParser : public QVBaseParser {
  public:
    static std::shared_ptr<QVLoadChangeCardAccountParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVLoadChangeCardAccountParser>();
    }
    void parseData(const std::optional<nlohmann::json>& data) override;
    void clearData() { changeCardAccountModel_ = std::make_shared<QVChangeCardAccountModel>(); }

    std::shared_ptr<QVChangeCardAccountModel> changeCardAccountModel() const {
        return changeCardAccountModel_;
    }

  private:
    std::shared_ptr<QVChangeCardAccountModel> changeCardAccountModel_ =
        std::make_shared<QVChangeCardAccountModel>();
};

// ---- Asset details

struct QVChangeCardDetailsTopItem {};
struct QVChangeCardDetailsPassItem {};
struct QVChangeCardDetailsBindNewCardItem {
    bool canBindNewCard = false;
};

// What QVChangeCardDetailsPropertyItem::operation asks of the user.
enum QVChangeCardOperation : std::int64_t {
    QVChangeCardOperationChangeCard = 1,  // replace (or first leave the add-rate plan)
    QVChangeCardOperationTransferOut = 2,
    QVChangeCardOperationDealing = 3,  // a transfer is being processed
};
inline constexpr std::int64_t KQVChangeCardAddRateSwitchQuit = 2;

struct QVChangeCardDetailsPropertyItem {
    // From the bound card.
    std::string bankIconImageUrl;
    std::string bankName;
    std::string cardNumber;
    // From the reply.
    std::string fixedAsset;
    std::string currentAsset;
    std::string withDrawDealing;
    std::string fixedRollOutDealing;
    std::int64_t operation = 0;
    std::string operationDesc;
    std::int64_t addRateSwitch = 0;
};

class QVLoadAccountAssetInfoRequest : public QVBaseRequest {
  public:
    std::string requestUrl() const override { return "v1/account/assetsDetail"; }
};

class QVLoadAccountAssetInfoParser : public QVBaseParser {
  public:
    static std::shared_ptr<QVLoadAccountAssetInfoParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVLoadAccountAssetInfoParser>();
    }
    void parseData(const std::optional<nlohmann::json>& data) override;
    void clearData();

    std::string fixedAsset;
    std::string currentAsset;
    std::string withDrawDealing;
    std::string fixedRollOutDealing;
    std::int64_t operation = 0;
    std::string operationDesc;
    std::int64_t addRateSwitch = 0;
};

// ---- Shared rules

// Whether an amount text is above zero: its leading decimal number (optional sign, digits,
// optional decimals) is compared exactly; no number reads as zero.
bool QVChangeCardAmountIsAboveZero(const std::string& amount);
