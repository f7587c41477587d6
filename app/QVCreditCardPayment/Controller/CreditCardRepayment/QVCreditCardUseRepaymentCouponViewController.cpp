/*
 * Turns two coupon lists into one flat list of typed rows and reports the tapped row to the
 * repayment page below it in the navigation stack. The caller fills the lists, the current coupon
 * id and the no-coupon flag before the view loads, because the rows are built once, at load. The
 * table callbacks then look a row up by index and branch on its kind. A tap goes from the cell's
 * block through a choose handler to the hand-over, which schedules the pop.
 */
#include "QVCreditCardPayment/Controller/CreditCardRepayment/QVCreditCardUseRepaymentCouponViewController.h"

#include <algorithm>

#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVCreditCardPayment/Controller/CreditCardRepayment/QVCreditCardRepaymentViewController.h"
#include "QVCreditCardPayment/View/creditCardRepayCoupon/QVCreditCardRepaymentCouponCells.h"
#include "QVCreditCardPayment/View/creditCardRepayment/QVCreditCardRepaymentCells.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/NavigationController.h"

namespace {

using CouponKind = QVCreditCardRepaymentCouponRowKind;

// One table row. Headers and the no-coupon row are built without a coupon, so code that reads the
// coupon must allow for null.
struct CouponChooserRow {
    CouponKind kind;
    std::shared_ptr<QVCreditCardRepaymentCouponItem> coupon;
};

std::shared_ptr<CouponChooserRow> couponChooserRow(
    CouponKind kind, std::shared_ptr<QVCreditCardRepaymentCouponItem> coupon = nullptr) {
    return std::make_shared<CouponChooserRow>(CouponChooserRow{kind, std::move(coupon)});
}

}  // namespace

// With two usable coupons, a coupon id set and one unusable coupon, the rows are: usable header,
// coupon, coupon, no-coupon, unusable header, coupon. With both lists empty the table has no rows.
// A list set after this has run does not change the rows.
void QVCreditCardUseRepaymentCouponViewController::viewDidLoad() {
    QVTableViewController::viewDidLoad();
    setTitle(KQVCreditCardUseRepaymentCoupon);
    navigationBar()->setBarTitle(KQVCreditCardUseRepaymentCoupon);
    view()->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    tableView()->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    tableView()->setAccessibilityIdentifier("creditCardCouponTable");
    auto& items = itemList();
    items.clear();
    if (!availableCouponList_.empty()) {
        items.push_back(couponChooserRow(CouponKind::UsableHeader));
        for (const auto& coupon : availableCouponList_)
            items.push_back(couponChooserRow(CouponKind::Coupon, coupon));
        // Sits inside the usable block, so a page with only unusable coupons gets no such row,
        // even when a coupon id is set.
        if (couponId_ || isShowNoUseCoupon_)
            items.push_back(couponChooserRow(CouponKind::NoCoupon));
    }
    if (!notAvailableCouponList_.empty()) {
        items.push_back(couponChooserRow(CouponKind::UnusableHeader));
        for (const auto& coupon : notAvailableCouponList_)
            items.push_back(couponChooserRow(CouponKind::Coupon, coupon));
    }
}

std::vector<QVCreditCardRepaymentCouponRowKind>
QVCreditCardUseRepaymentCouponViewController::rowKinds() const {
    std::vector<CouponKind> kinds;
    // The const_cast only gives access to the list; the loop reads and changes nothing. The
    // pointer cast below is unchecked, so the list must hold CouponChooserRow objects alone.
    for (const auto& entry :
         const_cast<QVCreditCardUseRepaymentCouponViewController*>(this)->itemList())
        kinds.push_back(std::static_pointer_cast<CouponChooserRow>(entry)->kind);
    return kinds;
}

// Null means either a row that carries no coupon or an index without a row; the result does not
// tell the two apart.
std::shared_ptr<QVCreditCardRepaymentCouponItem>
QVCreditCardUseRepaymentCouponViewController::couponAt(std::size_t row) const {
    auto row_ = itemAt<CouponChooserRow>(row);
    return row_ ? row_->coupon : nullptr;
}

long QVCreditCardUseRepaymentCouponViewController::tableView_numberOfRowsInSection(
    platform::ui::TableView&, long) {
    return static_cast<long>(itemList().size());
}

double QVCreditCardUseRepaymentCouponViewController::tableView_heightForRowAtIndexPath(
    platform::ui::TableView&, const platform::ui::IndexPath& indexPath) {
    auto row = itemAt<CouponChooserRow>(static_cast<std::size_t>(indexPath.row));
    if (!row) return 0;
    switch (row->kind) {
        case CouponKind::Coupon:
            return QVCreditCardRepaymentCouponCell::cellHeight();
        case CouponKind::NoCoupon:
            return QVCreditCardRepaymentCouponNoUseCouponCell::cellHeight();
        // Both headers land here and use the same cell class, so they share one height.
        default:
            return QVCreditCardRepayCouponNoUseCell::cellHeight();
    }
}

std::shared_ptr<platform::ui::TableViewCell>
QVCreditCardUseRepaymentCouponViewController::tableView_cellForRowAtIndexPath(
    platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) {
    auto row = itemAt<CouponChooserRow>(static_cast<std::size_t>(indexPath.row));
    if (!row) return cellForSpace(tableView);
    switch (row->kind) {
        case CouponKind::Coupon:
            return cellForCouponType(tableView, row->coupon);
        case CouponKind::NoCoupon:
            return cellForNoCoupon(tableView);
        case CouponKind::UsableHeader:
        case CouponKind::UnusableHeader:
            return cellForNoUseType(tableView, row->kind);
    }
    return cellForSpace(tableView);
}

// The tick and the usable state come from different tests: the tick compares coupon ids, while
// usability looks for this very object in the usable list, since comparing shared pointers
// compares addresses. A copy of a usable coupon would therefore count as unusable.
std::shared_ptr<platform::ui::TableViewCell>
QVCreditCardUseRepaymentCouponViewController::cellForCouponType(
    platform::ui::TableView& tableView,
    const std::shared_ptr<QVCreditCardRepaymentCouponItem>& couponItem) {
    std::weak_ptr<QVCreditCardUseRepaymentCouponViewController> weak =
        std::static_pointer_cast<QVCreditCardUseRepaymentCouponViewController>(shared_from_this());
    auto cell = QVCreditCardRepaymentCellFrom<QVCreditCardRepaymentCouponCell>(tableView);
    auto coupon = couponItem;
    cell->chooseCouponButton()->setSelected(couponId_ && coupon && *couponId_ == coupon->couponId);
    cell->setRepaymentCouponItem(coupon);
    const bool usable = std::find(availableCouponList_.begin(), availableCouponList_.end(),
                                  coupon) != availableCouponList_.end();
    cell->setIsUseCoupon(usable);
    // The cell stores this block, so a strong pointer to the cell inside it would form a cycle and
    // keep the cell alive.
    std::weak_ptr<QVCreditCardRepaymentCouponCell> weakCell = cell;
    cell->setRepaymentCouponChooseButtonClickEventBlock([weak, weakCell, coupon] {
        auto self = weak.lock();
        if (!self) return;
        // Clears the ticks first and sets the tapped one afterwards; the other way round the loop
        // would clear the new tick too.
        for (const auto& visible : self->tableView()->visibleCells()) {
            if (auto c = std::dynamic_pointer_cast<QVCreditCardRepaymentCouponCell>(visible))
                c->chooseCouponButton()->setSelected(false);
            if (auto n =
                    std::dynamic_pointer_cast<QVCreditCardRepaymentCouponNoUseCouponCell>(visible))
                n->chooseCouponButton()->setSelected(false);
        }
        if (auto tapped = weakCell.lock()) tapped->chooseCouponButton()->setSelected(true);
        self->handleChooseCoupon(coupon);
    });
    return cell;
}

// The tick follows the no-coupon flag, not the absence of a coupon id. As the table has at most
// one such row, the tap block can find it by cell type and needs no pointer to the cell.
std::shared_ptr<platform::ui::TableViewCell>
QVCreditCardUseRepaymentCouponViewController::cellForNoCoupon(platform::ui::TableView& tableView) {
    std::weak_ptr<QVCreditCardUseRepaymentCouponViewController> weak =
        std::static_pointer_cast<QVCreditCardUseRepaymentCouponViewController>(shared_from_this());
    auto cell =
        QVCreditCardRepaymentCellFrom<QVCreditCardRepaymentCouponNoUseCouponCell>(tableView);
    cell->chooseCouponButton()->setSelected(isShowNoUseCoupon_);
    cell->setRepaymentCouponChooseButtonClickEventBlock([weak] {
        auto self = weak.lock();
        if (!self) return;
        for (const auto& visible : self->tableView()->visibleCells()) {
            if (auto c = std::dynamic_pointer_cast<QVCreditCardRepaymentCouponCell>(visible))
                c->chooseCouponButton()->setSelected(false);
            if (auto n =
                    std::dynamic_pointer_cast<QVCreditCardRepaymentCouponNoUseCouponCell>(visible))
                n->chooseCouponButton()->setSelected(true);
        }
        self->handleChooseNoCoupon();
    });
    return cell;
}

std::shared_ptr<platform::ui::TableViewCell>
QVCreditCardUseRepaymentCouponViewController::cellForNoUseType(
    platform::ui::TableView& tableView, QVCreditCardRepaymentCouponRowKind uiType) {
    auto cell = QVCreditCardRepaymentCellFrom<QVCreditCardRepayCouponNoUseCell>(tableView);
    cell->useLabel()->setText(uiType == CouponKind::UsableHeader ? "可使用" : "不可使用");
    return cell;
}

// Looks through the stack from the bottom for the first repayment page and gives it the choice.
// The pop is scheduled even when no such page is found, so a tap still closes the chooser.
void QVCreditCardUseRepaymentCouponViewController::handOver(QVMoney amount,
                                                            std::optional<std::string> couponId) {
    if (auto nav = navigationController()) {
        for (const auto& screen : nav->viewControllers()) {
            if (auto page =
                    std::dynamic_pointer_cast<QVCreditCardRepaymentViewController>(screen)) {
                page->setChooseCoupon(true);
                // The id is moved out inside a loop, which is sound only because the break ends
                // the loop right after it.
                page->updateCouponLabelDataWithAmount(amount, std::move(couponId), true);
                break;
            }
        }
    }
    std::weak_ptr<QVCreditCardUseRepaymentCouponViewController> weak =
        std::static_pointer_cast<QVCreditCardUseRepaymentCouponViewController>(shared_from_this());
    platform::RunLoop::main().postDelayed(KQVCreditCardUseRepaymentCouponPopDelay, [weak] {
        if (auto self = weak.lock()) self->delayBackEvent();
    });
}

void QVCreditCardUseRepaymentCouponViewController::handleChooseCoupon(
    const std::shared_ptr<QVCreditCardRepaymentCouponItem>& coupon) {
    if (!coupon) return;
    handOver(coupon->couponAmount, coupon->couponId);
}

// An absent id, together with a default amount, is what tells the page that no coupon is used.
void QVCreditCardUseRepaymentCouponViewController::handleChooseNoCoupon() {
    handOver(QVMoney(), std::nullopt);
}

// Pops only while this screen is on top. Two quick taps schedule two pops: the first removes the
// chooser, and the second finds another screen on top and leaves it there.
void QVCreditCardUseRepaymentCouponViewController::delayBackEvent() {
    if (auto nav = navigationController(); nav && nav->topViewController() == shared_from_this())
        nav->popViewControllerAnimated(true);
}
