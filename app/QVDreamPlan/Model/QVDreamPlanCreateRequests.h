#pragma once
// Making a new dream plan, older protocol:
//  - the creation settings "plan/v2/loadDreamPlanSettingData" (connection type 415): the
//    first category (its id, name, picture and sub tags) and the web links;
//  - the sensitive-word check of an own title "checkSensitiveWords" (439), read by the
//    wizard from the raw reply: "control"."error" as text "0" passes;
//  - the creation "plan/v2/createDreamPlan" (416): the new plan's id and success text.
//
// Every form value is percent-escaped (QVJsonBuilder::formPair), so a title with "&", "="
// or "+" arrives as typed and cannot add fields to the body.
//
// Builders and parsers are the reused instances of the per-class cache and their records
// live as long as they do: a setting reply without categories keeps the previous category
// data and tags, an empty sub-tag list keeps the previous tags, and a create reply without
// a "data" object keeps the previous plan id and text. Main thread only.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "QVBaseLib/QVJsonProtocol/QVJsonBuilder.h"
#include "QVBaseLib/QVJsonProtocol/QVJsonParser.h"
#include "QVBaseLib/QVNetworkLib/QVNetworkDefines.h"
#include "QVBaseLib/QVUtils/QVMoney.h"

inline constexpr QVConnectionType QVConnectionTypeDreamPlanSetting = 415;
inline constexpr QVConnectionType QVConnectionTypeDreamPlanCreate = 416;
inline constexpr QVConnectionType QVConnectionTypeCheckSensitiveWords = 439;
inline constexpr const char KQVDreamPlanSettingPath[] = "plan/v2/loadDreamPlanSettingData";
inline constexpr const char KQVCheckSensitiveWordsPath[] = "checkSensitiveWords";
inline constexpr const char KQVDreamPlanCreatePath[] = "plan/v2/createDreamPlan";
// The create refusal the wizard shows as a failure mark.
inline constexpr long KQVDreamPlanCreateRefusedError = -4001;

// The first category of the setting reply, plus the goal and period the user chose.
struct QVDreamPlanSettingItem {
    std::string dreamTypeId;
    std::string dreamTypeName;
    // The wizard's background picture.
    std::string dreamTypeImageUrl;
    std::string otherDreamsUrl;
    std::string dreamPlanIntroduceUrl;
    // Set by the wizard: the goal (whole hundreds of yuan) and the months, "1" to "24".
    QVMoney dreamPlanAmount;
    std::string dreamPlanPeriod;
};

// The sub tags, index for index in the server's order.
struct QVDreamPlanSettingDreamTagItem {
    std::vector<std::string> tagList;
    std::vector<std::string> tagIdList;
};

struct QVDreamPlanSettingDescriptionItem {
    std::string descriptionText;
};

struct QVDreamPlanCreatItem {
    std::string dreamPlanId;
    std::string successDescription;
};

class QVDreamPlanSettingBuilder : public QVJsonBuilder {
  public:
    QVDreamPlanSettingBuilder();
    static std::shared_ptr<QVDreamPlanSettingBuilder> jsonBuilderWithSelfClass();
    void buildPostData() override;
};

class QVDreamPlanSettingCheckSensitiveWordsBuilder : public QVJsonBuilder {
  public:
    QVDreamPlanSettingCheckSensitiveWordsBuilder();
    static std::shared_ptr<QVDreamPlanSettingCheckSensitiveWordsBuilder> jsonBuilderWithSelfClass();
    void buildPostDataWithCheckingString(const std::string& checkingString);
};

class QVDreamPlanCreatBuilder : public QVJsonBuilder {
  public:
    QVDreamPlanCreatBuilder();
    static std::shared_ptr<QVDreamPlanCreatBuilder> jsonBuilderWithSelfClass();
    using QVJsonBuilder::buildPostData;
    // goalMoney goes out with two decimals ("1200.00"), goalDate as the months' text.
    void buildPostData(const std::string& dreamTypeId, const std::string& dreamTypeName,
                       const std::string& dreamDescription, QVMoney goalMoney,
                       const std::string& goalDate, const std::string& subTagId);
};

class QVDreamPlanSettingParser : public QVJsonParser {
  public:
    QVDreamPlanSettingParser();
    static std::shared_ptr<QVDreamPlanSettingParser> jsonParserWithSelfClass();
    void parseData(const nlohmann::json& data) override;

    std::shared_ptr<QVDreamPlanSettingItem> settingItem() const { return settingItem_; }
    std::shared_ptr<QVDreamPlanSettingDreamTagItem> dreamTagItem() const { return dreamTagItem_; }
    std::shared_ptr<QVDreamPlanSettingDescriptionItem> descriptionItem() const {
        return descriptionItem_;
    }

  private:
    std::shared_ptr<QVDreamPlanSettingItem> settingItem_;
    std::shared_ptr<QVDreamPlanSettingDreamTagItem> dreamTagItem_;
    std::shared_ptr<QVDreamPlanSettingDescriptionItem> descriptionItem_;
};

class QVDreamPlanCreatParser : public QVJsonParser {
  public:
    QVDreamPlanCreatParser();
    static std::shared_ptr<QVDreamPlanCreatParser> jsonParserWithSelfClass();
    void parseData(const nlohmann::json& data) override;

    std::shared_ptr<QVDreamPlanCreatItem> dreamPlanCreatItem() const { return dreamPlanCreatItem_; }

  private:
    std::shared_ptr<QVDreamPlanCreatItem> dreamPlanCreatItem_;
};

// Whether a raw sensitive-word reply lets the title pass, and the text to show when not.
struct QVDreamPlanSensitiveWordsResult {
    bool passed = false;
    std::string message;
    static QVDreamPlanSensitiveWordsResult fromReply(const nlohmann::json& reply);
};

// The goal amount rules of the wizard's amount page: 500 to 200,000 yuan, whole hundreds.
struct QVDreamPlanSettingAmountRules {
    static constexpr std::int64_t kMinimumYuan = 500;
    static constexpr std::int64_t kMaximumYuan = 200000;
    static constexpr std::int64_t kStepYuan = 100;
    static constexpr std::int64_t kStartYuan = 100;
    static constexpr std::int64_t kEmptyFieldYuan = 10000;
    static constexpr const char* kBelowMinimum = "最少须设置500.00元哦~";
    static constexpr const char* kAboveMaximum = "最多可设置200,000.00元哦~";
    static constexpr const char* kNotHundreds = "梦想金额需为100的整数倍哦~";

    struct Check {
        bool valid = false;
        // Empty when valid.
        std::string warning;
    };
    // Bounds are inclusive.
    static Check validate(QVMoney amount);
    // A settled ruler value: the nearest whole hundred (halves away from zero), at least 500.
    static QVMoney settledAmount(QVMoney amount);
};

// The period wheel: "1" to "24" months; it opens on the third row (3 months).
struct QVDreamPlanSettingPeriodRules {
    static constexpr long kMonths = 24;
    static constexpr long kDefaultRow = 2;
    static std::vector<std::string> periodTexts();
};
