#pragma once
// QVAccountViewController
// The 我的 tab of the main frame (a plain view inside the frame, never a screen of the
// navigation stack). For now a base screen whose bar and body show its title, a "设置"
// entry to the settings page and a "总资产明细" entry to the total-assets breakdown; the full
// tab comes with its feature.
//
// Main thread only. setIsShow(NO) hides the view; setIsShow(YES) shows it and asks for the
// account data again (dataRequestCount counts those asks).

#include <memory>

#include "QVBaseUI/QVBaseViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

class QVAccountViewController : public QVBaseViewController {
  public:
    static constexpr const char* kTitle = "我的";

    void viewDidLoad() override;

    bool isShow() const { return isShow_; }
    void setIsShow(bool isShow);
    int dataRequestCount() const { return dataRequestCount_; }

    // The header of a logged-in user (285 points high) and of a visitor (245), made on first
    // use and laid above the list's content.
    static constexpr double KQVImageOriginHight = 285;
    static constexpr double KQVHeaderHeight = 245;
    std::shared_ptr<platform::ui::View> accountHeaderView();
    std::shared_ptr<platform::ui::View> accountHeaderWithOutLoginView();

    // The settings page on the main frame's stack; a visitor logs in first and comes back
    // here through the login's after-login jump.
    void handleEnterSettingViewEvent();
    // The total-assets breakdown on the main frame's stack; a visitor logs in first.
    void handleEnterTotalAssetsEvent();
    // The account pages the login manager continues to; the pages come with the feature.
    void handleEnterTradeRecordsEvent() {}
    void handleEnterBanksEvent() {}
    void handleEnterExperienceGoldEvent() {}
    void handleEnterInviteEvent() {}

    // Plain entries standing in until the tab is built: the user's bank cards and the
    // withdrawal ("accountEntryCards", "accountEntryWithdraw"); a visitor logs in first.
    void addStandInEntries();
    void handleOpenMyBankCardsEvent();
    void handleWithdrawalEvent();

    std::shared_ptr<platform::ui::Label> titleLabel() const { return titleLabel_; }
    std::shared_ptr<platform::ui::Button> settingButton() {
        view();
        return settingButton_;
    }

  private:
    bool isShow_ = false;
    int dataRequestCount_ = 0;
    std::shared_ptr<platform::ui::Label> titleLabel_;
    std::shared_ptr<platform::ui::Button> settingButton_;
    std::shared_ptr<platform::ui::Button> totalAssetsButton_;
    std::shared_ptr<platform::ui::View> accountHeaderView_;
    std::shared_ptr<platform::ui::View> accountHeaderWithOutLoginView_;
};
