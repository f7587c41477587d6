#pragma once
// QVChooseBankCardListViewController
// A bottom list to choose a card's bank by hand, laid over a host screen: banks for a
// debit card (type 1, logo, name and limit text) or for a credit card (type 2, logo and
// name; the host maps its own bank records into QVBankInfo and finds its record again by
// the chosen one). It sends no request and never closes itself; the host slides its panel.
//
// Main thread only.

#include <functional>
#include <memory>

#include "QVBaseUI/QVBaseViewController.h"
#include "QVBindCards/Model/QVBankInfo.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

class QVChooseBankCardListViewController : public QVBaseViewController,
                                           public platform::ui::TableViewDataSource,
                                           public platform::ui::TableViewDelegate {
  public:
    static constexpr const char* kDebitTitle = "选择储蓄卡所属银行";
    static constexpr const char* kCreditTitle = "选择信用卡所属银行";
    using SelectBlock = std::function<void(const std::shared_ptr<QVBankInfo>& bank)>;
    using CancelBlock = std::function<void()>;

    void viewDidLoad() override;

    long cardListType() const { return cardListType_; }
    void setCardListType(long type) { cardListType_ = type; }
    const QVBankInfoList& bankList() const { return bankList_; }
    void setBankList(QVBankInfoList list);
    const SelectBlock& selectBankCardEventBlock() const { return selectBankCardEventBlock_; }
    const CancelBlock& cancelChooseBankCardEventBlock() const {
        return cancelChooseBankCardEventBlock_;
    }
    void setSelectBankCardEventBlock(SelectBlock block) {
        selectBankCardEventBlock_ = std::move(block);
    }
    void setCancelChooseBankCardEventBlock(CancelBlock block) {
        cancelChooseBankCardEventBlock_ = std::move(block);
    }

    std::shared_ptr<platform::ui::View> containerView();
    std::shared_ptr<platform::ui::TableView> chooseBankCardTableView();
    std::shared_ptr<platform::ui::Label> titleLabel();
    // The panel's height (400; 300 on the smallest screens).
    double containerHeightLayoutConstraint() const { return containerHeight_; }

    void handleCancelChooseBankcardEvent(QVSender sender);
    void showInViewController(const std::shared_ptr<platform::ui::ViewController>& host);
    void handleHiddenEvent();

    long tableView_numberOfRowsInSection(platform::ui::TableView& tableView, long section) override;
    double tableView_heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                             const platform::ui::IndexPath& indexPath) override;
    std::shared_ptr<platform::ui::TableViewCell> tableView_cellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    void tableView_didSelectRowAtIndexPath(platform::ui::TableView& tableView,
                                           const platform::ui::IndexPath& indexPath) override;

  private:
    long cardListType_ = 1;
    QVBankInfoList bankList_;
    SelectBlock selectBankCardEventBlock_;
    CancelBlock cancelChooseBankCardEventBlock_;
    double containerHeight_ = 400;
    std::shared_ptr<platform::ui::View> containerView_;
    std::shared_ptr<platform::ui::TableView> chooseBankCardTableView_;
    std::shared_ptr<platform::ui::Label> titleLabel_;
    std::shared_ptr<platform::ui::Button> cancelButton_;
};
