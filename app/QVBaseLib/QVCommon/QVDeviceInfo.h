#pragma once
// What device the app runs on: the main screen's size and size class, the layout scale
// factors against the 375 × 667 point design, bar heights, the system-version test and
// the device identifier kept in the user defaults.
//
// Main thread for the screen metrics (they read platform::ui::Screen); deviceUUID may be
// asked from any thread.

#include <optional>
#include <string>

#include "platform/ui/Geometry.h"

// QVDeviceScreenSizeType
enum QVDeviceScreenSizeType : long {
    KQVDeviceScreenSizeUnknown = 0,
    KQVDeviceScreenSize4S = 1,     // 320 × 480
    KQVDeviceScreenSize5S = 2,     // 320 × 568
    KQVDeviceScreenSize6 = 3,      // 375 × 667
    KQVDeviceScreenSize6Plus = 4,  // 414 × 736
    KQVDeviceScreenSizeX = 5,      // 375 × 812
};

inline constexpr const char KQVDeviceUUIDKey[] = "QVDeviceUUIDKey";

class QVDeviceInfo {
  public:
    static platform::ui::Size deviceScreenSize();
    static double screenWidth();
    static double screenHeight();
    static QVDeviceScreenSizeType deviceScreenSizeType();
    // For a given size (exact equality, portrait only).
    static QVDeviceScreenSizeType screenSizeTypeForSize(const platform::ui::Size& size);

    static double uiScale();          // height ÷ 667
    static double uiScaleForWidth();  // width ÷ 375
    static double uiScaleForSinglePx();

    static double navigationBarHeight();           // 44
    static double navigationAndStatusBarHeight();  // 44 + status bar height

    static bool laterIOS9();
    // The stored device identifier, made once per installation; nullopt when no UUID
    // could be made (nothing is stored then).
    static std::optional<std::string> deviceUUID();
};
