/*
 * Forms the requests for a manual save-in and for a stop, and turns their replies into texts ready
 * for display. The save-in goes out as a form body that the caller must have built for the current
 * plan, token and amount; the stop computes its parameters on request and picks one of two
 * variants by whether a pay token is present. Both parsers write into a result record created once
 * with the parser, so whoever holds that record sees its texts change with the next reply.
 */
#include "QVDreamPlan/Model/QVDreamPlanSaveInRequests.h"

#include <cmath>
#include <cstdlib>

#include "QVBaseLib/QVCommon/QVAppInfo.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVDate.h"
#include "QVBaseLib/QVCommon/QVSafety.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVSecurity/QVAppSign.h"
#include "QVBaseLib/QVUtils/QVMoney.h"
#include "QVBaseUI/QVCommon/QVString.h"

using namespace QVSafety;

namespace {

// The stop reply's saved amount, grouped with two decimals; 0.00 for an empty text or
// one that is no number.
std::string dreamStopSavedAmount(const std::string& text) {
    if (auto money = QVMoney::parse(text)) return money->groupedText();
    if (text.empty()) return "0.00";
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // The whole text has to be a number: "abc" converts nothing and "12abc" leaves a rest, so both
    // give 0.00. strtod also accepts "nan" and "inf" and overflows to infinity, which the finite
    // test turns away.
    if (end == text.c_str() || *end != '\0' || !std::isfinite(value)) return "0.00";
    return QVString::getCurrency(value);
}

}  // namespace

// ---- Save-in

QVDreamPlanSavingMoneyBuilder::QVDreamPlanSavingMoneyBuilder() {
    setRequestPath(KQVDreamPlanSavingMoneyPath);
}

std::shared_ptr<QVDreamPlanSavingMoneyBuilder>
QVDreamPlanSavingMoneyBuilder::jsonBuilderWithSelfClass() {
    return jsonBuilderWithClass<QVDreamPlanSavingMoneyBuilder>();
}

void QVDreamPlanSavingMoneyBuilder::buildPostDataWithDreamPlanId(const std::string& dreamPlanId,
                                                                 const std::string& payToken,
                                                                 const std::string& savedMoney) {
    // The amount is sent exactly as passed, with no check or formatting here, so the caller
    // supplies the finished yuan text.
    setPostData(QVUserAccount::sharedUserAccount().postDataWithUserInfo() + "&" +
                QVBaseLibCommon::statistics() + "&" +
                formPair("packageName", QVAppInfo::packageName()) + "&" +
                formPair("dreamPlanId", dreamPlanId) + "&" + formPair("payToken", payToken) + "&" +
                formPair("savedMoney", savedMoney));
}

QVDreamPlanSavingMoneyParser::QVDreamPlanSavingMoneyParser()
    : dialogFinishedItem_(std::make_shared<QVDreamPlanDetailDialogFinishedItem>()) {}

std::shared_ptr<QVDreamPlanSavingMoneyParser>
QVDreamPlanSavingMoneyParser::jsonParserWithSelfClass() {
    return jsonParserWithClass<QVDreamPlanSavingMoneyParser>();
}

void QVDreamPlanSavingMoneyParser::parseData(const nlohmann::json& data) {
    if (!data.is_object()) return;
    // A reply without a status reads as 0, which is neither still saving nor goal reached.
    dreamStatus_ = unsignedIntegerValueForKey(data, "dreamStatus", 0);
    successDescription_ = stringValueForKey(data, "savingSuccessDescription");
    // The parser is shared: without "completionInfo" the dialog's texts are empty, never
    // those of an earlier reply.
    const auto info =
        dictionaryValueForKey(data, "completionInfo").value_or(nlohmann::json::object());
    // The record is overwritten in place and not replaced, so pointers handed out earlier stay
    // valid but show the new reply.
    auto& item = *dialogFinishedItem_;
    item.title = stringValueForKey(info, "title");
    item.subTitle = stringValueForKey(info, "subTitle");
    item.operationContent = stringValueForKey(info, "operationContent");
    item.showOperationStatus = integerValueForKey(info, "showOperationStatus", 0);
}

// ---- Stop

std::optional<nlohmann::json> QVDreamPlanStopRequest::requestParameters() const {
    // Both variants carry the same five keys and leave the unused ones empty. With a token, time
    // and sign are blank.
    if (!payToken_.empty()) {
        return nlohmann::json{{"dreamPlanId", dreamPlanId_},
                              {"payToken", payToken_},
                              {"time", ""},
                              {"sign", ""},
                              {"type", 2}};
    }
    // Without a password the server checks the plan id signed with the second it was sent.
    const auto now = static_cast<std::uint64_t>(QVDate::currentSystemTimeInterval());
    // Time and sign are both derived from the one value of now. Reading the clock twice could
    // straddle a second, and the signature would then not match the time sent. The id and the time
    // text are joined without a separator before hashing.
    return nlohmann::json{
        {"dreamPlanId", dreamPlanId_},
        {"payToken", ""},
        {"time", QVDate::timeStringFromIntegerTime(now)},
        {"sign", QVAppSign::md5Hash(dreamPlanId_ + QVDate::signTimeStringFromIntegerTime(now))},
        {"type", 1}};
}

void QVDreamPlanStopParser::parseData(const std::optional<nlohmann::json>& data) {
    // Without an object the previous result texts remain. Otherwise each line is rebuilt, its
    // label included even if the value is empty.
    if (!data || !data->is_object()) return;
    auto& item = *stopResultItem_;
    item.title = stringValueForKey(*data, "stopResultTitle");
    item.subTitle = stringValueForKey(*data, "stopResultSubTitle");
    item.stopDescription = stringValueForKey(*data, "stopDreamPlanDescription");
    item.dreamPlanStopTime = "梦想终止时间: " + stringValueForKey(*data, "dreamPlanStopTime");
    item.dreamPlanCreateTime = "梦想添加时间: " + stringValueForKey(*data, "dreamPlanCreateTime");
    item.savedMoney =
        "已攒入金额: " + dreamStopSavedAmount(stringValueForKey(*data, "savedMoney")) + "元";
}
