#pragma once
// QVCurrentDayAssetsChooseResultDateViewController
// The date sheet of the filter result page: start and end tabs over the day picker (today
// minus three months through today, by the server's clock), sliding up over the page.
// Confirming writes the range (start never after end) into the filter record and hands the
// record back; cancelling leaves the record as it was. It sends no request.
//
// Main thread only. The picker's block holds the sheet weakly.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "QVHome/Controller/QVCurrentAssetsSheetViewController.h"
#include "QVHome/Model/QVCurrentDayAssetsChooseRequests.h"
#include "QVHome/View/QVCurrentAssetsDatePickerView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"

class QVCurrentDayAssetsDateTabsView;

class QVCurrentDayAssetsChooseResultDateViewController : public QVCurrentAssetsSheetViewController {
  public:
    using CompletionBlock =
        std::function<void(const std::shared_ptr<QVCurrentDayAssetsChooseModel>& model)>;
    static constexpr double kHiddenBottom = -248;

    void loadView() override;
    void viewDidLoad() override;

    void completionAction(QVSender sender);
    void cancelAction(QVSender sender);
    void startDateAction(QVSender sender);
    void endDateAction(QVSender sender);
    void changeTopViewSelectedEvent(bool isStartPart);
    void handleSelectedEvent(const std::string& date);
    void handleHiddenEvent();

    std::shared_ptr<QVCurrentDayAssetsChooseModel> chooseModel() const { return chooseModel_; }
    void setChooseModel(std::shared_ptr<QVCurrentDayAssetsChooseModel> model) {
        chooseModel_ = std::move(model);
    }
    void setCompletionBlock(CompletionBlock block) { completionBlock_ = std::move(block); }

    const std::optional<QVDateValue>& startDate() const { return startDate_; }
    const std::optional<QVDateValue>& endDate() const { return endDate_; }
    bool isSelectedStartPart() const { return isSelectedStartPart_; }

    std::shared_ptr<QVCurrentDayAssetsDateTabsView> tabsView;
    std::shared_ptr<QVCurrentAssetsDatePickerView> datePickerView;
    std::shared_ptr<platform::ui::Label> startDateLabel;
    std::shared_ptr<platform::ui::Label> endDateLabel;
    std::shared_ptr<platform::ui::View> startLineView;
    std::shared_ptr<platform::ui::View> endLineView;
    std::shared_ptr<platform::ui::Button> cancelButton;
    std::shared_ptr<platform::ui::Button> completionButton;

  private:
    void setupSubviews();

    std::shared_ptr<QVCurrentDayAssetsChooseModel> chooseModel_;
    CompletionBlock completionBlock_;
    std::optional<QVDateValue> startDate_, endDate_;
    bool isSelectedStartPart_ = true;
    bool hiding_ = false;
};
