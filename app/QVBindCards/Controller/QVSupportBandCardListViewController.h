/*
 * Keeps one bank list and serves it to its own table as data source and delegate. The two stored
 * sizes describe the panel and are adjusted to the screen when the view loads, before the frames
 * are computed from them.
 */
#pragma once
// QVSupportBandCardListViewController
// A centred list of the banks that can be bound, with their short limit texts, laid over
// a host screen; its close control removes it. Sends no request. Main thread only.

#include <memory>

#include "QVBaseUI/QVBaseViewController.h"
#include "QVBindCards/Model/QVBankInfo.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"

class QVSupportBandCardListViewController : public QVBaseViewController,
                                            public platform::ui::TableViewDataSource,
                                            public platform::ui::TableViewDelegate {
  public:
    void viewDidLoad() override;

    const QVBankInfoList& bankList() const { return bankList_; }
    // Replaces the whole list and reloads the table if it already exists, so it can be called at
    // any time on the main thread.
    void setBankList(QVBankInfoList list);

    // This accessor and the next load the view when needed and so do not return the null initial
    // field.
    std::shared_ptr<platform::ui::View> containerView();
    std::shared_ptr<platform::ui::TableView> bankListTableView();
    // Left and right return the same margin, which keeps the panel centred. Until the view has
    // loaded, these getters give the defaults of 40 and 350, whatever the screen.
    double containerLeftLayoutConstraint() const { return sideMargin_; }
    double containerViewRightLayoutConstraint() const { return sideMargin_; }
    double bankListTableViewHeightLayoutConstraint() const { return tableHeight_; }

    void handleRemoveBankcardListEvent(QVSender sender);
    void showInViewController(const std::shared_ptr<platform::ui::ViewController>& host);
    void handleHiddenEvent();

    long tableView_numberOfRowsInSection(platform::ui::TableView& tableView, long section) override;
    double tableView_heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                             const platform::ui::IndexPath& indexPath) override;
    std::shared_ptr<platform::ui::TableViewCell> tableView_cellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;

  private:
    // Call only after viewDidLoad has created the views, because it uses them without a null
    // check.
    void layoutPanel();

    QVBankInfoList bankList_;
    double sideMargin_ = 40;
    double tableHeight_ = 350;
    std::shared_ptr<platform::ui::View> containerView_;
    std::shared_ptr<platform::ui::TableView> bankListTableView_;
    std::shared_ptr<platform::ui::Button> closeButton_;
};
