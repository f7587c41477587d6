/*
 * Turns the arguments of the withdrawal steps into request paths and JSON bodies, and turns the
 * replies into records for the pages. A request is built by its static maker and then only read,
 * while a parser keeps the records of the last reply it accepted and hands them out through shared
 * pointers. Each parseData fills local records first and moves them into the members at its end,
 * so the getters go from one reply to the next in a single step. Nested parts of a reply are
 * optional: a missing one leaves its fields at their defaults, and list elements of the wrong kind
 * are skipped.
 */
#include "QVWithdrawals/Model/QVWithdrawalsRequests.h"

#include "QVBaseLib/QVCommon/QVSafety.h"
#include "QVTradeResult/Model/QVTradeResultRecords.h"

using namespace QVSafety;

// ---- Records

void QVWithdrawalInfoItem::setJsonData(const std::optional<nlohmann::json>& data) {
    // On the new record that QVWithdrawalsParser passes in, leaving early means every field keeps
    // its default from the declaration.
    if (!data || !data->is_object()) return;
    const auto& d = *data;
    minWithdrawAmount = stringValueForKey(d, "minWithdrawAmount");
    currentAssets = stringValueForKey(d, "currentAssets");
    singleDayWithdrawAmount = stringValueForKey(d, "singleDayWithdrawAmount");
    singleDaySurplusAmount = stringValueForKey(d, "singleDaySurplusAmount");
    maxWithdrawAmount = stringValueForKey(d, "maxWithdrawAmount");
    encodeName = stringValueForKey(d, "encodeName");
    isBindCard = integerValueForKey(d, "isBindCard", 0);
    // The value is read signed and then converted, so 2 stays 2 but -1 would become
    // 18446744073709551615. Compare this field with exact states rather than with "less than"
    // tests.
    approvalStatus = static_cast<std::uint64_t>(integerValueForKey(d, "approvalStatus", 0));
    paymentPasswordStatus =
        static_cast<std::uint64_t>(integerValueForKey(d, "paymentPasswordStatus", 0));
    availableWithDrawCount = integerValueForKey(d, "availableWithDrawCount", 0);
    feeDescription = stringValueForKey(d, "feeDescription");
    secondInvestmentTip = stringValueForKey(d, "secondInvestmentTip");
    fastWithdrawalCount = integerValueForKey(d, "fastWithdrawalCount", 0);
    fastWithdrawalTip = stringValueForKey(d, "fastWithdrawalTip");
    historicalPaymentRate = doubleValueForKey(d, "historicalPaymentRate", 0.0);
    // The credit-card link sits in an object of its own. Without that object, jumpType and linkUrl
    // are not touched, which on a new record means 0 and no value.
    if (auto credit = dictionaryValueForKey(d, "creditCardObject")) {
        jumpType = integerValueForKey(*credit, "jumpType", 0);
        // The nullopt fallback suits the optional field: a missing link stays "no value" instead
        // of turning into a text.
        linkUrl = stringValueForKey(*credit, "linkUrl", std::nullopt);
    }
}

// Fills the banner from the nested "withdrawalOperation" object, not from the whole reply. Only
// operationShowType 1 makes the banner cell take up height, so the fallback of 0 keeps the banner
// away when the key is missing.
void QVWithdrawalOperationItem::setJsonData(const std::optional<nlohmann::json>& data) {
    if (!data || !data->is_object()) return;
    operationShowType = integerValueForKey(*data, "operationShowType", 0);
    operationDes = stringValueForKey(*data, "operationDes");
    operationLinkUrl = stringValueForKey(*data, "operationLinkUrl");
    operationImageUrl = stringValueForKey(*data, "operationImageUrl");
}

// ---- Requests

std::string QVLoadWithdrawalsRequest::requestUrl() const { return "v1/cash/withdrawals"; }

// The amount is fixed here: the class has a getter but no setter, so the body built later by
// requestParameters matches what the caller passed in.
std::shared_ptr<QVCashSubmitRequest> QVCashSubmitRequest::initWithCashAmount(
    const std::optional<std::string>& cashAmount) {
    auto request = std::make_shared<QVCashSubmitRequest>();
    request->cashAmount_ = cashAmount.value_or("");
    return request;
}

std::string QVCashSubmitRequest::requestUrl() const { return "v1/cash/verify"; }

std::optional<nlohmann::json> QVCashSubmitRequest::requestParameters() const {
    // The JSON library reads a list of pairs that each begin with a string as an object, so this
    // one-pair list gives {"cashAmount":"100.00"} and not an array. The amount goes as text, which
    // avoids any rounding through a floating-point number.
    return nlohmann::json{{"cashAmount", cashAmount_}};
}

std::shared_ptr<QVPayActionRequest> QVPayActionRequest::initWithPayToken(
    const std::optional<std::string>& payToken, const std::optional<std::string>& cashAmount,
    std::int64_t passwordType) {
    auto request = std::make_shared<QVPayActionRequest>();
    request->payToken_ = payToken.value_or("");
    request->cashAmount_ = cashAmount.value_or("");
    request->passwordType_ = passwordType;
    return request;
}

std::string QVPayActionRequest::requestUrl() const { return "v1/cash/apply"; }

std::optional<nlohmann::json> QVPayActionRequest::requestParameters() const {
    // passwordType goes as a JSON number and the other two as texts, for example
    // {"cashAmount":"100.00","passwordType":1,"payToken":"abc"}.
    return nlohmann::json{
        {"cashAmount", cashAmount_}, {"payToken", payToken_}, {"passwordType", passwordType_}};
}

// Takes the ids already joined into one text; nothing here splits or checks them, so the separator
// is the caller's duty.
std::shared_ptr<QVUserQuestionnaireSubmitRequest>
QVUserQuestionnaireSubmitRequest::initWithAnswerIds(const std::optional<std::string>& answerIds) {
    auto request = std::make_shared<QVUserQuestionnaireSubmitRequest>();
    request->answerIds_ = answerIds.value_or("");
    return request;
}

std::string QVUserQuestionnaireSubmitRequest::requestUrl() const {
    return "v1/user/questionnaire/answer";
}

std::optional<nlohmann::json> QVUserQuestionnaireSubmitRequest::requestParameters() const {
    return nlohmann::json{{"answerIds", answerIds_}};
}

// ---- Parsers

QVWithdrawalsParser::QVWithdrawalsParser()
    : withdrawalNormalHeadItem_(std::make_shared<QVWithdrawalNormalHeadItem>()),
      withdrawalOperationItem_(std::make_shared<QVWithdrawalOperationItem>()),
      withdrawalRuleItem_(std::make_shared<QVWithdrawalRuleItem>()),
      withdrawalInfoItem_(std::make_shared<QVWithdrawalInfoItem>()) {}

// Spreads one reply over four records. The info record and the head record both read the balance,
// the day's remaining amount and the tip from the same top-level keys, so a renamed key has to be
// changed in both places.
void QVWithdrawalsParser::parseData(const std::optional<nlohmann::json>& data) {
    if (!data || !data->is_object()) return;
    const auto& d = *data;

    auto info = std::make_shared<QVWithdrawalInfoItem>();
    info->setJsonData(d);

    auto head = std::make_shared<QVWithdrawalNormalHeadItem>();
    // The nullopt fallbacks let the head cell tell a missing value from a sent one: it leaves its
    // balance label or its placeholder alone when the field has no value.
    head->singleDaySurplusAmount = stringValueForKey(d, "singleDaySurplusAmount", std::nullopt);
    head->currentAssets = stringValueForKey(d, "currentAssets", std::nullopt);
    head->secondInvestmentTip = stringValueForKey(d, "secondInvestmentTip", std::nullopt);
    // With no bound card in the reply, the bank fields stay without a value. The head cell then
    // reads the card number as "" and does not write its bank label.
    if (auto card = dictionaryValueForKey(d, "bindCardInfo")) {
        head->bankIconImageUrl = stringValueForKey(*card, "bankIconImageUrl", std::nullopt);
        head->bankName = stringValueForKey(*card, "bankName", std::nullopt);
        head->cardNumber = stringValueForKey(*card, "cardNumber", std::nullopt);
    }

    auto operation = std::make_shared<QVWithdrawalOperationItem>();
    // The empty object stands in for a missing banner, so setJsonData still runs through its
    // fallbacks and the show type ends as 0.
    operation->setJsonData(
        dictionaryValueForKey(d, "withdrawalOperation", nlohmann::json::object()));

    auto rule = std::make_shared<QVWithdrawalRuleItem>();
    if (auto rules = arrayValueForKey(d, "cashRule")) {
        for (const auto& element : *rules) {
            // Reading a non-string element with get would throw a type error and abandon the whole
            // parse, so such elements are passed over. For example, ["A", 5, "B"] gives "A", two
            // line breaks, "B", two line breaks.
            if (!element.is_string()) continue;
            rule->tips += element.get<std::string>();
            rule->tips += "\n\n";
        }
    }

    // The members change only from here on. An exception thrown further up leaves all four records
    // of the previous reply in place, never a mixture of two replies.
    withdrawalInfoItem_ = std::move(info);
    withdrawalNormalHeadItem_ = std::move(head);
    withdrawalOperationItem_ = std::move(operation);
    withdrawalRuleItem_ = std::move(rule);
}

// The empty record means turnOutTipsItem() returns a usable pointer even before the first reply
// has been parsed.
QVCashSubmitParser::QVCashSubmitParser()
    : turnOutTipsItem_(std::make_shared<QVWithdrawalTurnOutTipsItem>()) {}

// A reply object without "turnOutTipsInfo" still replaces the record. Its show type is then 0, so
// a tip from an earlier amount is not shown for this one.
void QVCashSubmitParser::parseData(const std::optional<nlohmann::json>& data) {
    if (!data || !data->is_object()) return;
    auto tips = std::make_shared<QVWithdrawalTurnOutTipsItem>();
    if (auto info = dictionaryValueForKey(*data, "turnOutTipsInfo")) {
        tips->turnOutTipsShowType = integerValueForKey(*info, "turnOutTipsShowType", 0);
        tips->turnOutTipsDescription = stringValueForKey(*info, "turnOutTipsDescription");
    }
    turnOutTipsItem_ = std::move(tips);
}

// Both records exist from the start, so their getters do not return null before a reply arrives;
// the row list simply starts empty.
QVPayActionParser::QVPayActionParser()
    : withdrawalResultItem_(std::make_shared<QVWithdrawalResultItem>()),
      withdrawalRemarkItem_(std::make_shared<QVWithdrawalRemarkItem>()) {}

// Reads three independent parts: the result with its questionnaire, the remark, and the
// description rows. Any of them may be missing without affecting the others.
void QVPayActionParser::parseData(const std::optional<nlohmann::json>& data) {
    if (!data || !data->is_object()) return;
    const auto& d = *data;

    auto result = std::make_shared<QVWithdrawalResultItem>();
    // The key and the field differ in name here: "showSchedule" fills scheduleShowType, and
    // further down the "showType" of the tips fills withdrawalTipsShowType.
    result->scheduleShowType = integerValueForKey(d, "showSchedule", 0);
    result->withdrawResultId = stringValueForKey(d, "withdrawResultId");
    if (auto tips = dictionaryValueForKey(d, "withdrawResultTips")) {
        result->withdrawalTipsShowType = integerValueForKey(*tips, "showType", 0);
        result->questionContent = stringValueForKey(*tips, "questionContent");
        if (auto options = arrayValueForKey(*tips, "optionList")) {
            for (const auto& element : *options) {
                // Only objects can hold an id and a name. Kept options stay in the order of the
                // reply, so the list may be shorter than "optionList" but is not rearranged.
                if (!element.is_object()) continue;
                auto option = std::make_shared<QVWithdrawalQuestionnaireItem>();
                option->optionId = stringValueForKey(element, "optionId");
                option->optionName = stringValueForKey(element, "optionName");
                result->questionnaireItemList.push_back(std::move(option));
            }
        }
    }

    auto remark = std::make_shared<QVWithdrawalRemarkItem>();
    // Set before the lookup so that 2 also holds when "remarkInfo" is missing altogether; the
    // fallback inside the block covers an object that lacks just this number.
    remark->numberPerLine = 2;
    if (auto info = dictionaryValueForKey(d, "remarkInfo")) {
        remark->showType = static_cast<std::uint64_t>(integerValueForKey(*info, "showType", 0));
        remark->remarkTitle = stringValueForKey(*info, "remarkTitle");
        remark->buttonText = stringValueForKey(*info, "buttonText");
        remark->numberPerLine = integerValueForKey(*info, "numberPerLine", 2);
        if (auto labels = arrayValueForKey(*info, "labelList")) {
            for (const auto& element : *labels) {
                // The key test keeps an object without "labelContent" from adding an entry of its
                // own to the list.
                if (!element.is_object() || !element.contains("labelContent")) continue;
                remark->labelList.push_back(stringValueForKey(element, "labelContent"));
            }
        }
    }

    // A row's place is its place in the whole array, skipped elements included.
    QVAddRateHandleResultItemList rows;
    if (auto list = arrayValueForKey(d, "descriptionList")) {
        const std::size_t count = list->size();
        for (std::size_t i = 0; i < count; ++i) {
            auto row = QVAddRateHandleResultItem::fromJSON((*list)[i]);
            if (!row) continue;
            row->subTitleColorType = 0;
            // The type marks the place: 0 first, 1 between, 2 last. Three elements give 0, 1, 2;
            // if the middle one cannot be read, the rows are 0 and 2. The test for the first place
            // wins, so a single element gets 0. If the last element is skipped, no row gets 2.
            row->cellType = i == 0 ? 0 : (i + 1 == count ? 2 : 1);
            rows.push_back(std::move(row));
        }
    }
    // Stands outside the block on purpose of order: a reply without "descriptionList" moves in an
    // empty list and so clears the rows of the previous reply.
    handleResultItemList_ = std::move(rows);
    withdrawalResultItem_ = std::move(result);
    withdrawalRemarkItem_ = std::move(remark);
}
