#pragma once
// QVCurrentBabyViewController
// The current (demand) product's page: one table of the product's rates, chart, figures and
// information, a footer that buys or reserves with the sale-start countdown, a top bar with
// the title picture, back and "排行榜", pull to refresh, and a floating operations button.
//
// The page is thin glue between three companions it makes on creation: the manager (data,
// cache, rows, reservation), the presenter (cells, bar, footer, dialog) and the event
// handler (navigation, buying, reserving, login). Manager and presenter report through
// one block each that holds the page weakly; the page switches on the code.
//
// Callers create it by class name with nothing set and push it. It keeps what its
// callers set: tradeResultSucceedType, read by the payment manager's buy entry.
//
// The footer floats over the table's bottom edge, as a plain table's section footer does on
// the phone: this platform's tables scroll section footers with the rows, so the page pins
// the presenter's footer itself (set up again on every reload) and the table's own footer
// slot stays empty; the table keeps the footer's height free below its last row.
//
// Main thread only. The page observes no notifications: a login or logout shows the next
// time it comes on screen, when it asks for the detail again.

#include <any>
#include <cstdint>
#include <memory>

#include "QVBaseUI/QVBaseViewController.h"
#include "QVCurrentBaby/Controller/QVCurrentBabyEvent.h"
#include "QVCurrentBaby/Model/QVCurrentBabyMgr.h"
#include "QVCurrentBaby/Presenter/QVCurrentBabyPresenter.h"
#include "QVPayPassword/QVPaymentMgr.h"
#include "platform/ui/Button.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/TableView.h"

class QVCurrentBabyViewController : public QVBaseViewController,
                                    public platform::ui::TableViewDataSource,
                                    public platform::ui::TableViewDelegate,
                                    public QVCurrentBabyEventInterface,
                                    public QVTradeResultSucceedTypeSource {
  public:
    static constexpr const char* kTitle = "活期宝";
    static constexpr const char* kWrongTypeMessage = "您请求的服务暂无响应";

    void init() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

    std::int64_t tradeResultSucceedType() const override { return tradeResultSucceedType_; }
    void setTradeResultSucceedType(std::int64_t v) { tradeResultSucceedType_ = v; }

    // ---- Outlets and companions
    const std::shared_ptr<platform::ui::View>& bottomBackgroundView() const {
        return bottomBackgroundView_;
    }
    const std::shared_ptr<platform::ui::TableView>& tableView() const { return tableView_; }
    const std::shared_ptr<platform::ui::View>& bottomHomeIndicatorView() const {
        return bottomHomeIndicatorView_;
    }
    const std::shared_ptr<QVCurrentBabyMgr>& currentBabyMgr() const { return mgr_; }
    const std::shared_ptr<QVCurrentBabyEvent>& currentBabyEvent() const { return event_; }
    const std::shared_ptr<QVCurrentBabyPresenter>& currentBabyPresenter() const {
        return presenter_;
    }
    std::int64_t userType() const { return userType_; }
    const std::shared_ptr<platform::ui::LayoutConstraint>& tableViewTopConstraint() const {
        return tableViewTopConstraint_;
    }
    const std::shared_ptr<platform::ui::LayoutConstraint>& operationButtonBottomConstraint() const {
        return operationButtonBottomConstraint_;
    }
    const std::shared_ptr<platform::ui::Button>& operationButton() const {
        return operationButton_;
    }
    const std::shared_ptr<QVCurrentBabyOperationsItem>& operationsItem() const {
        return operationsItem_;
    }
    // The footer's buy and reserve button.
    std::shared_ptr<QVCommonButton> buyButton() const;

    // ---- Events
    void handleCurrentBabyMgrEventCallBackEvent(long code, const std::any& contextObject);
    void handleCurrentBabyPresenterEventCallBackEvent(unsigned long code,
                                                      const std::any& contextObject);
    void handleReserveInvestmentRequestEvent() override;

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

    // ---- Operations entry
    void handleShowOperationButtonEvent();
    void handleOperationsJumpEvent(QVSender sender = nullptr);
    void handleOperationJumpSevenDaysDetail();
    void handleOperationJumpAddRate();
    void handleOperationJumpH5();

  private:
    void showToast(const std::any& message, double hideDelay);
    // Sets the footer up again and pins it over the table's bottom edge.
    void placeFooter();

    std::shared_ptr<platform::ui::View> bottomBackgroundView_;
    std::shared_ptr<platform::ui::TableView> tableView_;
    std::shared_ptr<platform::ui::View> bottomHomeIndicatorView_;
    std::shared_ptr<QVCurrentBabyMgr> mgr_;
    std::shared_ptr<QVCurrentBabyEvent> event_;
    std::shared_ptr<QVCurrentBabyPresenter> presenter_;
    std::int64_t userType_ = 0;
    std::shared_ptr<platform::ui::LayoutConstraint> tableViewTopConstraint_;
    std::shared_ptr<platform::ui::LayoutConstraint> operationButtonBottomConstraint_;
    // The table ends where the pinned footer begins.
    std::shared_ptr<platform::ui::LayoutConstraint> tableViewBottomConstraint_;
    std::shared_ptr<platform::ui::Button> operationButton_;
    std::shared_ptr<QVCurrentBabyOperationsItem> operationsItem_;
    std::int64_t tradeResultSucceedType_ = 0;
};
