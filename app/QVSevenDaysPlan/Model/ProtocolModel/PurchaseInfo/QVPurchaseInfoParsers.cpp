/*
 * Parses the replies of the join flow: the purchase information, the submit results and the list
 * of payment ways. Every parseData ignores data that is absent or not an object and keeps its
 * earlier state. Within an accepted reply the groups differ: sale and agreement records become
 * null when their group is missing, limits, tips and banner are replaced by fresh records, and the
 * overlay, the coupons and the payment ways keep their old values. A change here must keep that
 * difference in mind, since the parsers hold state between replies.
 */
#include "QVSevenDaysPlan/Model/ProtocolModel/PurchaseInfo/QVPurchaseInfoParsers.h"

#include <algorithm>

#include "QVAddRate/Model/TurnIn/QVAddRateTurnInWayItem.h"
#include "QVBaseLib/QVCommon/QVSafety.h"
#include "QVBuy/Model/QVBuyRecords.h"

using namespace QVSafety;

namespace {
// Limits beyond this many yuan are no real limits; clamping keeps fen arithmetic in range.
constexpr std::int64_t kSevenDaysJoinYuanCeiling = 1'000'000'000'000;

// Reads one limit in whole yuan and returns it as money: 500 becomes 50,000 fen.
QVMoney sevenDaysJoinLimit(const nlohmann::json& d, const char* key) {
    // A negative limit becomes 0. The ceiling of 10^12 yuan gives 10^14 fen, far inside 64 bits,
    // so the multiplication by 100 in fromYuan cannot overflow. The type is spelled out because
    // the bounds and the value must share one type for std::clamp.
    const std::int64_t yuan =
        std::clamp<std::int64_t>(integerValueForKey(d, key), 0, kSevenDaysJoinYuanCeiling);
    return QVMinInvestAmountItem::fromYuan(yuan);
}

// One coupon of the reply; its period is not part of this reply and stays empty.
std::shared_ptr<QVAddRateExperienceGoldListItem> sevenDaysCoupon(const nlohmann::json& e) {
    auto coupon = std::make_shared<QVAddRateExperienceGoldListItem>();
    coupon->experienceGoldId = stringValueForKey(e, "experienceGoldId");
    coupon->experienceGoldName = stringValueForKey(e, "experienceGoldName");
    coupon->experienceGoldDescription = stringValueForKey(e, "experienceGoldDescription");
    coupon->experienceGoldBuyAmount = stringValueForKey(e, "experienceGoldBuyAmount");
    coupon->experienceGoldMoney = stringValueForKey(e, "experienceGoldMoney");
    coupon->experienceGoldAccrualDay = stringValueForKey(e, "experienceGoldAccrualDay");
    coupon->receiveExperienceGoldDate = stringValueForKey(e, "receiveExperienceGoldDate");
    coupon->experienceGoldIndate = stringValueForKey(e, "experienceGoldIndate");
    // The reply's key is "chosenStatus", unlike the other fields, whose keys match the member
    // names.
    coupon->experienceGoldChooseStauts = unsignedIntegerValueForKey(e, "chosenStatus", 0);
    return coupon;
}
}  // namespace

// These five records exist before any reply. The sale and agreement records are not created here
// and stay null until a reply brings their group, so their readers must test for null.
QVPurchaseInfoParser::QVPurchaseInfoParser()
    : minInvestAmountItem_(std::make_shared<QVMinInvestAmountItem>()),
      bottomTipsItem_(std::make_shared<QVBottomTipsItem>()),
      experienceOperationItem_(std::make_shared<QVExperienceOperationItem>()),
      complianceLayerItem_(std::make_shared<QVComplianceLayerItem>()),
      articleGreyItem_(std::make_shared<QVArticleGreyItem>()) {}

void QVPurchaseInfoParser::parseData(const std::optional<nlohmann::json>& data) {
    if (!data || !data->is_object()) return;
    const auto& d = *data;

    // Reset first, so that a sale notice from an earlier reply does not outlive a reply without
    // the group.
    productSaleInfoItem_.reset();
    if (auto sale = dictionaryValueForKey(d, "productSaleInfo")) {
        productSaleInfoItem_ = std::make_shared<QVProductSaleInfoItem>();
        productSaleInfoItem_->productSaleStatus = integerValueForKey(*sale, "productSaleStatus");
        productSaleInfoItem_->productSaleTips = stringValueForKey(*sale, "productSaleTips");
    }

    // A new record is filled and then put in place of the old one, so whoever still holds the
    // earlier pointer keeps a consistent set of limits and must ask the parser again for the new
    // ones.
    auto limits = std::make_shared<QVMinInvestAmountItem>();
    limits->minInvestAmount = sevenDaysJoinLimit(d, "minInvestAmount");
    limits->baseAmount = sevenDaysJoinLimit(d, "baseAmount");
    limits->planBalance = sevenDaysJoinLimit(d, "planBalance");
    limits->amountToInvest = sevenDaysJoinLimit(d, "amountToInvest");
    limits->singleLimitMoney = sevenDaysJoinLimit(d, "singleLimitMoney");
    minInvestAmountItem_ = std::move(limits);

    // Same rule as the sale record: no "protocolInfo" object, no agreement record.
    protocolInfoItem_.reset();
    if (auto protocol = dictionaryValueForKey(d, "protocolInfo")) {
        protocolInfoItem_ = std::make_shared<QVProtocolInfoItem>();
        protocolInfoItem_->protocolContent = stringValueForKey(*protocol, "protocolContent");
        protocolInfoItem_->protocolLinkUrl = stringValueForKey(*protocol, "protocolLinkUrl");
    }

    bottomTipsItem_ = std::make_shared<QVBottomTipsItem>();
    bottomTipsItem_->bottomTips = stringValueForKey(d, "bottomTips");

    auto operation = std::make_shared<QVExperienceOperationItem>();
    // With an empty object as fallback the reads below need no test for a missing group; they just
    // yield their own fallbacks.
    const auto info = dictionaryValueForKey(d, "operationInfo", nlohmann::json::object());
    operation->operationImageUrl = stringValueForKey(info, "operationImageUrl");
    operation->operationContent = stringValueForKey(info, "operationContent");
    operation->showStatus = integerValueForKey(info, "showStatus");
    // The button picture and the bar item switch sit at the top level of the reply, so they are
    // read from d and not from info, and work without an "operationInfo" group.
    operation->buttonImageUrl = stringValueForKey(d, "buttonImageUrl");
    operation->showMySevenDaysPlan = integerValueForKey(d, "showMySevenDaysPlan");
    experienceOperationItem_ = std::move(operation);

    // The overlay's record is one object for the parser's life: a reply without the group
    // keeps the values of the last one that had it.
    if (auto layer = dictionaryValueForKey(d, "complianceLayer")) {
        // Written in place, so a holder of this pointer sees the new values at once, unlike the
        // records above that are replaced.
        complianceLayerItem_->status = integerValueForKey(*layer, "status");
        complianceLayerItem_->bankBuyStatus = integerValueForKey(*layer, "bankBuyStatus");
        complianceLayerItem_->duration = doubleValueForKey(*layer, "duration", 0);
        complianceLayerItem_->imageUrl = stringValueForKey(*layer, "imageUrl", std::nullopt);
        complianceLayerItem_->desc = stringValueForKey(*layer, "desc", std::nullopt);
    }

    if (auto coupons = arrayValueForKey(d, "experienceGoldList")) {
        // The clear stands inside the test: a reply without "experienceGoldList" keeps the earlier
        // coupons, while one that has it replaces them all instead of appending.
        experienceGoldList_.clear();
        for (const auto& element : *coupons) {
            // An element that is not an object is read as an empty one, so the list keeps one
            // coupon per array element and the indexes match. The conditional yields a temporary
            // copy, which the const reference keeps alive until the end of the pass.
            const auto& e = element.is_object() ? element : nlohmann::json::object();
            auto coupon = sevenDaysCoupon(e);
            experienceGoldList_.push_back(std::move(coupon));
        }
    }
}

void QVPurchaseSubmitParser::parseData(const std::optional<nlohmann::json>& data) {
    if (!data || !data->is_object()) return;
    // Changes the existing record, so pointers handed out before see the new trade id.
    purchaseSumitItem_->businessId = stringValueForKey(*data, "businessId");
}

void QVTradeSubmitParser::parseData(const std::optional<nlohmann::json>& data) {
    if (!data || !data->is_object()) return;
    businessId_ = stringValueForKey(*data, "businessId");
}

// Both records exist from the start and parseData only swaps in other new ones, so neither is null
// before or after a reply.
QVSevenDayBankCardQuickSmsValidParser::QVSevenDayBankCardQuickSmsValidParser()
    : failedInfoItem_(std::make_shared<QVSevenDayQuickValidFailedInfoItem>()),
      chekItem_(std::make_shared<QVSevenDayQuickValidPayCheckItem>()) {}

void QVSevenDayBankCardQuickSmsValidParser::parseData(const std::optional<nlohmann::json>& data) {
    if (!data || !data->is_object()) return;
    const auto& d = *data;
    // A reply without "failedInfo" still gets a new record, which removes the failure texts of an
    // earlier submit.
    const auto failed = dictionaryValueForKey(d, "failedInfo", nlohmann::json::object());
    auto failedInfo = std::make_shared<QVSevenDayQuickValidFailedInfoItem>();
    failedInfo->failedTitle = stringValueForKey(failed, "failedTitle");
    failedInfo->failedDescription = stringValueForKey(failed, "failedDescription");
    failedInfo->failedButtonStr = stringValueForKey(failed, "failedButtonStr");
    // The trade id is taken from the top level, not from the "failedInfo" group, so it is read for
    // a submit without failure texts too.
    failedInfo->businessId = stringValueForKey(d, "businessId");
    failedInfoItem_ = std::move(failedInfo);

    const auto pay = dictionaryValueForKey(d, "payCheck", nlohmann::json::object());
    auto check = std::make_shared<QVSevenDayQuickValidPayCheckItem>();
    // State and failure text also come from the top level; only the fields read from pay below
    // belong to "payCheck". A reply without that group therefore still delivers its trade state.
    check->tradeStatus = integerValueForKey(d, "tradeStatus");
    check->failedDesc = stringValueForKey(d, "failedDesc");
    check->checkType = integerValueForKey(pay, "checkType");
    check->phoneNumber = stringValueForKey(pay, "phoneNumber");
    check->smsPrompt = stringValueForKey(pay, "smsPrompt");
    check->smsCountDownTime = integerValueForKey(pay, "smsCountDownTime");
    // Read exactly to the fen, then held as the shared pay-check record types it.
    check->payAmount = static_cast<double>(QVBuyMoneyValueForKey(pay, "payAmount").fen()) / 100.0;
    check->buyToken = stringValueForKey(pay, "buyToken");
    chekItem_ = std::move(check);
}

void QVSevenDayPaymentParser::parseData(const std::optional<nlohmann::json>& data) {
    if (!data || !data->is_object()) return;
    const auto ways = arrayValueForKey(*data, "paymentInfo");
    // Leaving before the clear keeps the ways of the last reply that had the array.
    if (!ways) return;
    sevenDayPaymentList_.clear();
    for (const auto& element : *ways) {
        // As with the coupons, an element that is not an object still gives a row, filled from an
        // empty object.
        const auto& e = element.is_object() ? element : nlohmann::json::object();
        auto row = std::make_shared<QVAddRateTurnInWayItem>();
        row->paymentStatus = static_cast<std::uint64_t>(integerValueForKey(e, "paymentAvailable"));
        row->paymentStyle = static_cast<std::uint64_t>(integerValueForKey(e, "paymentMethod"));
        row->showNewIcon = integerValueForKey(e, "showNewIcon");
        row->paymentTitle = stringValueForKey(e, "paymentTitle");
        row->paymentDescription = stringValueForKey(e, "paymentDescription");
        row->paymentIconImageUrl = stringValueForKey(e, "paymentIconImageUrl");
        row->bankInfoStatus = static_cast<std::uint64_t>(integerValueForKey(e, "bankInfoStatus"));
        // Every row of this reader is a seven-days row.
        row->fromeStyle = KQVTurnInWayFromSevenDays;
        sevenDayPaymentList_.push_back(std::move(row));
    }
}
