/*
 * Joins the account, screen and push details into the detail request's form text, and turns the
 * two kinds of reply into plain record objects. The records are created with their parser and
 * written in place, so code that holds one sees new values after the next parse; the operations
 * record is the exception, being replaced or dropped. Both parsers leave their records untouched
 * when the reply data is not an object, while an object that lacks a key puts that field back to
 * its default.
 */
#include "QVCurrentBaby/Model/QVCurrentBabyRequests.h"

#include <QVBuildSettings.h>

#include "QVBaseLib/QVCommon/QVAppInfo.h"
#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVSafety.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "platform/ui/Screen.h"

using namespace QVSafety;

// ---- Detail request

QVCurrentBabyBuilder::QVCurrentBabyBuilder() { setRequestPath(KQVCurrentBabyDetailPath); }

std::shared_ptr<QVCurrentBabyBuilder> QVCurrentBabyBuilder::jsonBuilderWithSelfClass() {
    return jsonBuilderWithClass<QVCurrentBabyBuilder>();
}

// The text is put together from scratch on each call, so it carries the account, package name and
// push id as they are at that moment. Call it again after any of these changes.
void QVCurrentBabyBuilder::buildPostData() {
    // The cast cuts the sum down to a whole number: a scale of 2.0 gives 3, 3.0 gives 4, and 2.6
    // would give 3.
    const long imageType = static_cast<long>(platform::ui::Screen::mainScreen().scale() + 1);
    // The user fragment comes first because it is added without a separator; every later piece
    // brings its own "&" in front.
    std::string body = QVUserAccount::sharedUserAccount().postDataWithUserInfo();
    body += "&imageType=" + std::to_string(imageType);
    body += "&" + QVBaseLibCommon::statistics();
    body += "&" + formPair("packageName", QVAppInfo::packageName());
    body += "&" + formPair("registrationID", QVAppRoutes::shared().pushClientId());
    body += "&upgradeVersion=1";
    setPostData(std::move(body));
}

// ---- Detail reply

QVCurrentBabyParser::QVCurrentBabyParser()
    : topItem_(std::make_shared<QVCurrentBabyTopItem>()),
      infoItem_(std::make_shared<QVCurrentBabyInfoItem>()),
      ratesItem_(std::make_shared<QVCurrentBabyRatesItem>()),
      bottomItem_(std::make_shared<QVCurrentBabyBottomItem>()),
      compareItem_(std::make_shared<QVCurrentBabyCompareItem>()),
      accumulateItem_(std::make_shared<QVCurrentBabyAccumulateItem>()),
      unloginTopItem_(std::make_shared<QVCurrentBabyUnloginTopItem>()),
      earningRateItem_(std::make_shared<QVCurrentBabyUnloginEarningRateItem>()) {}

std::shared_ptr<QVCurrentBabyParser> QVCurrentBabyParser::jsonParserWithSelfClass() {
    return jsonParserWithClass<QVCurrentBabyParser>();
}

namespace {

// Writes the fields that two records have in common through their shared base, so the two rows
// cannot drift apart. A missing complianceStatus becomes 0, which makes the presenter choose the
// ordinary cells, as it tests for exactly 1.
void currentBabyFillFigures(QVCurrentBabyFigureFields& f, const nlohmann::json& data) {
    f.accumulatedTurnover = stringValueForKey(data, "accumulatedTurnover", "");
    f.registNumber = stringValueForKey(data, "registNumber", "");
    f.complianceStatus = integerValueForKey(data, "complianceStatus", 0);
    f.productAverAmount = stringValueForKey(data, "productAverAmount", "");
    f.productAverAmountDescription = stringValueForKey(data, "productAverAmountDescription", "");
    f.productAverOwner = stringValueForKey(data, "productAverOwner", "");
    f.productAverOwnerDescription = stringValueForKey(data, "productAverOwnerDescription", "");
    f.productAverAmountJumpType = integerValueForKey(data, "productAverAmountJumpType", 0);
    f.productAverOwnerJumpType = integerValueForKey(data, "productAverOwnerJumpType", 0);
    f.productAverAmountJumpUrl = stringValueForKey(data, "productAverAmountJumpUrl", "");
    f.productAverOwnerJumpUrl = stringValueForKey(data, "productAverOwnerJumpUrl", "");
}

}  // namespace

// An empty object {} passes the check below and resets the fields to empty strings and zeros,
// whereas an array or null returns early and keeps the old values.
void QVCurrentBabyParser::parseData(const nlohmann::json& data) {
    if (!data.is_object()) return;
    topItem_->hisAnnualizedRateRate = stringValueForKey(data, "hisAnnualizedRateRate", "");
    topItem_->hisAnnualizedRateTitle = stringValueForKey(data, "hisAnnualizedRateTitle", "");
    topItem_->extremeIncome = stringValueForKey(data, "extremeIncome", "");
    topItem_->extremeIncomeTitle = stringValueForKey(data, "extremeIncomeTitle", "");

    // Both records are filled from the same top-level keys, whichever of the two the page goes on
    // to show.
    currentBabyFillFigures(*unloginTopItem_, data);
    currentBabyFillFigures(*accumulateItem_, data);

    earningRateItem_->demandTopTips = stringValueForKey(data, "demandTopTips", "");

    infoItem_->userType = integerValueForKey(data, "userType", 0);
    infoItem_->iosScale = doubleValueForKey(data, "iosScale", 0);
    infoItem_->demandStatus = unsignedIntegerValueForKey(data, "demandStatus", 0);
    // Read as an integer and then widened, so the field's double type does not mean that the
    // reply's fractions are kept.
    infoItem_->startTime = static_cast<double>(integerValueForKey(data, "startTime", 0));
    // The one field here that does not come from the data object: it is the host's server time,
    // taken while parsing.
    infoItem_->serverTime = static_cast<std::int64_t>(hostServerTime());
    infoItem_->whyChooseMeLinkUrl = stringValueForKey(data, "whyChooseMeLinkUrl", "");
    infoItem_->overallGuaranteeUrl = stringValueForKey(data, "overallGuaranteeUrl", "");
    infoItem_->whyChooseMeDescription = stringValueForKey(data, "whyChooseMeDescription", "");
    // The key and the field have different names here; the reply's key is openNewInterestType.
    infoItem_->newInterestStatus = integerValueForKey(data, "openNewInterestType", 0);

    ratesItem_->userType = integerValueForKey(data, "userType", 0);
    ratesItem_->extremePolylineTitle = stringValueForKey(data, "extremePolylineTitle", "");
    // Filled from showAddRate, so search for that key when tracing this field back to the reply.
    ratesItem_->homeAddRateType = unsignedIntegerValueForKey(data, "showAddRate", 0);
    ratesItem_->addRateIntroduceUrl = stringValueForKey(data, "addRateIntroduceUrl", "");
    // A list that is missing or not a list empties the record, as a reply without entries.
    ratesItem_->clear();
    for (const auto& point :
         arrayValueForKey(data, "extremePolylineData", nlohmann::json::array())) {
        // An entry that is not an object is skipped without ending the loop: of three entries with
        // a number in the middle, two items are kept, in the reply's order.
        if (!point.is_object()) continue;
        auto rate = std::make_shared<QVRateItem>();
        rate->date = stringValueForKey(point, "date", "");
        rate->rate = stringValueForKey(point, "rate", "");
        ratesItem_->rateItemList.push_back(std::move(rate));
    }
    // The record outlives the parse, so without this the new entries would be added after those of
    // the previous reply.
    bottomItem_->clear();
    for (const auto& entry :
         arrayValueForKey(data, "displayInformations", nlohmann::json::array())) {
        if (!entry.is_object()) continue;
        auto info = std::make_shared<QVDisplayInformationItem>();
        info->informationImageIconUrl = stringValueForKey(entry, "informationImageIconUrl", "");
        info->informationTitle = stringValueForKey(entry, "informationTitle", "");
        info->informationDescription = stringValueForKey(entry, "informationDescription", "");
        info->informationLinkUrl = stringValueForKey(entry, "informationLinkUrl", "");
        bottomItem_->displayInformationItemList.push_back(std::move(info));
    }
    // The list is stored as raw JSON; its elements are not checked here, so whoever reads them
    // must check their type.
    compareItem_->imageUrlList = arrayValueForKey(data, "demandDetailImageUrlList");

    // Reset first, so that a reply without operations leaves null and not the previous reply's
    // record.
    operationsItem_.reset();
    if (auto operations = dictionaryValueForKey(data, "operations")) {
        // Filled as a local and assigned last. An earlier record still held elsewhere keeps its
        // old values, unlike the records that are refilled in place.
        auto item = std::make_shared<QVCurrentBabyOperationsItem>();
        item->showStatus = integerValueForKey(*operations, "showStatus", 0);
        item->jumpType = unsignedIntegerValueForKey(*operations, "jumpType", 0);
        item->imageUrl = stringValueForKey(*operations, "imageUrl", "");
        item->linkUrl = stringValueForKey(*operations, "linkUrl", "");
        operationsItem_ = std::move(item);
    }
}

// ---- Reservation

std::string QVReserveInvestmentRequest::requestUrl() const { return KQVReserveInvestmentPath; }

std::optional<nlohmann::json> QVReserveInvestmentRequest::requestParameters() const {
    // The outer braces hold one key and value pair, which makes a JSON object. With a single pair
    // of braces it would become an array of two elements.
    return nlohmann::json{{"projectId", KQVCurrentProductProjectId}};
}

QVRequestMethod QVReserveInvestmentRequest::requestMethod() const { return QVRequestMethodPost; }

// The record exists from the start, so the accessor can be used before any reply has arrived; its
// tips are then still unset by a parse.
QVReserveInvestmentParser::QVReserveInvestmentParser()
    : reserveInvestmentItem_(std::make_shared<QVReserveInvestmentItem>()) {}

std::shared_ptr<QVReserveInvestmentParser> QVReserveInvestmentParser::jsonParserWithSelfClass() {
    return jsonParserWithClass<QVReserveInvestmentParser>();
}

// Missing data keeps the tips of the previous parse, but an object without the key sets them to an
// empty string.
void QVReserveInvestmentParser::parseData(const std::optional<nlohmann::json>& data) {
    if (!data || !data->is_object()) return;
    reserveInvestmentItem_->appointmentTips = stringValueForKey(*data, "appointmentTips", "");
}
