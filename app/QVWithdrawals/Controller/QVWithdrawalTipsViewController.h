#pragma once
// QVWithdrawalTipsViewController
// The questionnaire the trade success page lays over itself after a withdrawal when the
// server asks why the user withdrew: the question, a list of answers of which several may be
// ticked, submit and close. The success page makes it by name
// ("QVWithdrawalTipsViewController", given a std::shared_ptr<QVWithdrawalResultItem>),
// adds it as a child and sizes its view to its own.
//
// Submit sends the chosen ids, in the order ticked, joined by "|" ("v1/user/questionnaire/
// answer") and closes the overlay at once; "您已成功提交" is shown over the top screen only
// when the server took the answer, its message otherwise. Nothing is kept: submit and close
// both forget the choice.
//
// Main thread only. The request's completion holds nothing of the overlay.

#include <memory>
#include <string>
#include <vector>

#include "QVBaseUI/QVBaseViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

struct QVWithdrawalResultItem;

class QVWithdrawalTipsViewController : public QVBaseViewController,
                                       public platform::ui::TableViewDataSource,
                                       public platform::ui::TableViewDelegate {
  public:
    static constexpr const char* kNothingTickedText = "您还未勾选答案哦~";
    static constexpr const char* kSubmittedText = "您已成功提交";
    static constexpr const char* kSubmitTitle = "提交";
    static constexpr double kToastDelay = 1.5;
    static constexpr double kPanelCornerRadius = 6;

    // Before the view loads.
    std::shared_ptr<QVWithdrawalResultItem> withdrawalResultItem() const {
        return withdrawalResultItem_;
    }
    void setWithdrawalResultItem(std::shared_ptr<QVWithdrawalResultItem> item) {
        withdrawalResultItem_ = std::move(item);
    }

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

    // ---- Actions
    void handleSubmitButtonClickEvent(platform::ui::Control* sender = nullptr);
    void handleCloseButtonEvent(platform::ui::Control* sender = nullptr);
    // Ticks or unticks the option of a row; the submit button follows.
    void handleSelectButtonClickEvent(std::size_t row, bool selected);
    void handleUpdateSubmitButtonStatus();
    // The ids joined by "|".
    static std::string handleGetAnswerIds(const std::vector<std::string>& operationIdArray);
    // Removes the view and the overlay from its parent, when it has one.
    void dismissSelfViewController();

    // ---- Table
    long tableView_numberOfRowsInSection(platform::ui::TableView& tableView, long section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableView_cellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    double tableView_heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                             const platform::ui::IndexPath& indexPath) override;

    // ---- State and views
    const std::vector<std::string>& operationIdArray() const { return operationIdArray_; }
    std::shared_ptr<platform::ui::View> cornerBgView() const { return cornerBgView_; }
    std::shared_ptr<platform::ui::Label> contentLabel() const { return contentLabel_; }
    std::shared_ptr<platform::ui::TableView> tableView() const { return tableView_; }
    std::shared_ptr<platform::ui::Button> submitBuuton() const { return submitBuuton_; }
    std::shared_ptr<platform::ui::Button> closeButton() const { return closeButton_; }
    // The panel's vertical offset from the centre: -20 on screen class 1, else 0.
    double bgViewCeterConstraint() const { return bgViewCeterConstraint_; }

  private:
    // The panel centred in the view, as tall as its options (six at most, then it scrolls).
    void layoutPanel();

    std::shared_ptr<QVWithdrawalResultItem> withdrawalResultItem_;
    std::vector<std::string> operationIdArray_;
    std::shared_ptr<platform::ui::View> cornerBgView_;
    std::shared_ptr<platform::ui::Label> contentLabel_;
    std::shared_ptr<platform::ui::TableView> tableView_;
    std::shared_ptr<platform::ui::Button> submitBuuton_;
    std::shared_ptr<platform::ui::Button> closeButton_;
    double bgViewCeterConstraint_ = 0;
};
