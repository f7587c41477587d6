#pragma once
// The credit-card list: GET "v1/creditCard/list" (no parameters) and its reader. The reply's
// data holds the user's cards, whether the add and apply rows show, the newest repayment
// coupon's id, whether a debit card is bound (a repayment needs one) and two web pages.
//
// The reader is the reused instance of the per-class cache: a reply whose data is not an
// object leaves its last model in place. The two coupon keys remember the newest coupon id
// the user has seen in the "more" menu and in its coupon entry; logout removes both.
// Main thread only.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "QVBaseLib/QVNetWork/QVBaseParser.h"
#include "QVBaseLib/QVNetWork/QVBaseRequest.h"
#include "QVCreditCardPayment/Model/ItemModel/CreditCardList/QVCreditCardBankInfoItem.h"

inline constexpr const char KQVCreditCardListPath[] = "v1/creditCard/list";
inline constexpr const char KQVCreditCardListRightBadgeKey[] = "KQVCreditCardListRightBadgeKey";
inline constexpr const char KQVCreditCardListCouponKey[] = "KQVCreditCardListCouponKey";

struct QVCreditCardListModel {
    std::string repayRecordLinkUrl;
    std::string repayCouponLinkUrl;
    QVCreditCardBankInfoItemList creditCardList;
    std::uint64_t addCardStatus = 0;     // 1: the add row shows
    std::string latestCouponId;          // may be absent
    bool hasLatestCouponId = false;      // the reply named one (even "")
    std::int64_t applicationStatus = 0;  // 1: the apply row shows
    std::int64_t bindCardStatus = 0;     // "bindCardInfo.bindCardStatus", 1: a debit card is bound
    std::string unBindCardDesc;          // "bindCardInfo.unBindCardDesc"
    std::string title;                   // "cardApplication.title"
    std::string applicationUrl;          // "cardApplication.applicationUrl"

    static std::shared_ptr<QVCreditCardListModel> fromJSON(const nlohmann::json& json);
};

class QVCreditCardListRequest : public QVBaseRequest {
  public:
    std::string requestUrl() const override { return KQVCreditCardListPath; }
};

class QVCreditCardListParser : public QVBaseParser {
  public:
    static std::shared_ptr<QVCreditCardListParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVCreditCardListParser>();
    }
    void parseData(const std::optional<nlohmann::json>& data) override;
    const std::shared_ptr<QVCreditCardListModel>& creditCardListModel() const {
        return creditCardListModel_;
    }

  private:
    std::shared_ptr<QVCreditCardListModel> creditCardListModel_;
};

// The coupon marks of the list's "more" menu, kept in the user defaults.
namespace QVCreditCardCouponMarks {
// The red dot: a non-empty id that differs from the one stored under the key (no stored
// value counts as different).
bool isNewerThanStored(const std::string& latestCouponId, const char* key);
// Stores the id under the key; an absent id stores nothing.
void remember(const std::optional<std::string>& latestCouponId, const char* key);
}  // namespace QVCreditCardCouponMarks
