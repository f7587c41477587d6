#pragma once
// Opening the new-card form from the replacement's screens. The form is registered by name
// (QVAppRoutes) and given the bound card; a build without it shows KQVChangeCardUnavailable
// over the asking screen instead of leaving its button dead. Main thread only.

#include <memory>

#include "QVBaseUI/QVBaseViewController.h"
#include "QVBindCards/Model/QVMyBankCardInfo.h"
#include "platform/ui/NavigationController.h"

// The name the new-card form is registered under (opened with the bound card,
// std::shared_ptr<QVMyBankCardInfo>).
inline constexpr const char KQVChangeCardBindViewControllerName[] =
    "QVChangeCardBindViewController";
// Said when this build cannot replace the card in the app.
inline constexpr const char KQVChangeCardUnavailable[] = "暂不支持更换银行卡，请联系客服";

// Pushes the form (animated) on nav; false after showing the toast on from.
bool QVChangeCardPushBindViewController(
    QVBaseViewController& from, const std::shared_ptr<platform::ui::NavigationController>& nav,
    const std::shared_ptr<QVMyBankCardInfo>& card);
