// The share record: setData's typed reading with defaults, and the mapper's renaming.

#include <gtest/gtest.h>

#include "QVBaseLib/QVCommon/QVShareInfo.h"

namespace {

using nlohmann::json;

// Every field holds non-empty text or a non-zero number, so a field that was reset can be told
// from one that was left alone.
QVShareInfo filledRecord() {
    QVShareInfo info;
    info.shareTitle = "old title";
    info.shareLinkUrl = "https://old.test/";
    info.shareImageUrl = "https://old.test/a.png";
    info.shareDescription = "old";
    info.wechatShareLinkUrl = "https://old.test/wx";
    info.shareShowType = 2;
    info.shareActionType = 3;
    info.sharePlatformType = 4;
    info.shareContentType = 1;
    return info;
}

// Each row is applied to a freshly filled record, so an expected "" or 0 shows that setData
// overwrote the old value.
TEST(QVShareInfoTest, SetDataReadsEveryKeyWithTypedDefaults) {
    struct Row {
        const char* name;
        json data;
        QVShareInfo expected;
    };
    // The expected records are filled by position: five texts, then show, action, platform and
    // content type. In the first row the numbers 1, 5, 7, 2 therefore put "shareType" 2 last,
    // after platform 7. The mixed row shows the conversions: 100 becomes "100", true becomes "1",
    // "2" becomes 2, and "x" becomes 0. Null, objects and arrays count as missing.
    const Row rows[] = {
        {"all keys",
         {{"shareTitle", "T"},
          {"shareLinkUrl", "https://a.test/l"},
          {"shareImageUrl", "https://a.test/i.png"},
          {"shareDescription", "D"},
          {"wechatShareLinkUrl", "https://a.test/w"},
          {"shareShowType", 1},
          {"shareActionType", 5},
          {"shareType", 2},
          {"sharePlatformType", 7}},
         {"T", "https://a.test/l", "https://a.test/i.png", "D", "https://a.test/w", 1, 5, 7, 2}},
        // Missing keys reset the fields to empty text and 0, whatever they held.
        {"empty object", json::object(), {"", "", "", "", "", 0, 0, 0, 0}},
        // The content type is read from "shareType" only.
        {"field name is not a key", {{"shareContentType", 2}}, {"", "", "", "", "", 0, 0, 0, 0}},
        {"numbers as text and text as numbers",
         {{"shareTitle", 100},
          {"shareShowType", "2"},
          {"shareActionType", "x"},
          {"shareType", "1"},
          {"shareDescription", true}},
         {"100", "", "", "1", "", 2, 0, 0, 1}},
        {"null and objects",
         {{"shareTitle", nullptr},
          {"shareLinkUrl", json::object()},
          {"shareShowType", nullptr},
          {"shareType", json::array({1})}},
         {"", "", "", "", "", 0, 0, 0, 0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QVShareInfo info = filledRecord();
        info.setData(row.data);
        EXPECT_EQ(info.shareTitle, row.expected.shareTitle);
        EXPECT_EQ(info.shareLinkUrl, row.expected.shareLinkUrl);
        EXPECT_EQ(info.shareImageUrl, row.expected.shareImageUrl);
        EXPECT_EQ(info.shareDescription, row.expected.shareDescription);
        EXPECT_EQ(info.wechatShareLinkUrl, row.expected.wechatShareLinkUrl);
        EXPECT_EQ(info.shareShowType, row.expected.shareShowType);
        EXPECT_EQ(info.shareActionType, row.expected.shareActionType);
        EXPECT_EQ(info.sharePlatformType, row.expected.sharePlatformType);
        EXPECT_EQ(info.shareContentType, row.expected.shareContentType);
    }
}

// Data that is not an object changes nothing, whereas an empty object resets every field. Callers
// that want to clear a record must therefore pass an object.
TEST(QVShareInfoTest, SetDataLeavesTheRecordAloneForAnythingButAnObject) {
    // The string "{}" is not parsed, and an array is not searched for a record inside it. The
    // default json() is null.
    for (const json& data : {json(), json::array({{{"shareTitle", "x"}}}), json("{}"), json(3)}) {
        QVShareInfo info = filledRecord();
        info.setData(data);
        EXPECT_EQ(info.shareTitle, "old title") << data.dump();
        EXPECT_EQ(info.shareShowType, 2) << data.dump();
        EXPECT_EQ(info.shareContentType, 1u) << data.dump();
    }
}

TEST(QVShareInfoTest, MapperRenamesOnlyTheContentType) {
    const auto& mapper = QVShareInfo::modelCustomPropertyMapper();
    // The mapper goes from field name to JSON key; fields not listed are read under their own
    // names.
    ASSERT_EQ(mapper.size(), 1u);
    EXPECT_EQ(mapper.at("shareContentType"), "shareType");

    // Both keys are present with different values, so the content type of 1 proves that
    // "shareType" is read and "shareContentType" is ignored. This path is stricter than setData
    // about text: the number 5 is not turned into "5", though the text "2" still becomes the
    // number 2.
    auto info = QVShareInfo::modelWithJSON({{"shareTitle", "T"},
                                            {"shareType", 1},
                                            {"shareContentType", 2},
                                            {"shareShowType", "2"},
                                            {"wechatShareLinkUrl", 5}});
    ASSERT_TRUE(info);
    EXPECT_EQ(info->shareTitle, "T");
    EXPECT_EQ(info->shareContentType, 1u);
    EXPECT_EQ(info->shareShowType, 2);
    // A value of another kind leaves the text empty.
    EXPECT_EQ(info->wechatShareLinkUrl, "");
    EXPECT_EQ(info->shareActionType, 0);
    // An array yields no model at all, where setData would keep the record it was called on.
    EXPECT_FALSE(QVShareInfo::modelWithJSON(json::array()));
}

}  // namespace
