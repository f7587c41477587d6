#pragma once
// A row of a settings list: its title and the kind of row it is. The settings page and the
// biometric settings share it; the cell (QVSettingCell) draws each kind.

#include <cstdint>
#include <memory>
#include <string>

// QVSettingUIType: what the cell draws for a row.
enum QVSettingUIType : std::uint64_t {
    QVSettingUITypeNormal = 0,           // the common look only
    QVSettingUITypeTips = 1,             // a group title
    QVSettingUITypeArrow = 2,            // navigation rows (2-5, 7): a disclosure arrow
    QVSettingUITypeModifyPassword = 3,   // "修改支付密码"
    QVSettingUITypeFindPassword = 4,     // "找回支付密码"
    QVSettingUITypeChangePhone = 5,      // "更换手机号"
    QVSettingUITypeThirdPartyBind = 6,   // the WeChat row, a text button at the right
    QVSettingUITypeTouchIDSetting = 7,   // "%@设置"
    QVSettingUITypeGestureCode = 8,      // switch on "QVGestureCodeKey"
    QVSettingUITypeShake = 9,            // switch on "QVShakeKey"
    QVSettingUITypePushNotice = 10,      // switch on "pushNotificationSwitchStateKey"
    QVSettingUITypeTouchIDUnlock = 11,   // switch on "QVTouchIDKey"
    QVSettingUITypeTouchIDPayment = 12,  // switch on biometric payment for this user
};

// The state keys behind the switch rows.
inline constexpr const char KQVSettingGestureCodeKey[] = "QVGestureCodeKey";
inline constexpr const char KQVSettingShakeKey[] = "QVShakeKey";
inline constexpr const char KQVSettingPushSwitchKey[] = "pushNotificationSwitchStateKey";
inline constexpr const char KQVSettingTouchIDKey[] = "QVTouchIDKey";

struct QVSettingItem {
    std::string title;
    QVSettingUIType settingUIType{};

    static std::shared_ptr<QVSettingItem> itemWithTitle(std::string title,
                                                        QVSettingUIType settingUIType) {
        auto item = std::make_shared<QVSettingItem>();
        item->title = std::move(title);
        item->settingUIType = settingUIType;
        return item;
    }
};
