// The join page's parts built on the amount ruler, the coupon row and the pay-way sheet.

#include "QVSevenDaysPlan/Controller/QVSevenDaysPlanPurchaseInfoViewController.h"

using Page = QVSevenDaysPlanPurchaseInfoViewController;

void Page::resignRulerField() {}

double Page::rulerHeightForWidth(double width) const {
    (void)width;
    return 60;
}

double Page::rulerRowHeight() { return 91; }

double Page::couponRowHeight() { return 50; }

void Page::clearRulerFlags() {}

void Page::setRulerWarning(const std::optional<std::string>& text) { (void)text; }

void Page::setRulerFieldText(const std::string& text, std::size_t cursorFromEnd) {
    (void)text, (void)cursorFromEnd;
}

bool Page::isRulerDeleting() const { return false; }

void Page::openCouponList() {}

std::any Page::paymentHeadRow() const { return {}; }

std::shared_ptr<platform::ui::TableViewCell> Page::rulerCell(
    const std::shared_ptr<platform::ui::TableView>& table,
    const std::shared_ptr<QVMinInvestAmountItem>& limits) {
    (void)table, (void)limits;
    return nullptr;
}

std::shared_ptr<platform::ui::TableViewCell> Page::couponCell(
    const std::shared_ptr<platform::ui::TableView>& table,
    const std::shared_ptr<QVAddRateExperienceGoldListItem>& coupon) {
    (void)table, (void)coupon;
    return nullptr;
}

void Page::refreshCouponRow() {}
