#pragma once
// QVCreditCardBankInfoItem
// One credit card as the server describes it for display: bank, category, the number text
// it sends (already masked), logo, identifier, bank code and the bill and repayment texts.
// Every card request, page and cell works on it; the bank lookup and the bank list fill
// only the bank's fields.
//
// A plain record read from a JSON object whose keys equal the field names; a missing or
// mistyped key leaves a text empty and billButtonStatus 0. Main thread only.

#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

// billButtonStatus: the row shows its check-bill button instead of the bill texts.
inline constexpr std::int64_t KQVCreditCardBillButtonShow = 1;

struct QVCreditCardBankInfoItem {
    std::string bankName;
    std::string creditCardNo;  // for display, as sent
    std::string bankIconUrl;
    std::string creditCardId;
    std::string bankSimpleCode;
    std::string repayInfoDesc;
    std::string repayDateDesc;
    std::string creditCardCategory;
    std::string billDesc;
    std::string billOverdueDesc;
    // A booked repayment of the card failed: the row says so in place of repayInfoDesc.
    std::string reserveFailedDesc;
    std::int64_t billButtonStatus = 0;

    // The record of an object; nullptr for anything else.
    static std::shared_ptr<QVCreditCardBankInfoItem> fromJSON(const nlohmann::json& json);
};

using QVCreditCardBankInfoItemList = std::vector<std::shared_ptr<QVCreditCardBankInfoItem>>;

// The records of the array's objects, in order; other elements are skipped.
QVCreditCardBankInfoItemList QVCreditCardBankInfoItemListFromJSON(const nlohmann::json& array);
