#pragma once
// The four home-screen quick actions (buy, turn out, yesterday's earnings, invite friends):
// installs them, keeps the user's choice and runs it once after the app became active.
//
// Main thread only. A choice runs once: running clears the pending type text. The shake
// result's 0.2 s follow-up is a main-loop task that holds the manager weakly.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/View.h"

inline constexpr const char QV3dTouchItemBuyType[] = "cn.tolvar.goBuy";
inline constexpr const char QV3dTouchItemTurnOutType[] = "cn.tolvar.turnOut";
inline constexpr const char QV3dTouchItemProfitType[] = "cn.tolvar.profit";
inline constexpr const char QV3dTouchItemInvitationType[] = "cn.tolvar.invitation";

// Posted after the root stack was rebuilt for item 1 or 2; the object is the item type
// (std::uint64_t).
inline constexpr const char KQV3DTouchTypeNotification[] = "3dtouchType";

// What the quick actions open of later subsystems; their owners install these. Unset, the
// earnings item does nothing and the login screen comes without the shared background.
struct QV3DTouchMgrHooks {
    using ShakeResultClosed = std::function<void(long index, const std::string& link)>;
    // QVShakeMgr.showShakeResultView: puts the shake result over the window; the block runs
    // when it closes.
    std::function<void(ShakeResultClosed closed)> showShakeResultView;
    // QVLoginBgAnimationMgr.showInView and startBgImageViewAnimation.
    std::function<void(const std::shared_ptr<platform::ui::View>& view)> showLoginBgInView;
    std::function<void()> startLoginBgImageViewAnimation;
};

class QV3DTouchMgr : public std::enable_shared_from_this<QV3DTouchMgr> {
  public:
    static QV3DTouchMgrHooks& hooks();

    static std::shared_ptr<QV3DTouchMgr> sharedInstance();

    // Replaces the app's quick actions with the four items, unless three or more exist.
    void handleInitShortcutItems();

    // The chosen item's type text; an empty text changes nothing. A known text also sets
    // itemType (1 buy, 2 turn out, 3 earnings, 4 invite); an unknown one leaves it.
    void setItemTypeTitle(const std::string& itemTypeTitle);
    const std::string& itemTypeTitle() const { return itemTypeTitle_; }
    std::uint64_t itemType() const { return itemType_; }
    void setItemType(std::uint64_t itemType) { itemType_ = itemType; }

    // Runs the pending choice (called shortly after the app became active).
    void handleActiveShortcutItemEvent();
    // Item 1 or 2: the root stack back to the main frame on the home tab, then
    // "3dtouchType", unless the buy (1) or withdrawal (2) page is already on top.
    void handleSetNewNavViewControllers(std::uint64_t itemType);

    // Installs the quick-action calls of start-up and activation (QVApplicationSteps).
    static void installApplicationSteps();

  private:
    void handleProfitItem();
    void presentLoginViewController();

    std::string itemTypeTitle_;
    std::uint64_t itemType_ = 0;
};
