#pragma once
// QVBuyPresenter
// Everything inside the buy page's table: it turns the manager's rows into cells, keeps
// the amount field and the buy button, checks the typed amount live and again on the buy
// tap, and places and starts the bank-maintenance marquee. It calls the page back only
// through checkBuyStatusNetRequestEvent, once an amount has passed every check.
//
// The typed amount is read exactly (QVMoney): a text with more than two decimals, or no
// amount at all, is refused, never rounded; an amount below 1 is refused with a message
// (it is never sent as a larger one).
//
// Main thread only. The blocks it hands its cells hold it weakly.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "QVBaseUI/QVMarqueeView/QVMarqueeView.h"
#include "QVBuy/QVBuyMgr.h"
#include "QVBuy/QVBuyNetEventInterface.h"
#include "QVBuy/View/QVBuyCells.h"
#include "platform/ui/TableView.h"

// The check of a typed amount against the page's limits.
struct QVBuyAmountCheck {
    bool buttonEnabled = false;          // live check: whether buy may be tapped
    std::optional<std::string> message;  // the strip's text; none hides the strip
};

class QVBuyPresenter : public std::enable_shared_from_this<QVBuyPresenter>,
                       public platform::ui::TableViewDataSource,
                       public platform::ui::TableViewDelegate {
  public:
    static constexpr const char* kAgreementMissing = "需同意《橙木舟投资协议(范本)》";
    static constexpr const char* kAmountMissing = "请输入购买金额";
    static constexpr const char* kAmountBelowOne = "买入金额不能低于1元";
    static constexpr const char* kAmountInvalid = "请输入正确的金额，最多两位小数";

    // The live check (checkInputAmout's rules) of a typed text. A bound card's negative
    // daily remainder is set to 0 in the record.
    static QVBuyAmountCheck liveCheck(const std::string& text, bool agreed,
                                      QVBuyPaymentItem& payment,
                                      const QVBankMaintenanceInfoItem* maintenance);
    // The buy tap's check; a passed check has no message and an enabled button.
    static QVBuyAmountCheck buyCheck(const std::string& text, bool agreed,
                                     const QVBuyPaymentItem& payment);

    // ---- Properties
    std::shared_ptr<QVBuyNetEventInterface> buyNetEventInterface() const {
        return buyNetEventInterface_.lock();
    }
    void setBuyNetEventInterface(std::weak_ptr<QVBuyNetEventInterface> v) {
        buyNetEventInterface_ = std::move(v);
    }
    std::shared_ptr<QVBuyRowList> itemList() const { return itemList_; }
    void setItemList(std::shared_ptr<QVBuyRowList> list) { itemList_ = std::move(list); }
    const std::string& textInputAmount() const { return textInputAmount_; }
    bool isShowTextInput() const { return isShowTextInput_; }
    void setIsShowTextInput(bool show);
    std::shared_ptr<platform::ui::View> view() const { return view_.lock(); }
    void setView(std::weak_ptr<platform::ui::View> v) { view_ = std::move(v); }
    std::shared_ptr<QVMarqueeView> marqueeView() const { return marqueeView_; }
    void setMarqueeView(std::shared_ptr<QVMarqueeView> v) { marqueeView_ = std::move(v); }
    double marqueeViewTopConstraint() const { return marqueeViewTopConstraint_; }
    void setMarqueeViewTopConstraint(double v) { marqueeViewTopConstraint_ = v; }
    std::shared_ptr<QVBankMaintenanceInfoItem> bankMaintenanceInfoItem() const {
        return bankMaintenanceInfoItem_;
    }
    void setBankMaintenanceInfoItem(std::shared_ptr<QVBankMaintenanceInfoItem> v) {
        bankMaintenanceInfoItem_ = std::move(v);
    }
    bool hasShownMarqueeView() const { return hasShownMarqueeView_; }
    void setHasShownMarqueeView(bool v) { hasShownMarqueeView_ = v; }
    std::shared_ptr<QVLoadBuyTextInputCell> loadBuyTextInputCell() const {
        return loadBuyTextInputCell_;
    }
    std::shared_ptr<QVLoadBuyActionCell> loadBuyActionCell() const { return loadBuyActionCell_; }
    std::shared_ptr<QVBuyPaymentItem> paymentInfoItem() const { return paymentInfoItem_; }
    double totalHeight() const { return totalHeight_; }

    // ---- Table
    long tableView_numberOfRowsInSection(platform::ui::TableView& tableView, long section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableView_cellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    double tableView_heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                             const platform::ui::IndexPath& indexPath) override;
    // The bottom row's height for a screen: fills the screen below the rows, never less
    // than 0.
    static double bottomRowHeight(double totalHeight);

    // ---- Checks and actions
    void checkInputAmout();
    void handleBuyEvent(QVSender sender = nullptr);
    void handleClearBuyInputTextFieldEvent();
    void handleMarqueeAnimation();

  private:
    std::shared_ptr<platform::ui::TableViewCell> cellForTextInput(
        platform::ui::TableView& tableView, const std::shared_ptr<QVBuyTextInputItem>& item);
    std::shared_ptr<platform::ui::TableViewCell> cellForBuyAction(
        platform::ui::TableView& tableView, const std::shared_ptr<QVBuyActionItem>& item);
    std::shared_ptr<platform::ui::TableViewCell> cellForBuyPayProtocol(
        platform::ui::TableView& tableView,
        const std::vector<std::shared_ptr<QVBuyPayProtocolItem>>& items);
    bool agreed() const;
    void applyCheck(const QVBuyAmountCheck& check, bool touchButton);

    std::weak_ptr<QVBuyNetEventInterface> buyNetEventInterface_;
    std::shared_ptr<QVBuyRowList> itemList_;
    std::string textInputAmount_;
    bool isShowTextInput_ = false;
    std::weak_ptr<platform::ui::View> view_;
    std::shared_ptr<QVMarqueeView> marqueeView_;
    double marqueeViewTopConstraint_ = 0;
    std::shared_ptr<QVBankMaintenanceInfoItem> bankMaintenanceInfoItem_;
    bool hasShownMarqueeView_ = false;
    std::shared_ptr<QVLoadBuyTextInputCell> loadBuyTextInputCell_;
    std::shared_ptr<QVLoadBuyActionCell> loadBuyActionCell_;
    std::shared_ptr<QVBuyPaymentItem> paymentInfoItem_;
    double totalHeight_ = 0;
};
