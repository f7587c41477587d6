#pragma once
// QVHomePagedListViewController
// What the paged asset lists of the home's detail pages have in common: a grey table under
// the bar (lower on notched screens) with pull-to-refresh and a load-more footer that stays
// hidden until the first reply, the no-record view over the table below its head row, the
// loading toast, and what a page's reply does to all of them. A page keeps its rows, its
// request and its reply reader, and calls in here.
//
// QVHomeNoRecordView is the no-record view alone, for lists that bring their own table.
//
// Main thread only. The refresh blocks and the retry hold the page weakly.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "QVBaseLib/QVNetWork/QVRequestError.h"
#include "QVBaseUI/QVBaseViewController.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"

// The grey view that tells a list has no records; it takes no touches. Its tip (14, grey)
// sits 80 points below its top, centred.
struct QVHomeNoRecordView {
    // Adds the view to parent; a null text leaves the tip empty.
    static QVHomeNoRecordView addTo(const std::shared_ptr<platform::ui::View>& parent,
                                    const char* identifier, const char* tipIdentifier,
                                    const char* text, bool hidden);
    // From `top` (plus offset) to the parent's sides and bottom, and the tip's place.
    std::vector<platform::ui::LayoutConstraintPtr> constraints(
        const platform::ui::LayoutYAxisAnchor& top, double offset) const;

    std::shared_ptr<platform::ui::View> parent;
    std::shared_ptr<platform::ui::View> backgroundView;
    std::shared_ptr<platform::ui::Label> tipLabel;
};

class QVHomePagedListViewController : public QVBaseViewController,
                                      public platform::ui::TableViewDataSource,
                                      public platform::ui::TableViewDelegate {
  public:
    // Pull-to-refresh (ignored while a reload is running) and load-more.
    void handleListLoadInitDataEvent(QVSender sender);
    void handleListLoadMoreEvent(QVSender sender);

    // ---- Table: one section, a row per list entry.
    long numberOfSectionsInTableView(platform::ui::TableView& tableView) override;
    long tableView_numberOfRowsInSection(platform::ui::TableView& tableView, long section) override;

    // ---- Properties
    bool isLoadingNewData() const { return isLoadingNewData_; }
    std::shared_ptr<platform::ui::TableView> tableView() const { return tableView_; }
    platform::ui::LayoutConstraintPtr tableViewTopConstraint() const {
        return tableViewTopConstraint_;
    }
    // The no-record view and its text.
    std::shared_ptr<platform::ui::View> backgroundView() const { return backgroundView_; }
    std::shared_ptr<platform::ui::Label> noRecordTipLabel() const { return noRecordTipLabel_; }

  protected:
    struct ListLayout {
        const char* tableIdentifier;
        const char* noRecordIdentifier;
        const char* noRecordText;
        // How far below the table's top the no-record view starts (the head row's height).
        double noRecordTop;
        bool noRecordHidden;
    };

    // Sends the request for the next page (the first while reloading).
    virtual void requestListPage() = 0;
    virtual std::size_t listRowCount() const = 0;

    // From loadView: the table and the no-record view over it.
    void loadListViews(const ListLayout& layout);
    // From viewDidLoad: the page as the table's delegate and data source, the refresh
    // header, the hidden footer, the notched top and the bar in front.
    void setUpListTable();
    // The loading toast, unless a refresh control already shows the load.
    void showListLoadingToast();
    // A reply: the toast goes and the running refresh control ends; then a failure is told
    // (a lost connection through onNetworkError, a kicked-off session not at all, anything
    // else as the base's load failure: a toast over rows, the network view on an empty
    // list) or onSuccess runs; the reload is over either way.
    void handleListReply(bool failed, const std::optional<QVRequestError>& error,
                         const std::function<void()>& onSuccess,
                         const std::function<void()>& onNetworkError);
    // The footer shows; after a full page it offers more, else it ends the list with tip.
    void updateListFooter(bool fullPage, const std::string& tip);
    // A lost connection: with rows the footer's idle title says so, without them the
    // network-bad view offers a reload.
    void showListNoNetwork(const char* footerTitle, bool hasRows);

    bool isLoadingNewData_ = false;
    std::shared_ptr<platform::ui::TableView> tableView_;
    platform::ui::LayoutConstraintPtr tableViewTopConstraint_;
    std::shared_ptr<platform::ui::View> backgroundView_;
    std::shared_ptr<platform::ui::Label> noRecordTipLabel_;
};
