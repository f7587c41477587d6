#pragma once
// The context of one change of the registered phone number. The verification parsers each
// own one record, refilled by every reply they read; the screens of the change hand the
// same record on by reference, so a screen that keeps it sees the latest values.
//
// Main thread only.

#include <memory>
#include <optional>
#include <string>

// Which number a phone-change SMS request, code verification or SMS-code screen is about.
using QVChangePhoneNumberType = long;
constexpr QVChangePhoneNumberType QVChangePhoneNumberTypeOld = 1;  // the registered number
constexpr QVChangePhoneNumberType QVChangePhoneNumberTypeNew = 2;  // the new number

struct QVChangePhoneNumberInfo {
    std::optional<std::string> paytoken;             // authorises the photo upload
    std::optional<std::string> userName;             // the holder's name, for display
    std::optional<std::string> identityCard;         // the holder's ID number, for display
    std::optional<std::string> oldPhoneNumber;       // the registered number being replaced
    std::optional<std::string> changingPhoneNumber;  // the new number
};

using QVChangePhoneNumberInfoPtr = std::shared_ptr<QVChangePhoneNumberInfo>;
