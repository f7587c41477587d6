#pragma once
// QVHomeViewController
// The 首页 tab of the main frame (a plain view inside the frame, never a screen of the
// navigation stack). For now a base screen whose bar and body show its title, with plain
// entries to the current product, the withdrawal and the user's bank cards; the full tab
// comes with its feature.
//
// Main thread only. setIsShow(NO) hides the view; setIsShow(YES) shows it and asks for the
// home again (dataRequestCount counts those asks). From its view's loading on it observes
// KQVLoginSuccessNotification and, 0.3 s after each one, opens the deep link that was kept
// while a lock screen or the login was up.

#include <memory>

#include "QVBaseUI/QVBaseViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Label.h"

class QVHomeViewController : public QVBaseViewController {
  public:
    static constexpr const char* kTitle = "首页";

    void viewDidLoad() override;

    bool isShow() const { return isShow_; }
    void setIsShow(bool isShow);
    int dataRequestCount() const { return dataRequestCount_; }

    // After a login / a logout: the home data is read again from the cache.
    void updateHomeViewWhenLoginSuccess();
    void updateHomeViewWhenUserExit();
    // The delay between a login or unlock and opening the kept deep link, in seconds.
    static constexpr double kDeepLinkDelayAfterLogin = 0.3;
    void handleLoginSuccessNotification(const platform::Notification& notification);

    std::shared_ptr<platform::ui::Label> titleLabel() const { return titleLabel_; }

    // The plain entries ("homeEntry<n>" in the accessibility tree). The withdrawal and the
    // cards ask a visitor to log in first.
    void handleOpenCurrentProductEvent();
    void handleWithdrawalEvent();
    void handleOpenMyBankCardsEvent();

  private:
    bool isShow_ = false;
    int dataRequestCount_ = 0;
    std::shared_ptr<platform::ui::Label> titleLabel_;
};
