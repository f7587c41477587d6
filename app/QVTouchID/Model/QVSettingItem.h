#pragma once
// A row of a settings list: its title and the kind of row it is. Kinds 11 and 12 are the
// biometric switches (unlock, payment).

#include <cstdint>
#include <memory>
#include <string>

enum QVSettingUIType : std::int64_t {
    QVSettingUITypeTouchIDUnlock = 11,
    QVSettingUITypeTouchIDPayment = 12,
};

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
