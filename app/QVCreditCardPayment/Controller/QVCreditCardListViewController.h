#pragma once
// QVCreditCardListViewController
// "信用卡", the hub of the user's credit cards: one row per card (bank, category, number, the
// server's repayment and bill texts, a repay button and, when the server says so, a
// check-bill button), then the add-card row and the apply row when the server allows them,
// then a bottom space. The bar's "more" button offers the repayment records and coupons as
// web pages; a red dot on it and a "new" marker on the coupon entry tell of a newer coupon.
//
// The list loads on every appearance (for a signed-in user). A repay tap opens the card's
// repayment page when a debit card is bound, else a dialog leading to the binding page.
// Back and the edge swipe return one page with backToLast, else to the root.
//
// Main thread only; request completions, cell and sheet blocks hold the screen weakly.

#include <memory>
#include <optional>
#include <string>

#include "QVBaseLib/QVNetWork/QVRequestError.h"
#include "QVBaseUI/QVPopGestureTakeover.h"
#include "QVBaseUI/QVTableViewController.h"
#include "QVCreditCardPayment/Model/ProtocolModel/CreditCardList/QVCreditCardListRequests.h"
#include "platform/ui/GestureRecognizer.h"

class QVCreditCardBillCheckMgr;

inline constexpr const char KQVCreditCardList[] = "信用卡";
// The row kinds after the cards.
enum QVCreditCardListRowKind : long {
    QVCreditCardListRowKindAddCard = 2,
    QVCreditCardListRowKindApply = 3,
    QVCreditCardListRowKindSpace = 4,
};

class QVCreditCardListViewController : public QVTableViewController,
                                       public platform::ui::GestureRecognizerDelegate {
  public:
    static constexpr const char* kTitle = KQVCreditCardList;
    static constexpr const char* kMoreImage = "dreamPlan_detail_more";
    static constexpr const char* kUnavailableMessage = "敬请期待";

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool gestureRecognizerShouldBegin(platform::ui::GestureRecognizer& gestureRecognizer) override;
    void handleBackEvent(QVSender sender) override;

    void loadDataNetRequest();
    void handleListData(const std::optional<nlohmann::json>& data);
    void handleRightBadgeShowEvent();
    void handleMoreEvent(QVSender sender);
    void handleActionSheetClickEvent(long index);
    void handleJumpBindCreditCardEvent();
    void handleJumpRepaymentEvent(const std::string& creditCardId);
    void handleCheckBillEvent(const std::shared_ptr<QVCreditCardBankInfoItem>& item);

    // ---- Table
    long tableView_numberOfRowsInSection(platform::ui::TableView& tableView, long section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableView_cellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    double tableView_heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                             const platform::ui::IndexPath& indexPath) override;

    // The row kind of an itemList entry: 1 for a card, else the number it holds (0 unknown).
    long rowKindAt(std::size_t index) const;

    // ---- Properties
    bool backToLast() const { return backToLast_; }
    void setBackToLast(bool v) { backToLast_ = v; }
    const std::shared_ptr<QVCreditCardListModel>& listModel() const { return listModel_; }
    const std::shared_ptr<QVCreditCardBillCheckMgr>& billCheckMgr() const { return billCheckMgr_; }

  private:
    std::weak_ptr<QVCreditCardListViewController> weakSelf();
    void handleLoadFailure(const QVRequestError& error);
    std::shared_ptr<platform::ui::TableViewCell> cellForListCell(
        platform::ui::TableView& tableView, const std::shared_ptr<QVCreditCardBankInfoItem>& item);
    std::shared_ptr<platform::ui::TableViewCell> cellForAddCardCell(
        platform::ui::TableView& tableView);
    std::shared_ptr<platform::ui::TableViewCell> cellForApply(platform::ui::TableView& tableView);

    bool backToLast_ = false;
    std::shared_ptr<QVCreditCardListModel> listModel_;
    std::shared_ptr<QVCreditCardBillCheckMgr> billCheckMgr_;
    QVPopGestureTakeover popGesture_;
};
