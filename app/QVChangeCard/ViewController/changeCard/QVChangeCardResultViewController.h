#pragma once
// QVChangeCardResultViewController
// "更换银行卡结果": the new card after a successful replacement and one button back. The
// button returns to the bank-card list just above the first screen; else to the upper
// bank-card list when a salary or rent plan screen is on the stack too; else to the first
// screen. The back swipe is off app-wide while this screen shows. No requests, no events.
// Main thread only.

#include <memory>
#include <string>

#include "QVBaseUI/QVTableViewController.h"

inline constexpr const char KQVChangeCardResult[] = "更换银行卡结果";

class QVChangeCardResultViewController : public QVTableViewController {
  public:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    const std::string& bankcardName() const { return bankcardName_; }
    void setBankcardName(std::string v) { bankcardName_ = std::move(v); }
    const std::string& bankcardNumber() const { return bankcardNumber_; }
    void setBankcardNumber(std::string v) { bankcardNumber_ = std::move(v); }
    const std::string& bankcardIconUrl() const { return bankcardIconUrl_; }
    void setBankcardIconUrl(std::string v) { bankcardIconUrl_ = std::move(v); }

    void handleBackMyBankListEvent();

    long tableView_numberOfRowsInSection(platform::ui::TableView& tableView, long section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableView_cellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    double tableView_heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                             const platform::ui::IndexPath& indexPath) override;

  private:
    std::string bankcardName_;
    std::string bankcardNumber_;
    std::string bankcardIconUrl_;
};
