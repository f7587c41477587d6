// The device's gesture store: the pattern only in salted-digest form, the gesture type and
// the wrong-drawing count, each surviving a reload of the stores.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVGestureView/Model/GestureTool.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Keychain.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/app/QVBaseUI/QVWidgetTestFixture.h"

namespace {

// Checks the gesture store by writing through GestureTool's static calls and then reading back
// both its answers and the raw stored values. Patterns go in as node numbers joined by commas, and
// afterwards only isMatchPassword can tell whether a drawing fits. The shared user defaults object
// is dropped before each test and again inside some of them, so the next read has to come from
// what was saved and not from memory.
class GestureToolTest : public QVWidgetTest {
  protected:
    void SetUp() override {
        QVWidgetTest::SetUp();
        platform::UserDefaults::resetStandardUserDefaults();
    }
};

TEST_F(GestureToolTest, StoresOnlyASaltedDigestThatMatchesTheSamePattern) {
    EXPECT_FALSE(GestureTool::findPassword());
    EXPECT_FALSE(GestureTool::isMatchPassword("0,1,2,5"));

    ASSERT_TRUE(GestureTool::settingPassword("0,1,2,5,8"));
    const auto stored = GestureTool::findPassword();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->size(), 48u);  // 16-byte salt + SHA-256
    EXPECT_EQ(stored->find("0,1,2,5,8"), std::string::npos);
    // Neither the keychain file nor the user defaults hold the pattern in plain.
    const auto file = platform::FileUtil::readFile(platform::Keychain::storePath());
    ASSERT_TRUE(file);
    EXPECT_EQ(file->find("0,1,2,5,8"), std::string::npos);
    EXPECT_EQ(platform::UserDefaults::standardUserDefaults().dictionaryRepresentation().dump().find(
                  "0,1,2,5,8"),
              std::string::npos);

    EXPECT_TRUE(GestureTool::isMatchPassword("0,1,2,5,8"));
    // Each entry is a near miss of another kind: the right nodes in reverse, a shorter path, a
    // longer path with the right start, an empty drawing and one changed node.
    for (const char* other : {"8,5,2,1,0", "0,1,2,5", "0,1,2,5,8,7", "", "0,1,2,4,8"}) {
        EXPECT_FALSE(GestureTool::isMatchPassword(other)) << other;
    }

    // A fresh salt each time: the same pattern stored again gives another form.
    ASSERT_TRUE(GestureTool::updatePassword("0,1,2,5,8"));
    EXPECT_NE(*GestureTool::findPassword(), *stored);
    EXPECT_TRUE(GestureTool::isMatchPassword("0,1,2,5,8"));

    ASSERT_TRUE(GestureTool::settingPassword("3,4,5,8"));
    EXPECT_FALSE(GestureTool::isMatchPassword("0,1,2,5,8"));
    EXPECT_TRUE(GestureTool::isMatchPassword("3,4,5,8"));

    GestureTool::removePassword();
    EXPECT_FALSE(GestureTool::findPassword());
    EXPECT_FALSE(GestureTool::isMatchPassword("3,4,5,8"));
    GestureTool::removePassword();  // nothing stored: no harm
}

TEST_F(GestureToolTest, ADamagedItemMatchesNothing) {
    const std::string bytes = "0,1,2,5,8";
    // These 9 bytes go in under the tool's own item name without passing through settingPassword.
    // They are too short for the 48-byte form, so even the very pattern they spell must not match.
    ASSERT_TRUE(platform::Keychain::setItem(GestureTool::kPasswordItem, GestureTool::kPasswordItem,
                                            std::vector<std::uint8_t>(bytes.begin(), bytes.end())));
    EXPECT_FALSE(GestureTool::isMatchPassword("0,1,2,5,8"));
}

TEST_F(GestureToolTest, GestureTypeIsDecimalTextAndSurvivesAReload) {
    EXPECT_EQ(GestureTool::getGestureType(), 0u);
    GestureTool::setGestureType(1);
    // The type is kept as the JSON text "1", not as the number 1.
    EXPECT_EQ(QVBaseLibCommon::stateObjectForKey("kGestureTypeKey"), nlohmann::json("1"));
    platform::UserDefaults::resetStandardUserDefaults();
    EXPECT_EQ(GestureTool::getGestureType(), 1u);
    GestureTool::setGestureType(0);
    EXPECT_EQ(GestureTool::getGestureType(), 0u);

    struct Row {
        nlohmann::json stored;
        std::uint32_t read;
    };
    // The number 2 and the text "2" both read as 2. Text that is no number, a boolean and a
    // negative number read as 0, the same as when nothing is stored.
    for (const Row& row : {Row{2, 2}, Row{"2", 2}, Row{"x1", 0}, Row{true, 0}, Row{-1, 0}}) {
        QVBaseLibCommon::saveStateValue(row.stored, "kGestureTypeKey");
        EXPECT_EQ(GestureTool::getGestureType(), row.read) << row.stored.dump();
    }
}

TEST_F(GestureToolTest, WrongNumberIsStoredClearedAndSurvivesAReload) {
    EXPECT_EQ(GestureTool::findCurrentWrongNumber(), 0);
    GestureTool::updateCurrentWrongNumber(3);
    platform::UserDefaults::resetStandardUserDefaults();
    EXPECT_EQ(GestureTool::findCurrentWrongNumber(), 3);
    GestureTool::clearCurrentWrongNumber();
    // Clearing writes a 0 and leaves the key in place.
    EXPECT_EQ(QVBaseLibCommon::stateObjectForKey("KQVCurrentWrongNumberKey"), nlohmann::json(0));
    EXPECT_EQ(GestureTool::findCurrentWrongNumber(), 0);
}

}  // namespace
