/*
 * Builds the form bodies for loading the creation settings, checking an own title and creating a
 * dream plan, and turns the replies into records for the wizard. Each builder's constructor fixes
 * its path, and a later build call joins the user info, the statistics and the request's fields
 * with "&". The two parsers create their records once, in the constructor, and write later replies
 * into the same objects, so a pointer taken earlier shows the newest reply. The sensitive-word
 * result comes from the raw reply instead, and the amount and period rules are static functions
 * that keep no state.
 */
#include "QVDreamPlan/Model/QVDreamPlanCreateRequests.h"

#include "QVBaseLib/QVCommon/QVAppInfo.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVSafety.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVJsonProtocol/QVFormText.h"

using namespace QVSafety;

namespace {

// Reduces a json scalar to one text form so that fromReply needs a single comparison: 0, "0" and
// false all become "0". Null, arrays and objects give an empty text, which matches no code.
std::string dreamCreateTextOf(const nlohmann::json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number_integer()) return std::to_string(value.get<std::int64_t>());
    if (value.is_number_unsigned()) return std::to_string(value.get<std::uint64_t>());
    if (value.is_boolean()) return value.get<bool>() ? "1" : "0";
    // A float keeps its json spelling, so 0.0 becomes "0.0" and does not equal "0" in fromReply.
    if (value.is_number_float()) {
        nlohmann::json copy = value;
        return copy.dump();
    }
    return {};
}

}  // namespace

// ---- Builders

QVDreamPlanSettingBuilder::QVDreamPlanSettingBuilder() { setRequestPath(KQVDreamPlanSettingPath); }

std::shared_ptr<QVDreamPlanSettingBuilder> QVDreamPlanSettingBuilder::jsonBuilderWithSelfClass() {
    return jsonBuilderWithClass<QVDreamPlanSettingBuilder>();
}

void QVDreamPlanSettingBuilder::buildPostData() {
    setPostData(QVUserAccount::sharedUserAccount().postDataWithUserInfo() + "&" +
                QVBaseLibCommon::statistics() + "&" +
                formPair("packageName", QVAppInfo::packageName()));
}

QVDreamPlanSettingCheckSensitiveWordsBuilder::QVDreamPlanSettingCheckSensitiveWordsBuilder() {
    setRequestPath(KQVCheckSensitiveWordsPath);
}

std::shared_ptr<QVDreamPlanSettingCheckSensitiveWordsBuilder>
QVDreamPlanSettingCheckSensitiveWordsBuilder::jsonBuilderWithSelfClass() {
    return jsonBuilderWithClass<QVDreamPlanSettingCheckSensitiveWordsBuilder>();
}

// Takes the text as an argument and does not override buildPostData(), so callers must use this
// method to get checkingString into the body.
void QVDreamPlanSettingCheckSensitiveWordsBuilder::buildPostDataWithCheckingString(
    const std::string& checkingString) {
    setPostData(QVUserAccount::sharedUserAccount().postDataWithUserInfo() + "&" +
                QVBaseLibCommon::statistics() + "&" +
                formPair("packageName", QVAppInfo::packageName()) + "&" +
                QVFormTextPair("checkingString", checkingString));
}

QVDreamPlanCreatBuilder::QVDreamPlanCreatBuilder() { setRequestPath(KQVDreamPlanCreatePath); }

std::shared_ptr<QVDreamPlanCreatBuilder> QVDreamPlanCreatBuilder::jsonBuilderWithSelfClass() {
    return jsonBuilderWithClass<QVDreamPlanCreatBuilder>();
}

// An overload, not an override: only this six-argument form adds the plan's fields. It applies no
// amount rule itself; QVDreamPlanSettingAmountRules::validate is a separate step for the caller.
void QVDreamPlanCreatBuilder::buildPostData(const std::string& dreamTypeId,
                                            const std::string& dreamTypeName,
                                            const std::string& dreamDescription, QVMoney goalMoney,
                                            const std::string& goalDate,
                                            const std::string& subTagId) {
    // The statistics stand between the package name and the sub tag in this body.
    setPostData(QVUserAccount::sharedUserAccount().postDataWithUserInfo() + "&" +
                formPair("dreamTypeId", dreamTypeId) + "&" +
                QVFormTextPair("dreamTypeName", dreamTypeName) + "&" +
                QVFormTextPair("dreamDescription", dreamDescription) + "&" +
                formPair("goalMoney", goalMoney.text()) + "&" + formPair("goalDate", goalDate) +
                "&" + formPair("packageName", QVAppInfo::packageName()) + "&" +
                QVBaseLibCommon::statistics() + "&" + formPair("subTagId", subTagId));
}

// ---- Parsers

QVDreamPlanSettingParser::QVDreamPlanSettingParser()
    : settingItem_(std::make_shared<QVDreamPlanSettingItem>()),
      dreamTagItem_(std::make_shared<QVDreamPlanSettingDreamTagItem>()),
      descriptionItem_(std::make_shared<QVDreamPlanSettingDescriptionItem>()) {}

std::shared_ptr<QVDreamPlanSettingParser> QVDreamPlanSettingParser::jsonParserWithSelfClass() {
    return jsonParserWithClass<QVDreamPlanSettingParser>();
}

void QVDreamPlanSettingParser::parseData(const nlohmann::json& data) {
    // Leaves before the first write, so a reply that is not an object changes none of the three
    // records.
    if (!data.is_object()) return;
    auto& setting = *settingItem_;
    // Written for any object reply: a missing link becomes empty here, unlike the category fields
    // below, which survive a reply without categories.
    setting.dreamPlanIntroduceUrl = stringValueForKey(data, "dreamPlanIntroduceUrl", "");
    // Only the first category is offered; without one the previous category stays.
    const auto categories = arrayValueForKey(data, "dreamOfCategoryList");
    if (categories && !categories->empty() && (*categories)[0].is_object()) {
        const auto& category = (*categories)[0];
        // Once a category is present its fields are replaced together, so a key it lacks becomes
        // empty and does not mix with the previous category.
        setting.otherDreamsUrl = stringValueForKey(category, "otherDreamsUrl", "");
        setting.dreamTypeId = stringValueForKey(category, "dreamTypeId", "");
        setting.dreamTypeName = stringValueForKey(category, "dreamTypeName", "");
        setting.dreamTypeImageUrl = stringValueForKey(category, "dreamTypeImageUrl", "");
        const auto tags = arrayValueForKey(category, "subTagList");
        if (tags && !tags->empty()) {
            // Cleared in place, because the tag record is shared with whoever holds
            // dreamTagItem(). A non-empty list holding no objects therefore leaves both lists
            // empty.
            dreamTagItem_->tagList.clear();
            dreamTagItem_->tagIdList.clear();
            for (const auto& tag : *tags) {
                // Names and ids stay paired: a non-object entry adds to neither list.
                if (!tag.is_object()) continue;
                dreamTagItem_->tagList.push_back(stringValueForKey(tag, "subTagName", ""));
                dreamTagItem_->tagIdList.push_back(stringValueForKey(tag, "subTagId", ""));
            }
        }
    }
    // Stands outside the category check, so the description follows the reply even when the
    // category and tags are kept.
    descriptionItem_->descriptionText = stringValueForKey(data, "bottomDescription", "");
}

QVDreamPlanCreatParser::QVDreamPlanCreatParser()
    : dreamPlanCreatItem_(std::make_shared<QVDreamPlanCreatItem>()) {}

std::shared_ptr<QVDreamPlanCreatParser> QVDreamPlanCreatParser::jsonParserWithSelfClass() {
    return jsonParserWithClass<QVDreamPlanCreatParser>();
}

void QVDreamPlanCreatParser::parseData(const nlohmann::json& data) {
    if (!data.is_object()) return;
    // An object without these keys empties both texts; only a non-object reply keeps the earlier
    // plan's id.
    dreamPlanCreatItem_->dreamPlanId = stringValueForKey(data, "dreamPlanId", "");
    dreamPlanCreatItem_->successDescription = stringValueForKey(data, "successDescription", "");
}

// ---- Sensitive words

QVDreamPlanSensitiveWordsResult QVDreamPlanSensitiveWordsResult::fromReply(
    const nlohmann::json& reply) {
    // Starts as refused with an empty message, and the early returns below hand out exactly that
    // for a malformed reply.
    QVDreamPlanSensitiveWordsResult result;
    if (!reply.is_object()) return result;
    const auto control = reply.find("control");
    if (control == reply.end() || !control->is_object()) return result;
    const auto error = control->find("error");
    // Only an explicit 0 passes; a missing code is a refusal.
    result.passed = error != control->end() && dreamCreateTextOf(*error) == "0";
    if (!result.passed) result.message = stringValueForKey(*control, "message", "");
    return result;
}

// ---- Amount and period

QVDreamPlanSettingAmountRules::Check QVDreamPlanSettingAmountRules::validate(QVMoney amount) {
    // The bounds come before the step, so 450 yuan is reported as below the minimum, not as a
    // broken hundred.
    if (amount < QVMoney::fromFen(kMinimumYuan * 100)) return {false, kBelowMinimum};
    if (amount > QVMoney::fromFen(kMaximumYuan * 100)) return {false, kAboveMaximum};
    // Works in fen, so odd fen are caught too: 1,200.50 yuan is 120050 fen, which leaves 50 when
    // divided by 10000.
    if (amount.fen() % (kStepYuan * 100) != 0) return {false, kNotHundreds};
    return {true, {}};
}

// Rounds first and raises to the minimum afterwards. The maximum is not applied here; validate
// reports it.
QVMoney QVDreamPlanSettingAmountRules::settledAmount(QVMoney amount) {
    const std::int64_t hundredFen = kStepYuan * 100;
    std::int64_t fen = amount.fen();
    if (fen < 0) fen = 0;
    // The nearest whole hundred, halves up (the amount is never negative here).
    std::int64_t rounded = (fen + hundredFen / 2) / hundredFen * hundredFen;
    if (rounded < kMinimumYuan * 100) rounded = kMinimumYuan * 100;
    return QVMoney::fromFen(rounded);
}

std::vector<std::string> QVDreamPlanSettingPeriodRules::periodTexts() {
    std::vector<std::string> texts;
    // Row n holds the text of n + 1, which is why kDefaultRow 2 opens on "3".
    for (long month = 1; month <= kMonths; ++month) texts.push_back(std::to_string(month));
    return texts;
}
