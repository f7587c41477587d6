/*
 * Reads the main screen, the application and the system version afresh on each call and derives
 * layout figures and a size class from them. The device identifier is the one result that is kept:
 * it is read from the user defaults first and created and written back when none is there.
 */
#include "QVBaseLib/QVCommon/QVDeviceInfo.h"

#include <cstdlib>

#include "platform/foundation/Device.h"
#include "platform/foundation/UUID.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"

namespace {
constexpr double kDesignWidth = 375.0;
constexpr double kDesignHeight = 667.0;
constexpr double kNavigationBarHeight = 44.0;
}  // namespace

platform::ui::Size QVDeviceInfo::deviceScreenSize() {
    return platform::ui::Screen::mainScreen().bounds().size;
}

double QVDeviceInfo::screenWidth() { return deviceScreenSize().width; }
double QVDeviceInfo::screenHeight() { return deviceScreenSize().height; }

QVDeviceScreenSizeType QVDeviceInfo::screenSizeTypeForSize(const platform::ui::Size& size) {
    struct Class {
        QVDeviceScreenSizeType type;
        double width, height;
    };
    static constexpr Class kClasses[] = {
        {KQVDeviceScreenSize4S, 320, 480}, {KQVDeviceScreenSize5S, 320, 568},
        {KQVDeviceScreenSize6, 375, 667},  {KQVDeviceScreenSize6Plus, 414, 736},
        {KQVDeviceScreenSizeX, 375, 812},
    };
    // No tolerance and no nearest match: a 390 × 844 screen, or 667 × 375 on its side, falls
    // through to Unknown.
    for (const auto& c : kClasses) {
        if (size.width == c.width && size.height == c.height) return c.type;
    }
    return KQVDeviceScreenSizeUnknown;
}

QVDeviceScreenSizeType QVDeviceInfo::deviceScreenSizeType() {
    return screenSizeTypeForSize(deviceScreenSize());
}

// The two factors differ when the proportions do: 375 × 812 gives about 1.217 here and 1.0 by
// width.
double QVDeviceInfo::uiScale() { return screenHeight() / kDesignHeight; }
double QVDeviceInfo::uiScaleForWidth() { return screenWidth() / kDesignWidth; }
double QVDeviceInfo::uiScaleForSinglePx() {
    return 1.0 / platform::ui::Screen::mainScreen().scale();
}

double QVDeviceInfo::navigationBarHeight() { return kNavigationBarHeight; }

double QVDeviceInfo::navigationAndStatusBarHeight() {
    return kNavigationBarHeight +
           platform::ui::Application::sharedApplication().statusBarFrame().size.height;
}

bool QVDeviceInfo::laterIOS9() {
    std::string version = platform::Device::currentDevice().systemVersion();
    // strtol stops at the first dot, so "10.3.1" compares as 10; as text, "10" would sort before
    // "9".
    return std::strtol(version.c_str(), nullptr, 10) >= 9;
}

std::optional<std::string> QVDeviceInfo::deviceUUID() {
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    auto stored = defaults.stringForKey(KQVDeviceUUIDKey);
    // An empty stored value counts as none and is replaced.
    if (stored && !stored->empty()) return stored;
    std::string uuid = platform::UUID::UUIDString();
    // Returning before the write lets a later call try again.
    if (uuid.empty()) return std::nullopt;
    defaults.setObject(uuid, KQVDeviceUUIDKey);
    defaults.synchronize();
    return uuid;
}
