/*
 * Builds a bottom panel over a host screen, slides it up, and reports which pay way the user
 * picks. Loading prepends an empty head entry to the list, so list positions and table rows are
 * the same numbers from then on. One value, the bottom distance, drives the slide: it is changed
 * inside an animation and placePanel turns it into a frame. The head row, the background and a
 * pick all leave through hideTurnInWayViewController, whose closing flag lets that happen once.
 */
#include "QVDreamPlan/Controller/QVAutoTurnInController/QVDreamPlanTurnInWayViewController.h"

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVDreamPlan/View/QVAutoTurnInCells.h"

using namespace platform::ui;

namespace {

// Above the home indicator of the tall screens.
constexpr double kTurnInWayHomeIndicatorInset = 34;

}  // namespace

void QVDreamPlanTurnInWayViewController::loadView() {
    auto root =
        View::make<View>(Rect{0, 0, QVDeviceInfo::screenWidth(), QVDeviceInfo::screenHeight()});
    root->setAccessibilityIdentifier("turnInWaySheet");
    setView(root);
}

// The pay way list must be set before this runs, because the row heights and the panel height are
// worked out here once. A second load would prepend another head entry.
void QVDreamPlanTurnInWayViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    isAvailable_ = false;
    for (const auto& way : turnInWayList_) {
        if (!way) continue;
        // One unavailable way settles the answer for the whole list. Without the break, a later
        // available way would turn the flag back to true.
        if (way->paymentAvailable == QVAutoTurnInPaymentUnavailable) {
            isAvailable_ = false;
            break;
        }
        isAvailable_ = true;
    }
    // The head row stands first.
    turnInWayList_.insert(turnInWayList_.begin(), nullptr);
    // The head entry is already in the list, hence the minus one: two pay ways give a size of 3,
    // so the height is the head plus two rows.
    tableViewHeight_ = QVTurnInTopCell::cellHeight() +
                       static_cast<double>(turnInWayList_.size() - 1) *
                           QVTurnInWayCell::cellHeightWithPaymentAvailableStatus(isAvailable_);

    auto self = std::static_pointer_cast<QVDreamPlanTurnInWayViewController>(shared_from_this());
    std::weak_ptr<QVDreamPlanTurnInWayViewController> weak = self;
    backgroundButton_ = Button::buttonWithType(ButtonType::Custom);
    backgroundButton_->setFrame(view()->bounds());
    backgroundButton_->setBackgroundColor(Color{0, 0, 0, 0.4});
    backgroundButton_->setAccessibilityIdentifier("turnInWayBackground");
    // The panel owns the button and the button owns this block, so a strong capture would keep
    // both alive for good.
    backgroundButton_->addTarget(
        [weak](Control& sender) {
            if (auto s = weak.lock()) s->hideActionSheetView(sender.shared_from_this());
        },
        ControlEventTouchUpInside);
    view()->addSubview(backgroundButton_);
    tableView_ = View::make<TableView>(
        Rect{0, view()->bounds().size.height, QVDeviceInfo::screenWidth(), tableViewHeight_});
    tableView_->setBackgroundColor(Color::white());
    // With scrolling off, a row beyond the panel height could not be reached, so the height above
    // has to cover all rows.
    tableView_->setScrollEnabled(false);
    tableView_->setAccessibilityIdentifier("turnInWayTable");
    tableView_->setDataSource(std::static_pointer_cast<TableViewDataSource>(self));
    tableView_->setDelegate(std::static_pointer_cast<TableViewDelegate>(self));
    view()->addSubview(tableView_);
    // Starts below the edge.
    shownHeight_ = 0;
    bottomConstraint_ = -tableViewHeight_;
    placePanel();
}

// Converts the distance from the view's foot into a top edge. In a view 667 high with a table of
// 200, a distance of -200 gives y 667, just out of sight, 0 gives 467 and 34 gives 433.
void QVDreamPlanTurnInWayViewController::placePanel() {
    if (!tableView_) return;
    auto frame = tableView_->frame();
    frame.size.height = tableViewHeight_;
    frame.origin.y = view()->bounds().size.height - bottomConstraint_ - tableViewHeight_;
    tableView_->setFrame(frame);
}

// Starts the slide up. A panel that is already closing is left alone, or this animation would pull
// it back into view.
void QVDreamPlanTurnInWayViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    if (closing_) return;
    const double bottom = QVDeviceInfo::deviceScreenSizeType() == KQVDeviceScreenSizeX
                              ? kTurnInWayHomeIndicatorInset
                              : 0;
    std::weak_ptr<QVDreamPlanTurnInWayViewController> weak =
        std::static_pointer_cast<QVDreamPlanTurnInWayViewController>(shared_from_this());
    tableView_->reloadData();
    View::animateWithDuration(kSlideDuration, [weak, bottom] {
        auto s = weak.lock();
        if (!s) return;
        s->bottomConstraint_ = bottom;
        s->placePanel();
    });
}

void QVDreamPlanTurnInWayViewController::showInViewController(
    const std::shared_ptr<ViewController>& host) {
    if (!host) return;
    host->addChildViewController(shared_from_this());
    // Asking for the own view loads it if needed, which runs viewDidLoad, so the pay way list has
    // to be in place by now.
    auto hostView = host->view();
    auto ownView = view();
    ownView->setFrame(hostView->frame());
    hostView->addSubview(ownView);
    didMoveToParentViewController(host.get());
    // A host that is already on screen gets no new appearance of its own to pass on. The pair of
    // calls gives the panel its viewDidAppear, and with it the slide up.
    if (host->isAppeared() && !isAppeared()) {
        beginAppearanceTransition(true, false);
        endAppearanceTransition();
    }
}

// Only the first call counts; a later one returns at once and its completion is dropped. The flag
// is set before the animation starts, so taps during the slide find the panel closing.
void QVDreamPlanTurnInWayViewController::hideTurnInWayViewController(
    std::function<void()> completion) {
    if (closing_) return;
    closing_ = true;
    backgroundButton_->setAlpha(0);
    std::weak_ptr<QVDreamPlanTurnInWayViewController> weak =
        std::static_pointer_cast<QVDreamPlanTurnInWayViewController>(shared_from_this());
    View::animateWithDuration(
        kSlideDuration,
        [weak] {
            auto s = weak.lock();
            if (!s) return;
            s->bottomConstraint_ = -s->tableViewHeight_;
            s->placePanel();
        },
        [weak, completion = std::move(completion)](bool) {
            // The completion runs even if the panel is gone by then, and before the panel is
            // detached from its host.
            if (completion) completion();
            auto s = weak.lock();
            if (!s) return;
            // Remembered up front so that the begin and end calls stay paired around the removal
            // of the view.
            const bool wasOnShow = s->isAppeared();
            if (wasOnShow) s->beginAppearanceTransition(false, false);
            if (s->isViewLoaded()) s->view()->removeFromSuperview();
            if (wasOnShow) s->endAppearanceTransition();
            s->willMoveToParentViewController(nullptr);
            s->removeFromParentViewController();
        });
}

void QVDreamPlanTurnInWayViewController::hideActionSheetView(QVSender) {
    hideTurnInWayViewController(nullptr);
}

long QVDreamPlanTurnInWayViewController::tableView_numberOfRowsInSection(TableView&, long) {
    return static_cast<long>(turnInWayList_.size());
}

std::shared_ptr<TableViewCell> QVDreamPlanTurnInWayViewController::tableView_cellForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    // Row 0, an out of range row and an empty list entry share the head cell. A negative row
    // becomes a huge number in the cast and so falls under the range test.
    if (row == 0 || row >= turnInWayList_.size() || !turnInWayList_[row]) {
        auto cell = std::dynamic_pointer_cast<QVTurnInTopCell>(
            tableView.dequeueReusableCellWithIdentifier(QVTurnInTopCell::kIdentifier));
        if (!cell)
            cell = View::make<QVTurnInTopCell>(TableViewCellStyle::Default,
                                               std::string(QVTurnInTopCell::kIdentifier));
        std::weak_ptr<QVDreamPlanTurnInWayViewController> weak =
            std::static_pointer_cast<QVDreamPlanTurnInWayViewController>(shared_from_this());
        cell->setTopCellCloseBlock([weak] {
            if (auto s = weak.lock()) s->hideTurnInWayViewController(nullptr);
        });
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<QVTurnInWayCell>(
        tableView.dequeueReusableCellWithIdentifier(QVTurnInWayCell::kIdentifier));
    if (!cell)
        cell = View::make<QVTurnInWayCell>(TableViewCellStyle::Default,
                                           std::string(QVTurnInWayCell::kIdentifier));
    cell->setPaymentInfo(turnInWayList_[row]);
    return cell;
}

// These heights must match the sum made in viewDidLoad, since the panel is sized from that sum.
double QVDreamPlanTurnInWayViewController::tableView_heightForRowAtIndexPath(
    TableView&, const IndexPath& indexPath) {
    if (indexPath.row == 0) return QVTurnInTopCell::cellHeight();
    return QVTurnInWayCell::cellHeightWithPaymentAvailableStatus(isAvailable_);
}

void QVDreamPlanTurnInWayViewController::tableView_didSelectRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row == 0 || row >= turnInWayList_.size() || !turnInWayList_[row]) return;
    // An unavailable way takes no touches; a selection made in code is refused the same way.
    if (turnInWayList_[row]->paymentAvailable == QVAutoTurnInPaymentUnavailable) return;
    if (closing_) return;
    std::string title;
    // The title is read from the cell on show; if the table has no cell for the row, the pick goes
    // out with an empty title.
    if (auto cell =
            std::dynamic_pointer_cast<QVTurnInWayCell>(tableView.cellForRowAtIndexPath(indexPath)))
        title = cell->paymentTitleLabel()->text();
    // Closing first sets the flag, so a selection made from within the block is refused by the
    // test above.
    hideTurnInWayViewController(nullptr);
    if (chooseRowBlock_) chooseRowBlock_(indexPath.row, title);
}
