// The creation requests: the three older-protocol bodies (escaped values, field order), the
// setting and create readers with their reused records, the sensitive-word reply, the goal
// amount rules, the period texts and the own-title limit.

#include <gtest/gtest.h>

#include "QVDreamPlan/Controller/QVDreamPlanSettingTitleViewController.h"
#include "QVDreamPlan/Model/QVDreamPlanCreateRequests.h"
#include "QVDreamPlan/Model/QVDreamPlanPhotoTemplateRequests.h"
#include "tests/app/QVDreamPlan/QVDreamSaveInTestFixture.h"

namespace {

using nlohmann::json;

// Checks the creation requests and rules without opening a page: the cases hand a value or a
// hand-written JSON reply to a builder, reader or rule and compare what comes out. The body test
// makes a user first, because each body has to open with the account field. The two helpers below
// split a body into raw pairs and find a field's place, without unescaping anything. Reader tests
// send several replies to one parser, so the order of those calls is part of what they check. The
// rule tests need no fixture.
class QVDreamCreateRequestsTest : public QVDreamSaveInTestBase {};

// The body's fields in order, as "name=value" pairs (the account prefix left out).
std::vector<std::string> dreamCreateFields(const std::string& body) {
    // Values stay exactly as they are sent, so an escaped "%26" remains inside its field while a
    // raw "&" would start a new one.
    std::vector<std::string> fields;
    std::size_t start = 0;
    // The bound includes size() so that a trailing "&" still yields its last, empty field: for
    // "a=1&" the second round starts at 4, the size, and substr(4) gives "". An empty body gives
    // one empty field.
    while (start <= body.size()) {
        const auto end = body.find('&', start);
        fields.push_back(body.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return fields;
}

// Returns the place of the first field with this name, or npos. The "=" belongs to the match, so
// "goalDate" does not find "goalDateX=1", and rfind at position 0 looks only at the start of a
// field, so a name inside a value is not found.
std::size_t dreamCreateFieldIndex(const std::vector<std::string>& fields, const std::string& name) {
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i].rfind(name + "=", 0) == 0) return i;
    return std::string::npos;
}

TEST_F(QVDreamCreateRequestsTest, BodiesEscapeEveryValueInTheirOrder) {
    makeUser();
    auto setting = QVDreamPlanSettingBuilder::jsonBuilderWithSelfClass();
    setting->buildPostData();
    auto check = QVDreamPlanSettingCheckSensitiveWordsBuilder::jsonBuilderWithSelfClass();
    // The text holds the three characters with a meaning in a form body: a raw "&" would end the
    // field, "=" would split name from value and "+" would be read as a space.
    check->buildPostDataWithCheckingString("a&goalMoney=1+1");
    auto create = QVDreamPlanCreatBuilder::jsonBuilderWithSelfClass();
    // 120000 fen are 1200 yuan, expected in the body as "1200.00". The empty last argument must
    // still send its field, as "subTagId=".
    create->buildPostData("1", "我的梦想", "去冰岛&x=1", QVMoney::fromFen(120000), "6", "");

    struct Case {
        std::shared_ptr<QVJsonBuilder> builder;
        const char* path;
        std::vector<std::string> ordered;  // fields that must follow each other in this order
    };
    const Case cases[] = {
        {setting, "plan/v2/loadDreamPlanSettingData", {"statistics", "packageName"}},
        {check, "checkSensitiveWords", {"statistics", "packageName", "checkingString"}},
        {create,
         "plan/v2/createDreamPlan",
         {"dreamTypeId", "dreamTypeName", "dreamDescription", "goalMoney", "goalDate",
          "packageName", "statistics", "subTagId"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const auto& url = c.builder->requestURL();
        // Only the end of the URL is compared, so the host in front of the path does not matter.
        EXPECT_EQ(url.substr(url.size() - std::string(c.path).size()), c.path);
        const auto fields = dreamCreateFields(c.builder->postData());
        EXPECT_EQ(c.builder->postData().rfind("userId=", 0), 0u);
        // Index 0 is the place of userId, so the first named field must already come after it.
        // Other fields may stand in between; only the order counts.
        std::size_t last = 0;
        for (const auto& name : c.ordered) {
            const auto at = dreamCreateFieldIndex(fields, name);
            // This has to end the test: npos is the greatest size_t, so it would pass the order
            // check below and then make the later names fail.
            ASSERT_NE(at, std::string::npos) << name << " in " << c.builder->postData();
            EXPECT_GT(at, last) << name;
            last = at;
        }
    }
    // Typed text cannot add fields: its "&", "=" and "+" are escaped, the rest goes as it is.
    const auto checkFields = dreamCreateFields(check->postData());
    // The index is used unchecked because the loop above has already ended the test if the field
    // is missing.
    EXPECT_EQ(checkFields[dreamCreateFieldIndex(checkFields, "checkingString")],
              "checkingString=a%26goalMoney%3D1%2B1");
    // With a raw "&" the split would have found a second field here, "goalMoney=1+1".
    EXPECT_EQ(dreamCreateFieldIndex(checkFields, "goalMoney"), std::string::npos);
    const auto createFields = dreamCreateFields(create->postData());
    // Whole pairs are compared. The Chinese letters go out as plain UTF-8, and only "&x=1" behind
    // them changes, to "%26x%3D1".
    for (const char* expected : {"dreamDescription=去冰岛%26x%3D1", "goalMoney=1200.00",
                                 "goalDate=6", "subTagId=", "dreamTypeId=1"})
        EXPECT_NE(std::find(createFields.begin(), createFields.end(), expected), createFields.end())
            << expected << " in " << create->postData();
    EXPECT_EQ(dreamCreateFieldIndex(createFields, "x"), std::string::npos);
}

TEST_F(QVDreamCreateRequestsTest, SettingReaderKeepsPairsAndEarlierCategory) {
    auto parser = std::make_shared<QVDreamPlanSettingParser>();
    // Each reply gets the same successful control part, so only the data differs from one call to
    // the next.
    auto reply = [](const json& data) {
        return json{{"control", {{"type", 415}, {"error", 0}}}, {"data", data}};
    };
    parser->setSourceData(reply({{"dreamOfCategoryList", json::array()}}));
    EXPECT_EQ(parser->settingItem()->dreamTypeId, "") << "a first reply without categories";
    EXPECT_TRUE(parser->dreamTagItem()->tagList.empty());

    // In these initializer lists, braces that hold only pairs led by a string become an object and
    // others an array. The extra braces around the category therefore make a list of one object;
    // without them it would be a plain object.
    parser->setSourceData(reply({{"dreamPlanIntroduceUrl", "http://h/intro"},
                                 {"bottomDescription", "说明"},
                                 {"dreamOfCategoryList",
                                  {{{"dreamTypeId", 7},
                                    {"dreamTypeName", "梦想"},
                                    {"dreamTypeImageUrl", "http://h/p.png"},
                                    {"otherDreamsUrl", "http://h/o"},
                                    {"subTagList",
                                     {{{"subTagName", "旅行"}, {"subTagId", 11}},
                                      "junk",
                                      3,
                                      {{"subTagName", "自定义"}, {"subTagId", "19"}}}}}}}}));
    const auto setting = parser->settingItem();
    EXPECT_EQ(setting->dreamTypeId, "7") << "a number is taken as its text";
    EXPECT_EQ(setting->dreamTypeImageUrl, "http://h/p.png");
    EXPECT_EQ(setting->dreamPlanIntroduceUrl, "http://h/intro");
    EXPECT_EQ(parser->descriptionItem()->descriptionText, "说明");
    // The lists belong together by position: the tag at i has the id at i. "junk" and 3 stand
    // between the two objects, so a reader that skipped them in just one list would break the
    // pairing.
    EXPECT_EQ(parser->dreamTagItem()->tagList, (std::vector<std::string>{"旅行", "自定义"}));
    EXPECT_EQ(parser->dreamTagItem()->tagIdList, (std::vector<std::string>{"11", "19"}))
        << "entries that are not objects do not shift the pairs";

    // Without categories (or with an empty sub-tag list) the earlier ones stay.
    parser->setSourceData(reply({{"dreamPlanIntroduceUrl", "http://h/2"}}));
    // The pointers are compared, not the contents. Whoever holds the record sees later replies
    // through it, which the checks of setting below rely on.
    EXPECT_EQ(parser->settingItem(), setting) << "the same record object";
    EXPECT_EQ(setting->dreamTypeId, "7");
    EXPECT_EQ(setting->dreamPlanIntroduceUrl, "http://h/2");
    // The type id changes from 7 to 8 while the two earlier tags stay, so a category's id and its
    // tags are replaced independently.
    parser->setSourceData(
        reply({{"dreamOfCategoryList", {{{"dreamTypeId", "8"}, {"subTagList", json::array()}}}}}));
    EXPECT_EQ(setting->dreamTypeId, "8");
    EXPECT_EQ(parser->dreamTagItem()->tagList.size(), 2u);
}

TEST_F(QVDreamCreateRequestsTest, CreateAndSensitiveWordReplies) {
    auto create = std::make_shared<QVDreamPlanCreatParser>();
    create->setSourceData({{"control", {{"type", 416}, {"error", 0}}},
                           {"data", {{"dreamPlanId", 42}, {"successDescription", "好"}}}});
    EXPECT_EQ(create->dreamPlanCreatItem()->dreamPlanId, "42");
    EXPECT_EQ(create->dreamPlanCreatItem()->successDescription, "好");
    // After this refusal the old id 42 can still be read, so isSuccess(), not a filled
    // dreamPlanId, tells whether the latest creation worked.
    create->setSourceData({{"control", {{"type", 416}, {"error", -4001}, {"message", "多"}}}});
    EXPECT_EQ(create->dreamPlanCreatItem()->dreamPlanId, "42") << "no data keeps the record";
    EXPECT_FALSE(create->isSuccess());

    struct Case {
        json reply;
        bool passed;
        const char* message;
    };
    // Passing takes an error of 0 inside control, as a number or as text. A missing error, a 0
    // under data and a reply that is no object count as refused, and a missing message reads as
    // empty.
    const Case cases[] = {
        {{{"control", {{"error", 0}}}}, true, ""},
        {{{"control", {{"error", "0"}}}}, true, ""},
        {{{"control", {{"error", -4003}, {"message", "含有敏感词"}}}}, false, "含有敏感词"},
        {{{"control", {{"message", "没有结果"}}}}, false, "没有结果"},
        {{{"data", {{"error", 0}}}}, false, ""},
        {json::array(), false, ""},
    };
    for (const auto& c : cases) {
        const auto result = QVDreamPlanSensitiveWordsResult::fromReply(c.reply);
        EXPECT_EQ(result.passed, c.passed) << c.reply.dump();
        EXPECT_EQ(result.message, c.message) << c.reply.dump();
    }
}

TEST(QVDreamCreateRulesTest, AmountBoundsHundredsAndSettling) {
    using Rules = QVDreamPlanSettingAmountRules;
    struct Case {
        std::int64_t fen;
        bool valid;
        const char* warning;
    };
    // Amounts are in fen, so the bounds are 500 and 200000 yuan, both allowed. 49900 is 499 yuan,
    // too small and no whole hundred, and gets the minimum's warning, which therefore comes first.
    // 20010000 is a whole hundred, 200100 yuan, and fails by the maximum alone.
    const Case cases[] = {
        {0, false, Rules::kBelowMinimum},
        {49900, false, Rules::kBelowMinimum},
        {50000, true, ""},
        {125000, false, Rules::kNotHundreds},
        {120001, false, Rules::kNotHundreds},
        {20000000, true, ""},
        {20010000, false, Rules::kAboveMaximum},
    };
    for (const auto& c : cases) {
        const auto check = Rules::validate(QVMoney::fromFen(c.fen));
        EXPECT_EQ(check.valid, c.valid) << c.fen;
        EXPECT_EQ(check.warning, c.warning) << c.fen;
    }
    // Settling rounds to the nearest hundred yuan, a half going up, and then lifts to the minimum:
    // 1249 yuan gives 1200, 1250 gives 1300, and 300, though a whole hundred, gives 500.
    const std::pair<std::int64_t, std::int64_t> settled[] = {
        {124900, 120000}, {125000, 130000}, {30000, 50000},
        {10000, 50000},   {0, 50000},       {20000000, 20000000}};
    for (const auto& [in, out] : settled)
        EXPECT_EQ(Rules::settledAmount(QVMoney::fromFen(in)).fen(), out) << in;
}

TEST(QVDreamCreateRulesTest, PeriodsAndTitleLimit) {
    const auto periods = QVDreamPlanSettingPeriodRules::periodTexts();
    // A wrong size ends the test, as the reads below have no bounds check.
    ASSERT_EQ(periods.size(), 24u);
    EXPECT_EQ(periods.front(), "1");
    EXPECT_EQ(periods.back(), "24");
    // The default is a row, not a period: rows count from 0 and the texts from "1", so "3" stands
    // in row 2.
    EXPECT_EQ(periods[QVDreamPlanSettingPeriodRules::kDefaultRow], "3");

    using Title = QVDreamPlanSettingTitleViewController;
    // Each of these characters takes three bytes in UTF-8 but one UTF-16 unit. All 45 bytes come
    // back, so the limit of 15 does not count bytes.
    const std::string fifteen = "一二三四五六七八九十一二三四五";
    EXPECT_EQ(Title::limitedTitle(fifteen + "六"), fifteen);
    EXPECT_EQ(Title::limitedTitle("abcdefghijklmnop"), "abcdefghijklmno");
    // The 15th and 16th units are one emoji: it goes whole.
    const std::string fourteen = "abcdefghijklmn";
    // The emoji takes two units, 14 + 2 = 16, one too many. A cut at 15 would leave half of it,
    // which is no valid text, so 14 units remain.
    EXPECT_EQ(Title::limitedTitle(fourteen + "\xF0\x9F\x98\x80"), fourteen);
    EXPECT_EQ(Title::limitedTitle("短"), "短");
}

TEST(QVDreamCreateRulesTest, TemplateListReaderAndImageType) {
    QVPhotosTemplateListParser parser;
    parser.setDataDictionary(
        json{{"templateImageList",
              {{{"thumbImageUrl", "t1"}, {"imageUrl", "i1"}, {"templatePicId", 5}}, "junk"}}});
    ASSERT_EQ(parser.itemList().size(), 1u);
    EXPECT_EQ(parser.itemList()[0].templatePicId, "5");
    EXPECT_EQ(parser.itemList()[0].thumbImageUrl, "t1");
    parser.setDataDictionary(json::array());
    EXPECT_EQ(parser.itemList().size(), 1u) << "data that is no object keeps the list";
    // An object whose list has the wrong type empties the list, unlike data that is no object,
    // which leaves it alone.
    parser.setDataDictionary(json{{"templateImageList", "none"}});
    EXPECT_TRUE(parser.itemList().empty());
    // In both cases checked the type is the scale plus one.
    EXPECT_EQ(QVLoadDreamPlanPhotoTemplateRequest::imageTypeForScale(1), 2);
    EXPECT_EQ(QVLoadDreamPlanPhotoTemplateRequest::imageTypeForScale(3), 4);
}

}  // namespace
