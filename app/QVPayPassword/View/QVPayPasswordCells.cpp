/*
 * Creates one control per cell in init and exposes it through a public field for the owning screen
 * to fill and wire up. The text and button rows set their control's width again in layoutSubviews,
 * while the password row leaves that to an autoresizing mask. The cellWithTableView functions
 * share one template helper, and nothing here resets a control when its cell is reused.
 */
#include "QVPayPassword/View/QVPayPasswordCells.h"

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"

using namespace platform::ui;

namespace {
constexpr double kPasswordCellMargin = 15;

// A queued cell of another class fails the cast and counts as missing, so the caller gets a new T
// instead of a wrongly typed cell.
template <class T>
std::shared_ptr<T> dequeuePasswordCell(TableView& tableView, const char* identifier) {
    if (auto cell =
            std::dynamic_pointer_cast<T>(tableView.dequeueReusableCellWithIdentifier(identifier)))
        return cell;
    return View::make<T>(TableViewCellStyle::Default, identifier);
}
}  // namespace

void QVPayPasswordTextCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setBackgroundColor(Color::clear());
    // The width stays 0 until layoutSubviews, where the content view's real width is known.
    titleLabel = View::make<Label>(Rect{kPasswordCellMargin, 0, 0, cellHeight()});
    titleLabel->setTextColor(QVColor::colorWithValue(0xFF333333));
    titleLabel->setTextAlignment(TextAlignment::Center);
    titleLabel->setAccessibilityIdentifier("payPasswordTitleLabel");
    contentView()->addSubview(titleLabel);
}

void QVPayPasswordTextCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const auto bounds = contentView()->bounds();
    // Equal margins on both sides: a 375-point content view gives a label 375 - 2 * 15 = 345
    // points wide.
    titleLabel->setFrame(
        Rect{kPasswordCellMargin, 0, bounds.size.width - 2 * kPasswordCellMargin, cellHeight()});
    titleLabel->setFont(QVFont::fontBiggerWithName("HelveticaNeue-Bold", 15));
}

std::shared_ptr<QVPayPasswordTextCell> QVPayPasswordTextCell::cellWithTableView(
    TableView& tableView) {
    return dequeuePasswordCell<QVPayPasswordTextCell>(tableView, kIdentifier);
}

void QVPayPasswordCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setBackgroundColor(Color::clear());
    // A cell without a width yet is treated as 375 points wide; otherwise the password view would
    // start at 0 - 30 = -30 points.
    const double width = frame().size.width > 0 ? frame().size.width : 375;
    payPasswordTextView = View::make<QVPayPasswordTextView>(
        Rect{kPasswordCellMargin, 0, width - 2 * kPasswordCellMargin, cellHeight()});
    payPasswordTextView->setAutoresizingMask(FlexibleWidth);
    payPasswordTextView->setAccessibilityIdentifier("payPasswordTextView");
    contentView()->addSubview(payPasswordTextView);
}

std::shared_ptr<QVPayPasswordCell> QVPayPasswordCell::cellWithTableView(TableView& tableView) {
    return dequeuePasswordCell<QVPayPasswordCell>(tableView, kIdentifier);
}

// Only the row height scales. The button keeps its top of 30 and height of 45, so it ends at 75, 5
// points above the bottom of an unscaled row.
double QVPayPasswordCertainButtonCell::cellHeight() { return 80 * QVDeviceInfo::uiScaleForWidth(); }

void QVPayPasswordCertainButtonCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setBackgroundColor(Color::clear());
    certainButton = View::make<QVCommonButton>(Rect{kPasswordCellMargin, 30, 345, 45});
    certainButton->setTitle("确定", ControlStateNormal);
    certainButton->setAccessibilityIdentifier("certainButton");
    contentView()->addSubview(certainButton);
}

void QVPayPasswordCertainButtonCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const auto bounds = contentView()->bounds();
    certainButton->setFrame(
        Rect{kPasswordCellMargin, 30, bounds.size.width - 2 * kPasswordCellMargin, 45});
    certainButton->setCommonButtonStyle(0);
}

std::shared_ptr<QVPayPasswordCertainButtonCell> QVPayPasswordCertainButtonCell::cellWithTableView(
    TableView& tableView) {
    return dequeuePasswordCell<QVPayPasswordCertainButtonCell>(tableView, kIdentifier);
}
