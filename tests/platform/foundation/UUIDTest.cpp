/*
 * Tests random UUID text and the device identifiers kept in the app's home folder. The identifiers
 * are reached through static calls, so each test that uses them first opens a SandboxTestHome to
 * work on fresh storage. Calling reset plays the part of a relaunch: whatever is read afterwards
 * has to come from the home. Opening a second home plays another install, and the generation
 * counter must notice that as well.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "platform/foundation/UUID.h"
#include "tests/platform/foundation/SandboxTestHome.h"

using platform::DeviceIdentifiers;
using platform::UUID;

namespace {

TEST(UUIDTest, RandomVersion4InUpperCaseTextForm) {
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        std::string id = UUID::UUIDString();
        ASSERT_TRUE(UUID::isValid(id)) << id;
        // Index 14 is the first digit of the third group and holds the version. Index 19 starts
        // the fourth group, where the variant bits allow only 8, 9, A or B.
        EXPECT_EQ(id[14], '4') << id;
        EXPECT_NE(std::string("89AB").find(id[19]), std::string::npos) << id;
        for (char c : id) EXPECT_FALSE(c >= 'a' && c <= 'z') << id;
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 200u);
    // The rejected texts are empty, without dashes, with a "G" that is no hex digit, and with an
    // underscore where the last dash belongs.
    for (const char* bad :
         {"", "8F1C0C2E00004000800000000000000001", "8F1C0C2E-0000-4000-8000-00000000000G",
          "8F1C0C2E-0000-4000-8000_000000000001"}) {
        EXPECT_FALSE(UUID::isValid(bad)) << bad;
    }
}

TEST(UUIDTest, DeviceIdentifiersPersistPerHomeAndCanBeSet) {
    platform::testing::SandboxTestHome home;
    // Nothing was stored in this home before, so the first read has to create the identifier.
    auto vendor = DeviceIdentifiers::identifierForVendor();
    ASSERT_TRUE(vendor && UUID::isValid(*vendor));
    std::string advertising = DeviceIdentifiers::advertisingIdentifier();
    EXPECT_TRUE(UUID::isValid(advertising));
    EXPECT_NE(advertising, *vendor);

    DeviceIdentifiers::reset();  // relaunch: read back from the home
    EXPECT_EQ(DeviceIdentifiers::identifierForVendor(), vendor);
    EXPECT_EQ(DeviceIdentifiers::advertisingIdentifier(), advertising);

    DeviceIdentifiers::setAdvertisingTrackingEnabled(false);
    // Switching tracking off only hides the identifier behind the zero constant. The real one
    // stays stored, and the same value returns below once tracking is on again.
    EXPECT_EQ(DeviceIdentifiers::advertisingIdentifier(), platform::kZeroAdvertisingIdentifier);
    // No identifier is a stored state of its own: after the reset it must still be absent, not
    // replaced by a newly made one.
    DeviceIdentifiers::setIdentifierForVendor(std::nullopt);
    DeviceIdentifiers::reset();
    EXPECT_FALSE(DeviceIdentifiers::isAdvertisingTrackingEnabled());
    EXPECT_EQ(DeviceIdentifiers::identifierForVendor(), std::nullopt);
    DeviceIdentifiers::setAdvertisingTrackingEnabled(true);
    EXPECT_EQ(DeviceIdentifiers::advertisingIdentifier(), advertising);

    {
        // No reset is called here, so the values must follow the change of home by themselves. The
        // vendor identifier is present again although the outer home stored it as absent.
        platform::testing::SandboxTestHome fresh;  // another install
        EXPECT_NE(DeviceIdentifiers::advertisingIdentifier(), advertising);
        EXPECT_TRUE(DeviceIdentifiers::identifierForVendor().has_value());
    }
}

// The generation lets a caller keep text made from the identifiers: it moves with each
// change and stays put while nothing changes.
TEST(UUIDTest, DeviceIdentifierGenerationMovesWithEachChange) {
    platform::testing::SandboxTestHome home;
    const auto start = DeviceIdentifiers::generation();
    (void)DeviceIdentifiers::current();
    (void)DeviceIdentifiers::advertisingIdentifier();
    // Reading leaves the generation alone, even though these may be the first reads in a new home.
    EXPECT_EQ(DeviceIdentifiers::generation(), start);
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"advertising", [] { DeviceIdentifiers::setAdvertisingIdentifier("A-1"); }},
        {"tracking", [] { DeviceIdentifiers::setAdvertisingTrackingEnabled(false); }},
        {"vendor", [] { DeviceIdentifiers::setIdentifierForVendor("V-1"); }},
        {"relaunch", [] { DeviceIdentifiers::reset(); }},
    };
    auto last = start;
    // Each step is compared with the generation left by the step before it. The second read after
    // a change shows that asking for the generation does not move it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        const auto now = DeviceIdentifiers::generation();
        EXPECT_NE(now, last);
        EXPECT_EQ(DeviceIdentifiers::generation(), now);
        last = now;
    }
    const std::string before = DeviceIdentifiers::current().advertising;
    {
        platform::testing::SandboxTestHome fresh;  // another install, read without a reset
        // Opening another home must move the generation without any call that changes an
        // identifier; otherwise a caller would go on using text made for the previous install.
        EXPECT_NE(DeviceIdentifiers::generation(), last);
        EXPECT_NE(DeviceIdentifiers::current().advertising, before);
    }
}

}  // namespace
