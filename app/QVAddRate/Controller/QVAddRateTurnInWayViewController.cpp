/*
 * Presents a bottom sheet that lists the ways to turn money in and reports the chosen one through
 * blocks. The row list mixes two item types: a top item for the heading and one item per payment
 * way. Measuring the rows also adds up the sheet height, which viewDidLoad uses to park the sheet
 * below the screen and viewDidAppear uses to slide it up. Taps on rows, on the heading's close
 * control or on the background end in the turn-in and purchase blocks. None of these taps moves
 * the sheet; hideTurnInWayViewController slides it down and detaches it.
 */
#include "QVAddRate/Controller/QVAddRateTurnInWayViewController.h"

#include "QVAddRate/View/QVAddRateTurnInWayCells.h"
#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVImage.h"
#include "QVBaseUI/QVImageLoader.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/Image.h"

using namespace platform::ui;
using platform::media::Image;

namespace {
// Gives null unless the row holds exactly a shared_ptr of T, so callers can try one item type
// after the other. A stored null pointer also comes back as null and is then treated like an
// unknown row.
template <class T>
std::shared_ptr<T> turnInWayRowAs(const QVAddRateTurnInWayRow& row) {
    if (const auto* p = std::any_cast<std::shared_ptr<T>>(&row)) return *p;
    return nullptr;
}

// Persisted flag, set by the first accepted bank card tap in the add-rate flow and read when cells
// are built to suppress the new icon.
bool turnInWayBankCardClicked() {
    return platform::UserDefaults::standardUserDefaults().boolForKey(KQVAddRateBankCardClickedKey);
}
}  // namespace

void QVAddRateTurnInWayViewController::setTurnInWayList(
    std::shared_ptr<QVAddRateTurnInWayRowList> list) {
    // A null list becomes an empty one, because the row methods use the pointer without a check.
    turnInWayList_ = list ? std::move(list) : std::make_shared<QVAddRateTurnInWayRowList>();
    // The table exists only after viewDidLoad, which does its own first reload, so a list set
    // earlier is picked up there.
    if (tableView) tableView->reloadData();
}

void QVAddRateTurnInWayViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    // Both cell types are registered before the reload further down asks for cells by identifier.
    QVAddRateTopCell::registerNib();
    QVAddRateTurnInWayCell::registerNib();
    const Rect bounds = view()->bounds();
    view()->setBackgroundColor(Color::clear());
    backgroundButton = View::make<Button>(bounds);
    backgroundButton->setBackgroundColor(Color::white(0, 0.5));
    backgroundButton->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    backgroundButton->setAccessibilityIdentifier("turnInWayBackground");
    // The button belongs to this controller, so a strong capture in its target would form a cycle
    // and keep both alive.
    std::weak_ptr<ViewController> weakSelf = shared_from_this();
    backgroundButton->addTarget(
        weakSelf,
        [weakSelf](Control& sender) {
            auto self = std::static_pointer_cast<QVAddRateTurnInWayViewController>(weakSelf.lock());
            if (self) self->hideActionSheetView(sender.shared_from_this());
        },
        ControlEventTouchUpInside);
    view()->addSubview(backgroundButton);

    actionSheetView = View::make<View>(Rect{0, bounds.size.height, bounds.size.width, 0});
    actionSheetView->setBackgroundColor(Color::white());
    actionSheetView->setAccessibilityIdentifier("turnInWaySheet");
    tableView = View::make<TableView>(Rect{0, 0, bounds.size.width, 0});
    tableView->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    tableView->setScrollEnabled(false);
    tableView->setDataSource(std::dynamic_pointer_cast<TableViewDataSource>(shared_from_this()));
    tableView->setDelegate(std::dynamic_pointer_cast<TableViewDelegate>(shared_from_this()));
    actionSheetView->addSubview(tableView);
    // Added after the background button, so the sheet lies above it and a tap on the sheet does
    // not count as a tap outside.
    view()->addSubview(actionSheetView);
    // The sheet starts below the screen: its height is known once the rows are measured.
    tableView->reloadData();
    // Relies on the reload just above having filled tableViewHeight_. The negative value gives the
    // sheet zero height at the bottom edge, ready to slide up.
    actionSheetViewBottomConstraint = -tableViewHeight_;
    layoutSheet();
}

// The bottom constraint is the space kept under the table. With bounds 800 high and a table of
// 300, a constraint of 34 puts the sheet at 466 with height 334; a constraint of -300 puts it at
// 800 with height 0. The show and hide animations only change the constraint and call this again.
void QVAddRateTurnInWayViewController::layoutSheet() {
    const Rect bounds = view()->bounds();
    // The fixed height wins once viewDidAppear has set it; until it is positive, the measured
    // height is used.
    const double height =
        tableViewHeightConstraint > 0 ? tableViewHeightConstraint : tableViewHeight_;
    actionSheetView->setFrame(Rect{0, bounds.size.height - height - actionSheetViewBottomConstraint,
                                   bounds.size.width, height + actionSheetViewBottomConstraint});
    tableView->setFrame(Rect{0, 0, bounds.size.width, height});
}

void QVAddRateTurnInWayViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    // On this screen class the sheet is 34 points taller than the table, which lifts the last row
    // by that much.
    actionSheetViewBottomConstraint =
        QVDeviceInfo::deviceScreenSizeType() == KQVDeviceScreenSizeX ? 34 : 0;
    // Set before the animation so that layoutSheet works with the measured height as it stands
    // now.
    tableViewHeightConstraint = tableViewHeight_;
    auto self = std::static_pointer_cast<QVAddRateTurnInWayViewController>(shared_from_this());
    View::animateWithDuration(kAnimationDuration, [self] { self->layoutSheet(); });
}

// Slides the sheet down, runs the block, then detaches the view and, if there is a parent
// controller, the controller too. The block therefore still sees the sheet attached.
void QVAddRateTurnInWayViewController::hideTurnInWayViewController(std::function<void()> block) {
    // A second call during or after the slide returns here and its block is not run, so the
    // teardown happens once.
    if (hiding_) return;
    hiding_ = true;
    backgroundButton->setAlpha(0);
    actionSheetViewBottomConstraint = -tableViewHeight_;
    // The animation keeps the sheet alive until it has left its parent.
    auto self = std::static_pointer_cast<QVAddRateTurnInWayViewController>(shared_from_this());
    View::animateWithDuration(
        kAnimationDuration, [self] { self->layoutSheet(); },
        [self, block = std::move(block)](bool) {
            if (block) block();
            self->view()->removeFromSuperview();
            if (self->parentViewController()) self->removeFromParentViewController();
        });
}

// A background tap counts as a close, the same as the heading's close control.
void QVAddRateTurnInWayViewController::hideActionSheetView(QVSender sender) {
    (void)sender;
    topCellClose();
}

// Only reports the close, to both blocks if both are set. The sheet stays up until
// hideTurnInWayViewController is called.
void QVAddRateTurnInWayViewController::topCellClose() {
    if (turnInBlock_) turnInBlock_(KQVTurnInWayClosed);
    if (purchaseTurnInBlock_) purchaseTurnInBlock_(KQVTurnInWayClosed);
}

// Null items and items whose status is not 1 are dropped before anything is stored, logged or
// reported.
void QVAddRateTurnInWayViewController::turnInWayCellClick(
    const std::shared_ptr<QVAddRateTurnInWayItem>& item) {
    if (!item) return;
    // A greyed row takes no taps, whichever way the tap arrives.
    if (item->paymentStatus != 1) return;
    if (item->fromeStyle == KQVTurnInWayFromAddRate) {
        // Written on the first bank card tap only, and before the blocks run, so cells built from
        // then on see the flag.
        if (item->paymentStyle == KQVTurnInWayBankCard && !turnInWayBankCardClicked()) {
            auto& defaults = platform::UserDefaults::standardUserDefaults();
            defaults.setBool(true, KQVAddRateBankCardClickedKey);
            defaults.synchronize();
        }
        // Logged for the add-rate flow alone, with one event for the bank card and another for
        // every other way.
        QVBuriedPointTool::regularModuleBuriedPointEvent(
            item->paymentStyle == KQVTurnInWayBankCard ? "regular01007" : "regular01006");
    }
    if (turnInBlock_) turnInBlock_(item->paymentStyle);
    if (item->paymentStyle != 0 && !cellArray_.empty())
        cellArray_.front()->nextImageView->setImage(
            Image::named("addRate_experienceGold_selected"));
    if (purchaseTurnInBlock_) purchaseTurnInBlock_(item->paymentStyle);
}

long QVAddRateTurnInWayViewController::tableView_numberOfRowsInSection(TableView& tableView,
                                                                       long section) {
    (void)tableView;
    (void)section;
    return static_cast<long>(turnInWayList_->size());
}

// Has a side effect: it builds up tableViewHeight_ while answering. The top item must be the first
// row and the rows must be asked in order, once per pass. For example, a top row of 50 and two
// rows of 60 leave 170.
double QVAddRateTurnInWayViewController::tableView_heightForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    (void)tableView;
    const auto row = static_cast<std::size_t>(indexPath.row);
    // Rows out of range or of an unknown type get a fixed height and are not counted in the total.
    if (row >= turnInWayList_->size()) return kOtherRowHeight;
    const auto& entry = (*turnInWayList_)[row];
    if (auto top = turnInWayRowAs<QVAddRateTurnInWayTopItem>(entry)) {
        const double height = top->announcement == KQVTurnInWaySevenDaysAnnouncement
                                  ? kSevenDaysHeadHeight
                                  : QVAddRateTopCell::cellHeight();
        // Assigned, not added: the top row restarts the total, so a second reload does not pile
        // onto the first.
        tableViewHeight_ = height;
        return height;
    }
    if (auto item = turnInWayRowAs<QVAddRateTurnInWayItem>(entry)) {
        const double height =
            QVAddRateTurnInWayCell::cellHeightWithWarningLabelHeight(item->paymentDescription);
        // Added to what the rows above have left; the height depends on the description text,
        // which may need a warning line.
        tableViewHeight_ += height;
        return height;
    }
    return kOtherRowHeight;
}

std::shared_ptr<TableViewCell> QVAddRateTurnInWayViewController::tableView_cellForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    // The index is not checked here, so the table must stay within the count reported by
    // tableView_numberOfRowsInSection.
    const auto& entry = (*turnInWayList_)[row];
    if (auto top = turnInWayRowAs<QVAddRateTurnInWayTopItem>(entry)) {
        auto cell = std::dynamic_pointer_cast<QVAddRateTopCell>(QVBaseUICommon::cellFromIdentifier(
            QVAddRateTopCell::kIdentifier,
            std::static_pointer_cast<TableView>(tableView.shared_from_this())));
        // Reached when no cell comes back or it has another type, since the cast gives null in
        // both cases.
        if (!cell)
            cell = View::make<QVAddRateTopCell>(TableViewCellStyle::Default,
                                                QVAddRateTopCell::kIdentifier);
        cell->setTopItem(top);
        // The controller owns the table, which holds the cell, which holds this block; a weak
        // reference breaks that ring.
        std::weak_ptr<ViewController> weakSelf = shared_from_this();
        cell->setTopCellCloseBlock([weakSelf] {
            auto self = std::static_pointer_cast<QVAddRateTurnInWayViewController>(weakSelf.lock());
            if (self) self->topCellClose();
        });
        return cell;
    }
    if (auto item = turnInWayRowAs<QVAddRateTurnInWayItem>(entry))
        return tableView_cellForTurnInWay(tableView, item);
    // A row of an unknown type still gets an empty cell, so the table never receives null.
    return View::make<TableViewCell>(TableViewCellStyle::Default, std::string());
}

// Fills one payment row. Availability drives the colours, the icon opacity and whether the row's
// button works, and the description decides whether the warning line is shown.
std::shared_ptr<QVAddRateTurnInWayCell>
QVAddRateTurnInWayViewController::tableView_cellForTurnInWay(
    TableView& tableView, const std::shared_ptr<QVAddRateTurnInWayItem>& item) {
    auto cell =
        std::dynamic_pointer_cast<QVAddRateTurnInWayCell>(QVBaseUICommon::cellFromIdentifier(
            QVAddRateTurnInWayCell::kIdentifier,
            std::static_pointer_cast<TableView>(tableView.shared_from_this())));
    if (!cell)
        cell = View::make<QVAddRateTurnInWayCell>(TableViewCellStyle::Default,
                                                  QVAddRateTurnInWayCell::kIdentifier);
    // Stored before the separator line is decided below, because that test counts the cell being
    // built.
    cellArray_.push_back(cell);
    cell->setAddRateTurnInWayItem(item);
    const bool hasDescription = !item->paymentDescription.empty();
    if (hasDescription) {
        cell->titleImageViewTopLayoutConstraint = 20;
        cell->titleLableTopLayoutConstraint = 20;
    }
    // In the add-rate flow the item says whether its line is drawn. Otherwise the line is hidden
    // when this is the only cell stored so far, which leaves the first row without one.
    if (item->fromeStyle == KQVTurnInWayFromAddRate)
        cell->lineImageView->setHidden(item->lineShowType != 1);
    else
        cell->lineImageView->setHidden(cellArray_.size() == 1);

    // The title may carry a subtitle after "##". "Bank##Limit##More" gives the title "Bank" and
    // the subtitle "Limit", and the rest is dropped. Without a separator neither label is changed
    // here.
    const auto separator = item->paymentTitle.find("##");
    if (separator != std::string::npos) {
        cell->titleLabel->setText(item->paymentTitle.substr(0, separator));
        std::string rest = item->paymentTitle.substr(separator + 2);
        const auto next = rest.find("##");
        cell->subTitleLabel->setText(next == std::string::npos ? rest : rest.substr(0, next));
    }

    // Moves the title up by 10 points to make room for the warning line below it.
    cell->titleLabelCenterYConstraint = hasDescription ? -10 : 0;
    cell->warningImageView->setHidden(!hasDescription);
    cell->warningLabel->setHidden(!hasDescription);
    if (hasDescription) cell->warningLabel->setText(item->paymentDescription);

    // The same test as in turnInWayCellClick, so a row that looks greyed is also one whose tap is
    // refused.
    const bool available = item->paymentStatus == 1;
    cell->titleLabel->setTextColor(QVColor::colorWithValue(available ? 0xFF333333 : 0xFFC5C5C5));
    cell->subTitleLabel->setTextColor(QVColor::colorWithValue(available ? 0xFF9A9A9A : 0xFFC5C5C5));
    cell->warningLabel->setTextColor(QVColor::colorWithValue(available ? 0xFF333333 : 0xFFC6C6C6));
    if (!available) cell->warningImageView->setImage(Image::named("icon_tips_warning_gray"));
    // The balance icon comes from a named image; the other ways load theirs from the item's URL.
    if (item->paymentStyle == KQVTurnInWayBalance)
        cell->titleImageView->setImage(Image::named("balanceAvailable"));
    else
        QVImageLoader::setImageWithURL(cell->titleImageView, item->paymentIconImageUrl,
                                       "defaultBankCard");
    cell->bankCardNewImageView->setHidden(item->showNewIcon != 1);
    if (item->showNewIcon == 1)
        cell->bankCardNewImageView->setImage(
            Image::named(available ? "icon_new" : "icon_new_gray"));
    cell->titleImageView->setAlpha(available ? 1 : 0.3);
    cell->nextImageView->setImage(Image::named("addRate_experienceGold_unselected"));
    cell->nextImageView->setHidden(!available);
    cell->nextButton->setEnabled(available);
    // Must come after the icon was set up above, since it overrides showNewIcon. Once the flag is
    // stored, every add-rate row loses its new icon, not just the bank card.
    if (item->fromeStyle == KQVTurnInWayFromAddRate && turnInWayBankCardClicked())
        cell->bankCardNewImageView->setHidden(true);

    cell->nextButton->setBackgroundImage(QVImage::imageWithColor(Color::fromRGB(0x8E8E93)),
                                         ControlStateHighlighted);
    std::weak_ptr<ViewController> weakSelf = shared_from_this();
    cell->setAddRateTurnInWayCellClickBlock(
        [weakSelf](const std::shared_ptr<QVAddRateTurnInWayItem>& chosen) {
            auto self = std::static_pointer_cast<QVAddRateTurnInWayViewController>(weakSelf.lock());
            if (self) self->turnInWayCellClick(chosen);
        });
    // The layout constraint values above are plain assignments, so a layout pass is requested for
    // the cell to take them up.
    cell->setNeedsLayout();
    return cell;
}
