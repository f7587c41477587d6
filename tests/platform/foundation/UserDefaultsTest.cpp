/*
 * Runs the key-value store behind UserDefaults against its plist file on disk, inside a sandbox
 * home owned by the fixture. Tests write through the shared instance, call synchronize(), then
 * drop that instance with resetStandardUserDefaults(), so the next access has to load from the
 * file as a new process would. The file's place follows from Sandbox, so changing the home changes
 * the store.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Plist.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/platform/foundation/SandboxTestHome.h"

using nlohmann::json;
using platform::FileUtil;
using platform::Plist;
using platform::Sandbox;
using platform::UserDefaults;

namespace {

class UserDefaultsTest : public ::testing::Test {
  protected:
    // The home member is built before SetUp() runs, so the instance created after this reset
    // belongs to the new home and holds nothing from an earlier test.
    void SetUp() override { UserDefaults::resetStandardUserDefaults(); }
    // Fetched anew on each call, because the tests reset the instance or change the home between
    // two calls.
    UserDefaults& defaults() { return UserDefaults::standardUserDefaults(); }
    // Builds the expected location from Sandbox alone, which gives a check on UserDefaults::path()
    // that does not depend on it.
    std::string plistPath() const {
        return Sandbox::preferencesPath() + "/" + Sandbox::bundleIdentifier() + ".plist";
    }
    platform::testing::SandboxTestHome home;
};

TEST_F(UserDefaultsTest, SynchronizedValuesSurviveARelaunchAndOthersDoNot) {
    // Holds a zero byte and one above 127, which would show data cut short or treated as text.
    const json blob = json::binary({0, 1, 2, 255});
    defaults().setBool(true, "KQVShowHomeAmountKey");
    defaults().setInteger(-7, "KQVTimeDifferenceKey");
    defaults().setDouble(2.5, "ratio");
    defaults().setObject("8F1C0C2E-0000-4000-8000-000000000001", "QVDeviceUUIDKey");
    defaults().setObject(blob, "blob");
    defaults().setObject(json::array({"1", "2"}), "QVTouchIDPaymentList");
    defaults().setObject(json{{"id", 3}}, "dict");
    EXPECT_EQ(defaults().path(), plistPath());
    ASSERT_TRUE(defaults().synchronize());

    // Set after synchronize(), so it lives in memory only; the reset must not flush it.
    defaults().setObject("lost", "notSynchronized");
    UserDefaults::resetStandardUserDefaults();  // relaunch

    EXPECT_TRUE(defaults().boolForKey("KQVShowHomeAmountKey"));
    EXPECT_EQ(defaults().integerForKey("KQVTimeDifferenceKey"), -7);
    EXPECT_EQ(defaults().doubleForKey("ratio"), 2.5);
    EXPECT_EQ(defaults().stringForKey("QVDeviceUUIDKey"), "8F1C0C2E-0000-4000-8000-000000000001");
    EXPECT_EQ(defaults().dataForKey("blob"), (std::vector<std::uint8_t>{0, 1, 2, 255}));
    EXPECT_EQ(defaults().arrayForKey("QVTouchIDPaymentList"), json::array({"1", "2"}));
    EXPECT_EQ(defaults().dictionaryForKey("dict"), json({{"id", 3}}));
    EXPECT_EQ(defaults().objectForKey("notSynchronized"), std::nullopt);

    // The file is a plist the platform tools can read.
    auto onDisk = Plist::readFile(plistPath());
    ASSERT_TRUE(onDisk);
    EXPECT_EQ((*onDisk)["KQVShowHomeAmountKey"], true);
}

TEST_F(UserDefaultsTest, RemovingAndSettingNullDeleteTheKeyDurably) {
    defaults().setObject("a", "one");
    defaults().setObject("b", "two");
    ASSERT_TRUE(defaults().synchronize());
    // The file still holds both keys from the first synchronize(). Unless both deletions are
    // written out too, the reload below brings the keys back.
    defaults().removeObjectForKey("one");
    // A top-level null is a removal and reports success, unlike a null nested in an array, which
    // is refused.
    EXPECT_TRUE(defaults().setObject(nullptr, "two"));
    ASSERT_TRUE(defaults().synchronize());
    UserDefaults::resetStandardUserDefaults();
    EXPECT_EQ(defaults().dictionaryRepresentation(), json::object());
}

TEST_F(UserDefaultsTest, ValuesWithoutAPlistFormAreRefused) {
    defaults().setObject("kept", "key");
    // The refused call must leave the earlier value alone, so the store keeps only content that
    // synchronize() can write.
    EXPECT_FALSE(defaults().setObject(json::array({1, nullptr}), "key"));
    EXPECT_EQ(defaults().stringForKey("key"), "kept");
    EXPECT_TRUE(defaults().synchronize());
}

TEST_F(UserDefaultsTest, DamagedFileReadsAsAnEmptyStoreThatCanBeRewritten) {
    // Written directly, bypassing the store, with its tags left open so that parsing fails. The
    // reset that follows makes the store load it.
    ASSERT_TRUE(
        FileUtil::writeAtomically(plistPath(), std::string_view("<?xml <plist><dict><key>")));
    UserDefaults::resetStandardUserDefaults();
    EXPECT_EQ(defaults().dictionaryRepresentation(), json::object());

    defaults().setInteger(5, "n");
    ASSERT_TRUE(defaults().synchronize());
    UserDefaults::resetStandardUserDefaults();
    EXPECT_EQ(defaults().integerForKey("n"), 5);

    // A valid plist whose root is not a dictionary is as good as none.
    ASSERT_TRUE(Plist::writeFile(plistPath(), json::array({1})));
    UserDefaults::resetStandardUserDefaults();
    EXPECT_EQ(defaults().dictionaryRepresentation(), json::object());
}

TEST_F(UserDefaultsTest, FailedWriteReportsFailureAndStaysPending) {
    defaults().setObject("v", "k");
    // A plain file now takes the folder's name, so there is no directory for the plist to go in
    // and the write has to fail.
    ASSERT_TRUE(FileUtil::removeItem(Sandbox::preferencesPath()));
    ASSERT_TRUE(FileUtil::writeAtomically(Sandbox::preferencesPath(), std::string_view("blocker")));
    EXPECT_FALSE(defaults().synchronize());

    ASSERT_TRUE(FileUtil::removeItem(Sandbox::preferencesPath()));
    // No value was set since the failure, so this writes "v" only if the failed attempt left the
    // change marked as unsaved.
    EXPECT_TRUE(defaults().synchronize());  // creates the folder and writes
    UserDefaults::resetStandardUserDefaults();
    EXPECT_EQ(defaults().stringForKey("k"), "v");
}

TEST_F(UserDefaultsTest, TypedGettersConvertAsThePhoneDoes) {
    // One stored value with the result expected from each typed getter; a null text means the
    // value has no string form.
    struct Case {
        json value;
        std::optional<std::string> text;
        std::int64_t integer;
        double real;
        bool flag;
    } cases[] = {
        {json(true), "1", 1, 1.0, true},
        {json(false), "0", 0, 0.0, false},
        {json(42), "42", 42, 42.0, true},
        {json(-3.75), "-3.75", -3, -3.75, true},
        {json("12abc"), "12abc", 12, 12.0, true},
        {json("  -4.5e1x"), "  -4.5e1x", -4, -45.0, true},
        {json("99999999999999999999"), "99999999999999999999", 9223372036854775807, 1e20, true},
        {json("YES"), "YES", 0, 0.0, true},
        {json("true"), "true", 0, 0.0, true},
        {json("no"), "no", 0, 0.0, false},
        {json("007"), "007", 7, 7.0, true},
        {json(""), "", 0, 0.0, false},
        {json::array({1}), std::nullopt, 0, 0.0, false},
        {json::binary({1}), std::nullopt, 0, 0.0, false},
    };
    // Numeric strings are read as far as they parse. For "  -4.5e1x" the integer stops at the
    // point and gives -4, while the double takes the exponent and gives -45. Twenty nines saturate
    // at the largest 64-bit integer but round to 1e20 as a double. "YES" and "true" are true as
    // flags yet 0 as numbers.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.dump());
        defaults().setObject(c.value, "k");
        EXPECT_EQ(defaults().stringForKey("k"), c.text);
        EXPECT_EQ(defaults().integerForKey("k"), c.integer);
        EXPECT_DOUBLE_EQ(defaults().doubleForKey("k"), c.real);
        EXPECT_EQ(defaults().boolForKey("k"), c.flag);
    }
    EXPECT_EQ(defaults().stringForKey("missing"), std::nullopt);
    EXPECT_EQ(defaults().integerForKey("missing"), 0);
    EXPECT_FALSE(defaults().boolForKey("missing"));
    EXPECT_EQ(defaults().arrayForKey("k"), std::nullopt);  // last value is data
}

TEST_F(UserDefaultsTest, AnotherHomeHasItsOwnStore) {
    defaults().setObject("first", "who");
    ASSERT_TRUE(defaults().synchronize());
    {
        // Creating a second home redirects the sandbox, and defaults() must follow it with no
        // reset in between.
        platform::testing::SandboxTestHome other;
        EXPECT_EQ(defaults().objectForKey("who"), std::nullopt);
        defaults().setObject("second", "who");
        ASSERT_TRUE(defaults().synchronize());
    }
    // Back in the first home, "first" shows that the write made under the other home went to a
    // different file.
    ASSERT_TRUE(Sandbox::setHome(home.path()));
    EXPECT_EQ(defaults().stringForKey("who"), "first");
}

}  // namespace
