// Versions are ordered numerically part by part, never as text.

#include <gtest/gtest.h>

#include "QVLayerMgr/QVVersionUpdate/QVLayerVersionUpdateItem.h"
#include "QVLayerMgr/QVVersionUpdate/QVVersionCompare.h"

namespace {

TEST(QVVersionCompareTest, OrdersVersionsNumericallyPartByPart) {
    struct Row {
        const char* a;
        const char* b;
        int expected;
    };
    const Row rows[] = {
        {"1.9.0", "1.10.0", -1},  // text order would say the opposite
        {"1.10.0", "1.9.0", 1},
        {"5.3.0", "5.3.0", 0},
        {"2.3", "2.3.0", 0},  // a missing part is 0
        {"2.3.0.1", "2.3", 1},
        {"10.0", "9.9.9", 1},
        {"1.02", "1.2", 0},  // leading zeros do not count
        {"1.2.3", "1.2.4", -1},
        {"99999999999999999999.1", "99999999999999999998.9", 1},  // no overflow
        {"", "0", 0},
        {"", "0.0.1", -1},
        {"5.3.0", "", 1},
        {"v2.1", "2.1", 0},  // only the digit runs count
    };
    for (const Row& row : rows) {
        EXPECT_EQ(QVCompareVersions(row.a, row.b), row.expected) << row.a << " vs " << row.b;
        EXPECT_EQ(QVCompareVersions(row.b, row.a), -row.expected) << row.b << " vs " << row.a;
    }
}

TEST(QVLayerVersionUpdateItemTest, ReadsTheOfferAndSplitsTheChangeText) {
    QVLayerVersionUpdateItem item;
    item.setData({{"latestVersion", "5.4.0"},
                  {"updateType", 2},
                  {"isShowUpdateLayer", "1"},
                  {"updateInfo", "修复问题##新增功能##"}});
    EXPECT_EQ(item.latestVersion, "5.4.0");
    EXPECT_EQ(item.updateType, 2u);
    EXPECT_EQ(item.isShowUpdateLayer, 1);
    ASSERT_TRUE(item.updateTextList);
    EXPECT_EQ(*item.updateTextList, (std::vector<std::string>{"修复问题", "新增功能", ""}));

    item.resetData();
    EXPECT_EQ(item.latestVersion, "");
    EXPECT_EQ(item.updateType, 0u);
    EXPECT_FALSE(item.updateTextList);
    EXPECT_EQ(item.isShowUpdateLayer, 1);  // not touched by the reset

    item.setData("not an object");
    EXPECT_EQ(item.latestVersion, "");
    EXPECT_EQ(item.isShowUpdateLayer, 0);
    EXPECT_FALSE(item.updateTextList);
}

}  // namespace
