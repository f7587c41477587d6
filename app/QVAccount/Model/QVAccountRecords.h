#pragma once
// The records the account tab is filled from: the signed-in user's account record, the VIP
// block, the visitor's record and one operation tile. Figures stay the server's texts; the
// tab computes nothing with them.
//
// The mapper functions (fromDictionary) take one JSON object and read every field by the
// member of the same name with the safe getters: a text field of a missing member is absent
// (nullopt), a number text reads as its number, a missing number reads 0. Pure functions;
// any thread. The records themselves are used on the main thread.

#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

// The signed-in user's account record, refilled in place by QVUpdateAccountParser. A text
// is absent when its whole group was missing from the reply, and empty when only the member
// was.
struct QVUpdateAccountInfoItem {
    std::optional<std::string> headImageUrl;
    std::optional<std::string> headTipTitle;
    std::optional<std::string> headTipDescription;
    std::optional<std::string> headTipBackgroundImageUrl;
    std::optional<std::string> totalAssets;
    std::optional<std::string> totalAssetsLinkUrl;
    std::optional<std::string> invitationLinkUrl;
    std::optional<std::string> helpLinkUrl;
    std::int64_t isBindCard = 0;
    std::int64_t paymentPasswordStatus = 0;
    std::optional<std::string> weChatHelpUrl;
    std::optional<std::string> experienceGoldUrl;
    std::optional<std::string> toBeActivatedExpMoney;
    std::uint64_t redEnvelopeStatus = 0;
    std::optional<std::string> redEnvelopeImageUrl;
    std::optional<std::string> redEnvelopeId;
    std::optional<std::string> redEnvelopeLinkUrl;
    std::uint64_t wechatBindStatus = 0;
    std::optional<std::string> wechatNickName;
    std::uint64_t birthdayStatus = 0;
    std::uint64_t phoneStatus = 0;
    // 1: the total assets open as the web page totalAssetsLinkUrl.
    std::int64_t newInterestStatus = 0;
    std::optional<std::string> earningsArrivedDesc;
    std::optional<std::string> notCertifiedMessage;
    std::optional<std::string> examiningPhoneNumber;
    std::uint64_t examinationStatus = 0;
    std::optional<std::string> examinationLinkUrl;
    // 1 with a non-empty certificationInfo: the header shows the certification strip.
    std::int64_t showCertification = 0;
    std::optional<std::string> certificationInfo;
};

// The "vipInfo" block: showVipStatus 1 shows the VIP row.
struct QVAccountVipUserItem {
    std::optional<std::string> vipDesc;
    std::optional<std::string> vipLinkUrl;
    std::uint64_t showVipStatus = 0;

    static std::shared_ptr<QVAccountVipUserItem> fromDictionary(const nlohmann::json& dict);
};

// The visitor's record, from the flat "data" object of "unloginAccount".
struct QVUpdateAccountWithOutLoginInfo {
    std::optional<std::string> helpLinkUrl;
    std::optional<std::string> weChatHelpUrl;
    std::optional<std::string> experienceGoldUrl;
    std::optional<std::string> invitationLinkUrl;
    std::optional<std::string> headTipDescription;
    std::optional<std::string> headTipBackgroundImageUrl;

    static std::shared_ptr<QVUpdateAccountWithOutLoginInfo> fromDictionary(
        const nlohmann::json& dict);
};

// Operation types and targets of a tile.
inline constexpr std::int64_t KQVAccountOperationTypeCreditCard = 2;
inline constexpr std::int64_t KQVAccountOperationTypeRentOrMortgage = 3;
inline constexpr std::int64_t KQVAccountOperationTypeSalary = 4;

// One operation tile of "operationArray".
struct QVAccountOperationItem {
    std::optional<std::string> operationImageUrl;
    std::optional<std::string> operationLinkUrl;
    std::optional<std::string> planId;
    std::optional<std::string> planDetailId;
    // 2 credit cards, 3 rent or mortgage plan, 4 salary plan, any other a web link.
    std::int64_t operationType = 0;
    // 1 web, 2 card list (type 2); 3 set-up, 4 list (type 3); 5 set-up, 6 existing (type 4).
    std::int64_t jumpGoal = 0;

    static std::shared_ptr<QVAccountOperationItem> fromDictionary(const nlohmann::json& dict);
};
