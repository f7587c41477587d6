/*
 * Shows coupons that the opener supplies, lets the user mark one, and returns it through a block
 * on confirm. The views are created in loadView and measured in viewDidLoad, which also finds the
 * preselected row and scrolls to it. From then on selectedIndex_ is the one record of the choice:
 * taps move it, the cells draw their marks from it, and confirm turns it into a coupon. The list,
 * the preselected id and the block must therefore be set before the view loads.
 */
#include "QVAddRate/Controller/QVAddRateExperienceGoldViewController.h"

#include "QVAddRate/View/QVAddRateExperienceGoldListCell.h"
#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "platform/media/Image.h"
#include "platform/ui/NavigationController.h"

using namespace platform::ui;
using platform::media::Image;

void QVAddRateExperienceGoldViewController::loadView() {
    QVTableViewController::loadView();
    const Rect b = view()->bounds();
    // The views are created with empty frames here because their sizes depend on the device and
    // are worked out in viewDidLoad, which expects all three to exist.
    bottomView = View::make<View>(Rect{});
    bottomView->setBackgroundColor(Color::white());
    bottomImageView = View::make<ImageView>(Rect{});
    bottomImageView->setImage(Image::named("addRate_experienceGold_bottomShadow"));
    bottomView->addSubview(bottomImageView);
    confirmButton = View::make<QVCommonButton>(Rect{});
    confirmButton->setTitle(std::string("确定"), ControlStateNormal);
    confirmButton->setAccessibilityIdentifier("experienceGoldConfirm");
    bottomView->addSubview(confirmButton);
    view()->addSubview(bottomView);
    (void)b;
}

void QVAddRateExperienceGoldViewController::viewDidLoad() {
    QVTableViewController::viewDidLoad();
    QVAddRateExperienceGoldListCell::registerNib();
    auto self = std::static_pointer_cast<QVAddRateExperienceGoldViewController>(shared_from_this());

    // Bottom bar.
    const auto sizeType = QVDeviceInfo::deviceScreenSizeType();
    const bool narrow = sizeType == KQVDeviceScreenSize4S || sizeType == KQVDeviceScreenSize5S;
    // On the two small screen classes the bar has a fixed height of 55; elsewhere 60 grows with
    // the screen scale.
    bottomViewHeightConstraint = narrow ? 55 : 60 * QVDeviceInfo::uiScale();
    bottomImageViewHeightConstraint = narrow ? 15 : 20;
    // A negative top lifts the shadow above the bar and lets it overlap by one point: a height of
    // 20 gives a top of -19, so the shadow runs from -19 to 1.
    bottomImageViewTopConstraint = 1 - bottomImageViewHeightConstraint;
    placeHolderViewHeightConstraint = isIPhoneX() ? 34 : 0;
    const Rect b = view()->bounds();
    // The bar sits above the strip of 34 kept free on home-indicator screens. In a view 812 high
    // with a bar of 60, its top is 812 - 34 - 60 = 718.
    const double barTop = b.height() - placeHolderViewHeightConstraint - bottomViewHeightConstraint;
    bottomView->setFrame(Rect{0, barTop, b.width(), bottomViewHeightConstraint});
    bottomImageView->setFrame(
        Rect{0, bottomImageViewTopConstraint, b.width(), bottomImageViewHeightConstraint});
    // Leaves 15 at each side and 8 above and below, so a bar of 60 holds a button 44 high.
    confirmButton->setFrame(Rect{15, 8, b.width() - 30, bottomViewHeightConstraint - 16});
    // The bar keeps to the bottom edge whatever size the page is given later.
    bottomView->setAutoresizingMask(FlexibleWidth | FlexibleTopMargin);
    bottomImageView->setAutoresizingMask(FlexibleWidth);
    confirmButton->setAutoresizingMask(FlexibleWidth);
    confirmButton->setCommonButtonStyle(1);
    // Style 1 is an outline in gold and leaves the title's colour to the page: the outline's.
    confirmButton->setTitleColor(QVColor::colorWithValue(0xFFD1A650), ControlStateNormal);
    // The page owns the button through its view, so target and capture are both weak; a strong
    // capture would keep the page alive for good.
    confirmButton->addTarget(
        std::weak_ptr<const void>(self),
        [weak = std::weak_ptr<QVAddRateExperienceGoldViewController>(self)](Control& sender) {
            if (auto strong = weak.lock()) strong->activeButtonAction(sender.shared_from_this());
        },
        ControlEventTouchUpInside);
    auto table = tableView();
    const double tableTop = table->frame().origin.y;
    // The table ends exactly where the bar begins, which is why the bar's top is computed first.
    table->setFrame(Rect{0, tableTop, b.width(), barTop - tableTop});
    table->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    // An empty footer as tall as the shadow lets the last coupon scroll clear of it.
    table->setTableFooterView(
        View::make<View>(Rect{0, 0, QVDeviceInfo::screenWidth(), bottomImageViewHeightConstraint}));

    // Bar.
    navigationBar()->setBarTitle(KQVAddRateExperienceGoldList);
    navigationBar()->setRightBarItemText(
        std::nullopt, std::string("navigationbar_close_normal"),
        std::string("navigationbar_close_highlight"),
        QVTargetAction::make(self, &QVAddRateExperienceGoldViewController::handleBackEvent));

    // Preselection: the first coupon with the opener's id.
    selectedIndex_ = 0;
    // Without a match the index stays 0 and the item stays null, so the first row is marked
    // although no coupon was found. Ids are compared for equality and null entries are skipped.
    selectedItem_ = nullptr;
    for (std::size_t i = 0; i < experienceGoldList_.size(); ++i) {
        const auto& coupon = experienceGoldList_[i];
        if (coupon && coupon->experienceGoldId == selectedExperienceGoldId_) {
            selectedItem_ = coupon;
            selectedIndex_ = static_cast<long>(i);
            break;
        }
    }
    table->reloadData();
    // The rows share one height, so the offset is a plain product: index 3 scrolls by three rows.
    // It follows the reload so that the table has its rows by then.
    table->setContentOffset(Point{0, QVAddRateExperienceGoldListCell::cellHeight() *
                                         static_cast<double>(selectedIndex_)},
                            true);
}

void QVAddRateExperienceGoldViewController::activeButtonAction(QVSender sender) {
    (void)sender;
    // Taps change only selectedIndex_, so the coupon is looked up here. An empty list fails the
    // range check and leaves selectedItem_ null; the page then pops without calling the block.
    if (selectedIndex_ >= 0 &&
        static_cast<std::size_t>(selectedIndex_) < experienceGoldList_.size())
        selectedItem_ = experienceGoldList_[static_cast<std::size_t>(selectedIndex_)];
    // A grey coupon (the first row preselected for want of a match, or a named one that may
    // not be chosen) is never handed back: the opener keeps its own.
    if (selectedItemBlock_ && selectedItem_ && selectedItem_->mayBeChosen())
        selectedItemBlock_(selectedItem_);
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void QVAddRateExperienceGoldViewController::handleBackEvent(QVSender sender) {
    (void)sender;
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

long QVAddRateExperienceGoldViewController::tableView_numberOfRowsInSection(TableView& tableView,
                                                                            long section) {
    (void)tableView;
    (void)section;
    // Cells index the list directly by row, so a list replaced after loading needs a table reload
    // to keep count and content together.
    return static_cast<long>(experienceGoldList_.size());
}

double QVAddRateExperienceGoldViewController::tableView_heightForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    (void)tableView;
    (void)indexPath;
    return QVAddRateExperienceGoldListCell::cellHeight();
}

std::shared_ptr<TableViewCell>
QVAddRateExperienceGoldViewController::tableView_cellForRowAtIndexPath(TableView& tableView,
                                                                       const IndexPath& indexPath) {
    auto table = std::static_pointer_cast<TableView>(tableView.shared_from_this());
    auto cell = std::dynamic_pointer_cast<QVAddRateExperienceGoldListCell>(
        tableView.dequeueReusableCellWithIdentifier(QVAddRateExperienceGoldListCell::kIdentifier));
    // A recycled cell is preferred, then one from the nib, and a plainly constructed one as the
    // last resort, so the table is given a cell either way.
    if (!cell) {
        cell = std::dynamic_pointer_cast<QVAddRateExperienceGoldListCell>(
            QVBaseUICommon::cellFromIdentifier(QVAddRateExperienceGoldListCell::kIdentifier,
                                               table));
        if (!cell)
            cell = View::make<QVAddRateExperienceGoldListCell>(
                TableViewCellStyle::Default, QVAddRateExperienceGoldListCell::kIdentifier);
        if (indexPath.row == selectedIndex_)
            tableView.selectRowAtIndexPath(indexPath, true, TableViewScrollPosition::None);
    }
    // Set on each pass because a recycled cell still shows the mark of the row it served before.
    QVAddRateExperienceGoldListCell::changBtnStatus(cell->selectedButton,
                                                    indexPath.row == selectedIndex_);
    cell->setItem(experienceGoldList_[static_cast<std::size_t>(indexPath.row)]);
    return cell;
}

std::optional<IndexPath> QVAddRateExperienceGoldViewController::tableView_willSelectRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    (void)tableView;
    const auto row = static_cast<std::size_t>(indexPath.row);
    // Returning no path refuses the tap. That keeps selectedIndex_ away from unavailable coupons;
    // only the preselection can place it on one.
    if (row >= experienceGoldList_.size()) return std::nullopt;
    const auto& coupon = experienceGoldList_[row];
    if (coupon && coupon->experienceGoldChooseStauts == KQVExperienceGoldChooseStatusUnavailable)
        return std::nullopt;
    return indexPath;
}

void QVAddRateExperienceGoldViewController::tableView_didSelectRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    // The previously marked row may not be the table's selection (a preselected row that was
    // never made), so every visible mark follows selectedIndex.
    selectedIndex_ = indexPath.row;
    // Visible cells are enough here, since a row scrolled in later gets its mark from
    // tableView_cellForRowAtIndexPath.
    for (const auto& visible : tableView.visibleCells()) {
        auto cell = std::dynamic_pointer_cast<QVAddRateExperienceGoldListCell>(visible);
        const auto path = tableView.indexPathForCell(*visible);
        if (cell && path)
            QVAddRateExperienceGoldListCell::changBtnStatus(cell->selectedButton,
                                                            path->row == selectedIndex_);
    }
}

void QVAddRateExperienceGoldViewController::tableView_didDeselectRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<QVAddRateExperienceGoldListCell>(
        tableView.cellForRowAtIndexPath(indexPath));
    // Clears the mark only when the row is no longer the chosen one. If selectedIndex_ has not
    // moved yet, the pass over the visible cells in tableView_didSelectRowAtIndexPath does the
    // clearing. A row without a cell gives null and is skipped.
    if (cell && indexPath.row != selectedIndex_)
        QVAddRateExperienceGoldListCell::changBtnStatus(cell->selectedButton, false);
}
