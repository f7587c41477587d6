#pragma once
// QVBindCardStatusViewController
// "审核结果": tells the user a debit-card binding or a card change is in manual review, in one
// step cell whose texts follow the checking type, with one button that leaves the page.
// Leaving searches the navigation stack for where the user's errand began and returns
// there. Sends no request.
//
// The back swipe is off app-wide while the page shows. It is switched on again in one place
// (restoreBackSwipe), whichever way the page goes: its own leave action, a pop by someone
// else, pop to root, a page pushed over it, a tab change, or the page's end.
//
// Main thread only.

#include <cstdint>
#include <memory>

#include "QVBaseUI/QVBaseViewController.h"
#include "QVBindCards/Controller/QVBindCardStatusFooterViewController.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/TableView.h"

inline constexpr const char KQVPayCardCheckingStatus[] = "审核结果";

// What the review status page describes. The same alias as the payment manager's, which
// opens the page with it.
using QVBankCardCheckingType = std::uint64_t;
inline constexpr QVBankCardCheckingType QVBankCardCheckingTypeBindCard = 0;    // a new binding
inline constexpr QVBankCardCheckingType QVBankCardCheckingTypeChangeCard = 1;  // a change
// A card change whose photos were just submitted.
inline constexpr QVBankCardCheckingType QVBankCardCheckingTypePhotoSubmitted = 2;

class QVBindCardStatusViewController : public QVBaseViewController,
                                       public platform::ui::TableViewDataSource,
                                       public platform::ui::TableViewDelegate {
  public:
    static constexpr const char* kBackToMyCardsTitle = "返回我的银行卡";

    ~QVBindCardStatusViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void handleBackEvent(QVSender sender) override;

    QVBankCardCheckingType bankCardCheckingType() const { return bankCardCheckingType_; }
    void setBankCardCheckingType(QVBankCardCheckingType type) { bankCardCheckingType_ = type; }

    // The bar's back button and the footer button.
    void handlePageBackEvent(QVSender sender);
    // Made on first use and kept.
    std::shared_ptr<QVBindCardStatusFooterViewController> footerViewController();

    std::shared_ptr<platform::ui::TableView> tableView() { return loaded(tableView_); }
    std::shared_ptr<platform::ui::View> bottomBackgroundView() {
        return loaded(bottomBackgroundView_);
    }
    platform::ui::LayoutConstraintPtr tableViewTopConstraint() {
        return loaded(tableViewTopConstraint_);
    }

    // ---- Table
    long tableView_numberOfRowsInSection(platform::ui::TableView& tableView, long section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableView_cellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    double tableView_heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                             const platform::ui::IndexPath& indexPath) override;
    double tableView_heightForFooterInSection(platform::ui::TableView& tableView,
                                              long section) override;
    std::shared_ptr<platform::ui::View> tableView_viewForFooterInSection(
        platform::ui::TableView& tableView, long section) override;
    void scrollViewDidScroll(platform::ui::ScrollView& scrollView) override;

  private:
    template <class T>
    const T& loaded(const T& outlet) {
        view();
        return outlet;
    }
    // Leaves the page for the screen where the errand began.
    void popToErrandStart();
    // The one place the app-wide back swipe is switched on again.
    void restoreBackSwipe();

    QVBankCardCheckingType bankCardCheckingType_ = QVBankCardCheckingTypeBindCard;
    bool backSwipeOff_ = false;
    std::shared_ptr<platform::ui::TableView> tableView_;
    std::shared_ptr<platform::ui::View> bottomBackgroundView_;
    platform::ui::LayoutConstraintPtr tableViewTopConstraint_;
    std::shared_ptr<QVBindCardStatusFooterViewController> footerViewController_;
};
