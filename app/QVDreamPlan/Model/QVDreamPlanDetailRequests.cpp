/*
 * Supplies the parameters of the detail and picture requests and turns their replies into display
 * records. The detail parser first reads the amounts, progress and times into locals, then spreads
 * them over the records of the page's cards, so cards showing the same amount share one formatted
 * text. Most records are created in the constructor and overwritten in place, while the turn-in
 * record and the picture info are replaced by new objects, so their getters must be called again
 * after a parse. A reply that is missing or not an object leaves the earlier values standing.
 */
#include "QVDreamPlan/Model/QVDreamPlanDetailRequests.h"

#include <cctype>
#include <cmath>
#include <limits>

#include "QVBaseLib/QVCommon/QVSafety.h"
#include "QVBaseLib/QVUtils/QVDecimalFen.h"

namespace {

using QVSafety::Json;

// An amount the parser formats: grouped with two decimals, "-" ahead when negative.
std::string dreamDetailMoneyText(QVMoney money) { return money.groupedText(); }

// Fills only the first "%@" and does not scan the inserted value again, so a server text that
// itself contains "%@" stays as it is. With "1,200.00", "还需: %@元" becomes "还需: 1,200.00元".
std::string dreamDetailReplace(std::string format, const std::string& value) {
    const auto at = format.find("%@");
    if (at != std::string::npos) format.replace(at, 2, value);
    return format;
}

}  // namespace

// Tries two routes: texts and integers are read as exact decimals, and whatever that cannot read
// goes through a double. Callers cannot tell a missing amount from a real zero, as both give 0.
QVMoney QVDreamPlanMoneyForKey(const nlohmann::json& data, const char* key) {
    if (!data.is_object()) return {};
    auto it = data.find(key);
    if (it == data.end()) return {};
    // Json floats skip the exact route, since they are already binary numbers.
    if (it->is_string() || it->is_number_integer() || it->is_number_unsigned()) {
        const std::string text = QVSafety::stringValueForKey(data, key);
        if (auto fen = QVFenFromDecimalText(text)) return QVMoney::fromFen(*fen);
    }
    // A binary number (or a text with an exponent): to the nearest fen.
    const double yuan = QVSafety::doubleValueForKey(data, key, 0);
    // The limit keeps the conversion in range: 9.0e15 yuan is 9.0e17 fen, below the int64 maximum
    // of about 9.22e18. Beyond it, or for NaN or infinity, the amount is 0.
    if (!std::isfinite(yuan) || std::fabs(yuan) > 9.0e15) return {};
    return QVMoney::fromFen(static_cast<std::int64_t>(std::llround(yuan * 100.0)));
}

std::optional<nlohmann::json> QVLoadDreamPlanDetailRequest::requestParameters() const {
    return nlohmann::json{{"dreamPlanId", dreamPlanId_}};
}

std::shared_ptr<QVDreamPlanAutoTurnInItem> QVDreamPlanAutoTurnInItem::fromJSON(
    const nlohmann::json& info) {
    // Starts from a new record, so a member missing from this reply falls back to its default and
    // not to an earlier plan's state.
    auto item = std::make_shared<QVDreamPlanAutoTurnInItem>();
    // Mapped by name; a member of another kind keeps its default.
    auto number = [&info](const char* key) -> std::uint64_t {
        auto it = info.find(key);
        if (it == info.end()) return 0;
        // Tested before is_number_integer, which is also true for unsigned numbers; this way
        // values above the int64 maximum stay whole.
        if (it->is_number_unsigned()) return it->get<std::uint64_t>();
        if (it->is_number_integer()) {
            const auto v = it->get<std::int64_t>();
            // Negative numbers become 0, because a plain cast would turn -1 into
            // 18446744073709551615.
            return v < 0 ? 0 : static_cast<std::uint64_t>(v);
        }
        if (it->is_string() || it->is_number_float() || it->is_boolean()) {
            return QVSafety::unsignedIntegerValueForKey(info, key, 0);
        }
        // Null, arrays and objects end here as 0.
        return 0;
    };
    item->autoTurnInType = number("autoTurnInType");
    item->manualTurnInType = number("manualTurnInType");
    item->lastDealingType = number("lastDealingType");
    item->dealingType = number("dealingType");
    item->lastDealingTips = QVSafety::stringValueForKey(info, "lastDealingTips");
    return item;
}

QVDreamPlanDetailParser::QVDreamPlanDetailParser()
    : detailItem_(std::make_shared<QVDreamPlanDetailItem>()),
      progressItem_(std::make_shared<QVDreamPlanDetailProgerssItem>()),
      opreationItem_(std::make_shared<QVDreamPlanDetailOpreationItem>()),
      savingMoneyItem_(std::make_shared<QVDreamPlanDetailSavingMoneyItem>()),
      tipsItem_(std::make_shared<QVDreamPlanDeatilSavingMoneyTipsItem>()),
      accelerateItem_(std::make_shared<QVDreamPlanDetailAccelerateItem>()),
      dreamPlanAutoTurnInItem_(std::make_shared<QVDreamPlanAutoTurnInItem>()),
      finishedItem_(std::make_shared<QVDreamPlanDetailFinishedItem>()),
      stopItem_(std::make_shared<QVDreamPlanDetailStopItem>()),
      stopDialogItem_(std::make_shared<QVDreamPlanDetailDialogStopItem>()) {}

// Lower bounds belong to the higher tier: 0.25 already shows the 25% to 50% picture, and only 1 or
// more shows the full one.
std::string QVDreamPlanDetailParser::progressTierImageName(double progress) {
    // The negated test also sends NaN to the lowest tier; progress < 0.25 would be false for NaN
    // and let it fall through to the full picture.
    if (!(progress >= 0.25)) return "dreamProgress_0%_25%";
    if (progress < 0.5) return "dreamProgress_25%_50%";
    if (progress < 0.75) return "dreamProgress_50%_75％";
    if (progress < 1) return "dreamProgress_75%_100%";
    return "dreamProgress100%";
}

void QVDreamPlanDetailParser::parseData(const std::optional<nlohmann::json>& data) {
    using namespace QVSafety;
    if (!data || !data->is_object()) return;
    const Json& d = *data;

    const QVMoney balance = QVDreamPlanMoneyForKey(d, "currentAssert");
    const QVMoney goal = QVDreamPlanMoneyForKey(d, "goalMoney");
    const QVMoney saved = QVDreamPlanMoneyForKey(d, "savedMoney");
    // May be negative: a goal of 1,200.00 with 1,500.00 saved leaves -300.00. If minus yields no
    // value, the remainder counts as zero.
    const QVMoney remaining = goal.minus(saved).value_or(QVMoney{});
    const std::string savedText = dreamDetailMoneyText(saved);
    const std::string remainingText = dreamDetailMoneyText(remaining);

    const double progress = doubleValueForKey(d, "dreamPlanProgress", 0);
    const std::string createTime = stringValueForKey(d, "dreamPlanCreateTime");
    const std::string stopTime = stringValueForKey(d, "dreamPlanStopTime");

    // The tier picture is only the starting choice; a stopped or expired status below replaces it,
    // so this must come first.
    std::string imageName = progressTierImageName(progress);
    // Stays empty for the other statuses, and the stop card then shows its label with nothing
    // after it.
    std::string statusTitle;

    detailItem_->currentAssert = balance;
    detailItem_->dreamStatus = unsignedIntegerValueForKey(d, "dreamStatus", 0);
    if (detailItem_->dreamStatus == QVDreamPlanStatusStopped) {
        imageName = KQVDreamPlanStopFaceIconName;
        statusTitle = KQVDreamPlanStatusStoppedTitle;
    } else if (detailItem_->dreamStatus == QVDreamPlanStatusExpired) {
        imageName = KQVDreamPlanStopFaceIconName;
        statusTitle = KQVDreamPlanStatusExpiredTitle;
    }
    detailItem_->surplusMoney = remaining;
    detailItem_->showOperationStatus = integerValueForKey(d, "showOperationStatus", 0);
    detailItem_->dreamPlanIntroduceUrl = stringValueForKey(d, "dreamPlanIntroduceUrl");
    detailItem_->dreamPlanSavingCount = integerValueForKey(d, "dreamPlanSavingCount", 0);

    stopDialogItem_->stopTitle = stringValueForKey(d, "stopTitle");
    stopDialogItem_->stopSubTitle = stringValueForKey(d, "stopSubTitle");

    progressItem_->dreamPlanTitle = stringValueForKey(d, "dreamPlanTitle");
    progressItem_->backgroundImageUrl = stringValueForKey(d, "backgroundImageUrl");
    progressItem_->goalDate = stringValueForKey(d, "goalDate");
    progressItem_->dreamPlanPeriod = stringValueForKey(d, "dreamPlanPeriod");
    progressItem_->progressFloat = progress;
    progressItem_->dreamPlanTips = stringValueForKey(d, "dreamPlanTips");
    progressItem_->surplusMoney = dreamDetailReplace("还需: %@元", remainingText);
    progressItem_->dreamPlanTipsImageName = imageName;

    opreationItem_->operationLinkUrl = stringValueForKey(d, "operationLinkUrl");
    opreationItem_->operationImageUrl = stringValueForKey(d, "operationImageUrl");

    tipsItem_->tipsDescription =
        dreamDetailReplace("只需再攒%@元就可以达成梦想了哦！", remainingText);

    finishedItem_->dreamPlanCreateTime = createTime;
    finishedItem_->dreamPlanStopTime = stopTime;
    finishedItem_->dreamPlanCreateTitle = stringValueForKey(d, "finishStartDescription");
    const std::string endDescription = stringValueForKey(d, "finishEndDescription");
    std::vector<std::string> parts;
    // Splits at each "##" and keeps empty parts: "A##B" gives two, "A" gives one, "A##B##C" gives
    // three. An empty description still gives one empty part.
    for (std::size_t start = 0;;) {
        const auto at = endDescription.find("##", start);
        // On the last round at is npos, so the count is far larger than the rest and substr stops
        // at the end of the text.
        parts.push_back(endDescription.substr(start, at - start));
        if (at == std::string::npos) break;
        start = at + 2;
    }
    // The parser is shared: what this reply leaves out must not keep another plan's texts.
    finishedItem_->dreamPlanStopTitle = parts.size() == 2 ? parts[0] : std::string();
    finishedItem_->dreamPlanStopSubTitle = parts.size() == 2 ? parts[1] : std::string();

    stopItem_->goalMoney = dreamDetailReplace("已攒金额: %@元", savedText);
    stopItem_->dreamPlanCreateTime = dreamDetailReplace("梦想添加时间: %@", createTime);
    stopItem_->dreamPlanStopTime = dreamDetailReplace("梦想终止时间: %@", stopTime);
    stopItem_->dreamPlanStatusTitle = dreamDetailReplace("梦想计划状态: %@", statusTitle);
    stopItem_->dreamPlanStopDescription = stringValueForKey(d, "dreamPlanStopDescription");

    accelerateItem_->savedMoney = dreamDetailReplace("累计已攒入%@元", savedText);

    auto info = dictionaryValueForKey(d, "autoTurnInInfo");
    // A reply without the object gets a default record, so no turn-in state of another plan
    // remains.
    dreamPlanAutoTurnInItem_ = info ? QVDreamPlanAutoTurnInItem::fromJSON(*info)
                                    : std::make_shared<QVDreamPlanAutoTurnInItem>();
}

std::optional<nlohmann::json> QVDreamPlanBgImageUploadRequest::requestParameters() const {
    // Both keys are sent even when a value is empty, as with the empty template id of an own
    // photo.
    return nlohmann::json{{"dreamPlanId", dreamPlanId_}, {"templatePicId", templatePicId_}};
}

void QVDreamPlanUpdateBgImageParser::parseData(const std::optional<nlohmann::json>& data) {
    if (!data || !data->is_object()) return;
    // A new object leaves the info handed out for an earlier picture untouched; without "imageUrl"
    // the new one holds an empty address.
    itemInfo_ = std::make_shared<QVDreamPlanBgImageInfo>();
    itemInfo_->imageUrl = QVSafety::stringValueForKey(*data, "imageUrl");
}
