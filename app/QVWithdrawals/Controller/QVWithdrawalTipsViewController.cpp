/*
 * Builds a dimmed overlay with a centred panel and runs one round of ticking answers and sending
 * them. The ids in operationIdArray_ are the single record of what is ticked: row callbacks change
 * it, and the cells' marks, the submit button's state and the sent answer are read from it.
 * viewDidLoad makes the views, and layoutPanel alone sets their frames, again after each layout
 * pass. Submit and close both end in dismissSelfViewController, while the reply to a submitted
 * answer is handled without the controller.
 */
#include "QVWithdrawals/Controller/QVWithdrawalTipsViewController.h"

#include <algorithm>

#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseLib/QVNetWork/QVBaseResponse.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVToastView.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVTradeResult/Model/QVTradeResultRecords.h"
#include "QVWithdrawals/Model/QVWithdrawalsRequests.h"
#include "QVWithdrawals/View/QVWithdrawalQuestionnaireCell.h"
#include "platform/ui/NavigationController.h"

using namespace platform::ui;

namespace {

// The panel's height is 76 for the question, the rows, then 72 for the footer. The footer is a gap
// of 16, the button's 40 and 16 left below it, so a taller button needs a larger footer.
constexpr double kQuestionnairePanelWidth = 300;
constexpr double kQuestionnaireQuestionHeight = 76;
constexpr double kQuestionnaireFooterHeight = 72;
constexpr double kQuestionnaireMaxRows = 6;

// Shows the toast over the top screen of the root stack, or nowhere when there is none.
void showQuestionnaireToast(const std::string& text, double delay) {
    // Looked up when the toast is due, not when the request starts, because the overlay is gone by
    // then and the user may have moved to another screen.
    auto nav = QVAppRoutes::shared().rootNavigationCotroller();
    auto top = nav ? nav->topViewController() : nullptr;
    if (!top) return;
    QVToastView::sharedToastViewWithText(text)->showInView(top->view(), delay);
}

}  // namespace

// Order matters here: the ids are cleared and the submit button made before its status is updated,
// and the vertical offset is set before the first layoutPanel, which adds it.
void QVWithdrawalTipsViewController::viewDidLoad() {
    QVBaseViewController::viewDidLoad();
    setIsHiddenNavigationBar(true);
    view()->setBackgroundColor(QVColor::colorWithValue(0x80000000));
    operationIdArray_.clear();
    bgViewCeterConstraint_ = QVDeviceInfo::deviceScreenSizeType() == 1 ? -20 : 0;

    cornerBgView_ = View::make<View>();
    cornerBgView_->setBackgroundColor(QVColor::colorWithValue(0xFFFFFFFF));
    cornerBgView_->layer().setCornerRadius(kPanelCornerRadius);
    cornerBgView_->setClipsToBounds(true);
    cornerBgView_->setAccessibilityIdentifier("withdrawalQuestionnaire");
    view()->addSubview(cornerBgView_);

    contentLabel_ = View::make<Label>();
    contentLabel_->setFont(Font::systemFont(15));
    contentLabel_->setTextColor(QVColor::colorWithValue(0xFF333333));
    contentLabel_->setNumberOfLines(2);
    contentLabel_->setLineBreakMode(LineBreakMode::CharWrapping);
    // Without a question the label stays blank, but its 76 points are still reserved, so the list
    // does not move up.
    if (withdrawalResultItem_ && !withdrawalResultItem_->questionContent.empty())
        contentLabel_->setText(withdrawalResultItem_->questionContent);
    cornerBgView_->addSubview(contentLabel_);

    tableView_ = View::make<TableView>();
    tableView_->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    // shared_from_this needs a shared_ptr to own the controller already, so it has to be created
    // through one before its view loads.
    auto me = std::static_pointer_cast<QVWithdrawalTipsViewController>(shared_from_this());
    tableView_->setDataSource(me);
    tableView_->setDelegate(me);
    cornerBgView_->addSubview(tableView_);

    // The buttons belong to the controller and keep these handlers; a strong capture would form a
    // cycle and the overlay would never be freed.
    std::weak_ptr<QVWithdrawalTipsViewController> weak = me;
    submitBuuton_ = Button::buttonWithType(ButtonType::Custom);
    submitBuuton_->setTitle(kSubmitTitle, ControlStateNormal);
    submitBuuton_->setTitleColor(QVColor::colorWithValue(0xFFFFFFFF), ControlStateNormal);
    submitBuuton_->setBackgroundColor(QVColor::colorWithValue(0xFFF5A623));
    submitBuuton_->setAccessibilityIdentifier("questionnaireSubmit");
    submitBuuton_->addTarget(
        [weak](Control& sender) {
            if (auto self = weak.lock()) self->handleSubmitButtonClickEvent(&sender);
        },
        ControlEventTouchUpInside);
    cornerBgView_->addSubview(submitBuuton_);

    closeButton_ = Button::buttonWithType(ButtonType::Custom);
    closeButton_->setTitle("×", ControlStateNormal);
    closeButton_->setTitleColor(QVColor::colorWithValue(0xFF999999), ControlStateNormal);
    closeButton_->setAccessibilityIdentifier("questionnaireClose");
    closeButton_->addTarget(
        [weak](Control& sender) {
            if (auto self = weak.lock()) self->handleCloseButtonEvent(&sender);
        },
        ControlEventTouchUpInside);
    cornerBgView_->addSubview(closeButton_);
    // Nothing is ticked yet.
    handleUpdateSubmitButtonStatus();
    // Centred now and kept centred when the host sizes the view.
    cornerBgView_->setAutoresizingMask(FlexibleLeftMargin | FlexibleRightMargin |
                                       FlexibleTopMargin | FlexibleBottomMargin);
    layoutPanel();
}

void QVWithdrawalTipsViewController::viewDidLayoutSubviews() {
    QVBaseViewController::viewDidLayoutSubviews();
    layoutPanel();
}

// Derives the frames from the view's bounds and the number of options, so it can run any number of
// times with the same result.
void QVWithdrawalTipsViewController::layoutPanel() {
    // A layout pass may come before viewDidLoad has made the panel.
    if (!cornerBgView_) return;
    const auto bounds = view()->bounds();
    const std::size_t options =
        withdrawalResultItem_ ? withdrawalResultItem_->questionnaireItemList.size() : 0;
    // Three options give three cell heights, ten give six and the table scrolls. With none the
    // rows take 0 and the panel is 76 + 72 = 148 high.
    const double rowsHeight = QVWithdrawalQuestionnaireCell::cellHeight() *
                              std::min<double>(kQuestionnaireMaxRows, static_cast<double>(options));
    // Leaves at least 20 points on either side: a view 320 wide gives 280, one 375 wide gives the
    // full 300.
    const double width = std::min(kQuestionnairePanelWidth, bounds.size.width - 40);
    const double height = kQuestionnaireQuestionHeight + rowsHeight + kQuestionnaireFooterHeight;
    // For example, 148 high in a view of 568 puts the top at 210, or at 190 with the offset of
    // -20.
    cornerBgView_->setFrame(Rect{(bounds.size.width - width) / 2,
                                 (bounds.size.height - height) / 2 + bgViewCeterConstraint_, width,
                                 height});
    // 20 on the left and 36 on the right are kept free, so the text ends exactly where the close
    // button begins.
    contentLabel_->setFrame(Rect{20, 16, width - 56, kQuestionnaireQuestionHeight - 24});
    closeButton_->setFrame(Rect{width - 36, 8, 28, 28});
    tableView_->setFrame(Rect{0, kQuestionnaireQuestionHeight, width, rowsHeight});
    submitBuuton_->setFrame(
        Rect{20, kQuestionnaireQuestionHeight + rowsHeight + 16, width - 40, 40});
}

// ---- Table

long QVWithdrawalTipsViewController::tableView_numberOfRowsInSection(TableView&, long) {
    return withdrawalResultItem_
               ? static_cast<long>(withdrawalResultItem_->questionnaireItemList.size())
               : 0;
}

double QVWithdrawalTipsViewController::tableView_heightForRowAtIndexPath(TableView&,
                                                                         const IndexPath&) {
    return QVWithdrawalQuestionnaireCell::cellHeight();
}

std::shared_ptr<TableViewCell> QVWithdrawalTipsViewController::tableView_cellForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    if (!withdrawalResultItem_) return nullptr;
    const auto& list = withdrawalResultItem_->questionnaireItemList;
    const auto row = static_cast<std::size_t>(indexPath.row);
    // A negative row turns into a huge number in the unsigned cast, so this one test covers both
    // ends of the range.
    if (row >= list.size()) return nullptr;
    auto cell = std::dynamic_pointer_cast<QVWithdrawalQuestionnaireCell>(
        tableView.dequeueReusableCellWithIdentifier(
            QVWithdrawalQuestionnaireCell::kReuseIdentifier));
    if (!cell) cell = View::make<QVWithdrawalQuestionnaireCell>();
    const auto& option = list[row];
    cell->setQuestionnaireItem(option);
    // The mark comes from the stored ids and not from the cell, so ticks survive scrolling and a
    // reused cell does not show another row's tick. A null option counts as not ticked.
    const bool chosen = option && std::find(operationIdArray_.begin(), operationIdArray_.end(),
                                            option->optionId) != operationIdArray_.end();
    cell->setSelectedIndex(chosen);
    cell->selectButton->setAccessibilityIdentifier("questionnaireOption" + std::to_string(row));
    std::weak_ptr<QVWithdrawalTipsViewController> weak =
        std::static_pointer_cast<QVWithdrawalTipsViewController>(shared_from_this());
    // Set again whenever a cell is served, because it captures the row; a reused cell would
    // otherwise report its former position.
    cell->questionnaireItemBlock = [weak, row](bool selected) {
        if (auto self = weak.lock()) self->handleSelectButtonClickEvent(row, selected);
    };
    return cell;
}

// ---- Actions

void QVWithdrawalTipsViewController::handleSelectButtonClickEvent(std::size_t row, bool selected) {
    if (!withdrawalResultItem_ || row >= withdrawalResultItem_->questionnaireItemList.size())
        return;
    auto option = withdrawalResultItem_->questionnaireItemList[row];
    if (!option) return;
    // Removing first keeps an id in the list at most once, even if the same row reports a tick
    // twice. Ticking again moves it to the end: A, B, then A off and on gives B, A.
    std::erase(operationIdArray_, option->optionId);
    if (selected) operationIdArray_.push_back(option->optionId);
    handleUpdateSubmitButtonStatus();
}

void QVWithdrawalTipsViewController::handleUpdateSubmitButtonStatus() {
    const bool any = !operationIdArray_.empty();
    submitBuuton_->setEnabled(any);
    submitBuuton_->setAlpha(any ? 1.0 : 0.5);
}

std::string QVWithdrawalTipsViewController::handleGetAnswerIds(
    const std::vector<std::string>& operationIdArray) {
    // The separator goes in front of later ids, so none trails: "3" and "1" give "3|1", a single
    // id stands alone.
    std::string text;
    for (const auto& id : operationIdArray) {
        if (!text.empty()) text += "|";
        text += id;
    }
    return text;
}

void QVWithdrawalTipsViewController::handleSubmitButtonClickEvent(Control*) {
    // Recorded before the check below, so a call with nothing ticked counts too.
    QVBuriedPointTool::redeemModuleBuriedPointEvent("redeem012");
    // The button is disabled in this state; the check serves callers that invoke the method
    // directly.
    if (operationIdArray_.empty()) {
        QVToastView::sharedToastViewWithText(kNothingTickedText)->showInView(view(), kToastDelay);
        return;
    }
    // The answer is not awaited: the overlay goes at once, the outcome is told over whatever
    // screen is on top when it comes.
    QVUserQuestionnaireSubmitRequest::initWithAnswerIds(handleGetAnswerIds(operationIdArray_))
        ->startRequestWithCompletionBlock([](bool failed, std::shared_ptr<QVBaseResponse>,
                                             std::optional<QVRequestError> error) {
            // The lambda captures nothing, so it works the same after the overlay has been
            // destroyed.
            if (!failed) {
                showQuestionnaireToast(kSubmittedText, kToastDelay);
                return;
            }
            // A failure that brings no error object gets a generic one, so there is a message to
            // ask for.
            const QVRequestError e = error.value_or(QVRequestError::errorWithNSError(std::nullopt));
            showQuestionnaireToast(e.messageForError(), kToastDelay);
        });
    // The ids have already been joined into the request, so dropping the controller cannot change
    // what is sent.
    dismissSelfViewController();
}

void QVWithdrawalTipsViewController::handleCloseButtonEvent(Control*) {
    QVBuriedPointTool::redeemModuleBuriedPointEvent("redeem011");
    dismissSelfViewController();
}

void QVWithdrawalTipsViewController::dismissSelfViewController() {
    // The parent is gone after the first dismissal, which makes a second tap or call harmless.
    if (!parentViewController()) return;
    view()->removeFromSuperview();
    removeFromParentViewController();
}
