#pragma once
// QVCreditCardBillEbankVerifyViewController
// The online-bank ways of a card's bank ("v1/creditCard/bill/searchWays"): a segmented
// control with the ways' names over a paging scroll view holding one login page per way.
// Choosing a segment scrolls to its login page; swiping to a page selects its segment.
//
// Guarantees:
//  - Nothing is sent for a signed-out user; the page stays empty.
//  - Going off screen ends editing and stops the login pages' task polling.
//
// Main thread only; the request's completion holds the page weakly.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "QVBaseUI/QVBaseViewController.h"
#include "QVBaseUI/QVSegmentControl.h"
#include "QVCreditCardPayment/Controller/CreditCardBill/QVCreditCardBillEbankListVerifyViewController.h"
#include "platform/ui/ScrollView.h"

class QVCreditCardBillEbankVerifyViewController : public QVBaseViewController,
                                                  public QVSegmentControlDelegate,
                                                  public platform::ui::ScrollViewDelegate {
  public:
    static constexpr double kSegmentHeight = 44;

    ~QVCreditCardBillEbankVerifyViewController() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

    void loadCreditCardBillSearchWaysRequest();
    void handleBillSearchWaysRequest(const std::optional<nlohmann::json>& data);
    void showPageWithIndex(long index, bool animated);
    void notifySegmentControl(QVSegmentControl& segmentControl, long selectedIndex,
                              bool animated) override;
    void scrollViewDidEndDecelerating(platform::ui::ScrollView& scrollView) override;

    // ---- Properties
    const std::string& creditCardId() const { return creditCardId_; }
    void setCreditCardId(std::string v) { creditCardId_ = std::move(v); }
    const std::string& bankName() const { return bankName_; }
    void setBankName(std::string v) { bankName_ = std::move(v); }
    std::shared_ptr<QVSegmentControl> segmentControl() const { return segmentControl_; }
    std::shared_ptr<platform::ui::ScrollView> scrollView() const { return scrollView_; }
    double segmentTopConstraint() const { return segmentTop_; }
    const std::vector<std::shared_ptr<QVCreditCardBillEbankListVerifyViewController>>&
    listViewControllers() const {
        return listViewControllers_;
    }
    long selectedIndex() const { return selectedIndex_; }
    const QVCreditCardBillSupportSearchWayList& ways() const { return ways_; }

  private:
    void placePages();

    std::string creditCardId_, bankName_;
    std::shared_ptr<QVSegmentControl> segmentControl_;
    std::shared_ptr<platform::ui::ScrollView> scrollView_;
    double segmentTop_ = 0;
    std::vector<std::shared_ptr<QVCreditCardBillEbankListVerifyViewController>>
        listViewControllers_;
    long selectedIndex_ = 0;
    QVCreditCardBillSupportSearchWayList ways_;
};
