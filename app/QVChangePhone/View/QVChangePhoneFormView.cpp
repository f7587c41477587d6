/*
 * Lays out a phone-change form from top to bottom, with a running offset that says where the next
 * row starts. Labels, the error strip, the agreement line and the main button move the offset on
 * themselves; a field and its row button share one row and leave it alone until nextRow() is
 * called. The form itself is held by constraints, while its rows have frames with resizing masks
 * that follow the width. Calls must therefore come in visual order, with a row's button added
 * before that row is ended.
 */
#include "QVChangePhone/View/QVChangePhoneFormView.h"

#include <cmath>

#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"

using namespace platform::ui;

namespace {
// A fixed height that is not compared with the running offset; rows that add up to more than 520
// points reach past the form's bottom edge.
constexpr double kFormHeight = 520;
}

QVChangePhoneFormView::QVChangePhoneFormView(const std::shared_ptr<View>& host, double top) {
    // The frame is given right away although constraints follow, because width() is read for the
    // rows before a layout pass has run. With a host 375 wide, a label comes out at 375 - 2 * 15 =
    // 345.
    view_ = View::make<View>(Rect{0, top, host->bounds().size.width, kFormHeight});
    view_->setAccessibilityIdentifier("changePhoneForm");
    // The form joins the host first, since a constraint between two views needs them in one
    // hierarchy when it is activated.
    host->addSubview(view_);
    // Otherwise constraints derived from the frame would compete with the ones set below.
    view_->setTranslatesAutoresizingMaskIntoConstraints(false);
    // Kept as a member so that a screen can slide the whole form by changing this one constant;
    // the rows move along with it.
    topConstraint_ = LayoutConstraint::constraintWithItem(
        view_, LayoutAttribute::Top, LayoutRelation::Equal, host, LayoutAttribute::Top, 1, top);
    LayoutConstraint::activateConstraints(
        {topConstraint_,
         LayoutConstraint::constraintWithItem(view_, LayoutAttribute::Leading,
                                              LayoutRelation::Equal, host, LayoutAttribute::Leading,
                                              1, 0),
         LayoutConstraint::constraintWithItem(view_, LayoutAttribute::Trailing,
                                              LayoutRelation::Equal, host,
                                              LayoutAttribute::Trailing, 1, 0),
         LayoutConstraint::constraintWithItem(view_, LayoutAttribute::Height, LayoutRelation::Equal,
                                              nullptr, LayoutAttribute::NotAnAttribute, 1,
                                              kFormHeight)});
}

// The width at the moment of the call. Later changes reach the rows through their resizing masks.
double QVChangePhoneFormView::width() const { return view_->bounds().size.width; }

std::shared_ptr<Label> QVChangePhoneFormView::addLabel(const std::string& text, double height,
                                                       double fontSize) {
    auto label = View::make<Label>(Rect{kMargin, y_, width() - 2 * kMargin, height});
    label->setText(text);
    // 0 lifts the line limit, but the height is not measured: for text that wraps, the caller has
    // to pass a height that fits it.
    label->setNumberOfLines(0);
    label->setFont(QVFont::fontSize(fontSize));
    label->setTextColor(QVColor::colorWithValue(0xFF666666));
    label->setAutoresizingMask(FlexibleWidth);
    view_->addSubview(label);
    y_ += height;
    return label;
}

// The part of addField() that doesn't depend on the field's class, kept out of the template. The
// offset is not moved, so a button can still join the row.
void QVChangePhoneFormView::styleField(TextField& field, const std::string& placeholder,
                                       const std::string& identifier) {
    field.setPlaceholder(placeholder);
    field.setAccessibilityIdentifier(identifier);
    field.setFont(QVFont::fontSize(15));
    field.setTextColor(QVColor::colorWithValue(0xFF333333));
    field.setAutoresizingMask(FlexibleWidth);
    // shared_from_this() needs a field already owned by a shared pointer, which View::make
    // provides.
    view_->addSubview(std::static_pointer_cast<View>(field.shared_from_this()));
}

std::shared_ptr<Button> QVChangePhoneFormView::addRowButton(const std::string& title,
                                                            const std::string& identifier,
                                                            double buttonWidth) {
    // Right-aligned in the current row. At width 375 a 100-point button starts at 375 - 15 - 100 =
    // 260, just where a field with a trailingWidth of 100 ends. It is 8 points inside the row
    // above and below, so 34 high.
    auto button = View::make<Button>(
        Rect{width() - kMargin - buttonWidth, y_ + 8, buttonWidth, kRowHeight - 16});
    button->setTitle(title, ControlStateNormal);
    button->setTitleColor(QVColor::colorWithValue(0xFFC8A556), ControlStateNormal);
    button->setTitleColor(QVColor::colorWithValue(0xFF999999), ControlStateDisabled);
    button->titleLabel()->setFont(QVFont::fontSize(14));
    button->setAccessibilityIdentifier(identifier);
    // The left margin gives way, so the button keeps its distance from the right edge when the
    // form gets wider.
    button->setAutoresizingMask(FlexibleLeftMargin);
    view_->addSubview(button);
    return button;
}

std::shared_ptr<View> QVChangePhoneFormView::addErrorView(std::shared_ptr<Label>& label,
                                                          const std::string& identifier) {
    auto strip = View::make<View>(Rect{0, y_, width(), 30});
    strip->setAutoresizingMask(FlexibleWidth);
    strip->setAccessibilityIdentifier(identifier);
    strip->setBackgroundColor(QVColor::colorWithValue(0xFFFFF4E5));
    // The label's frame is relative to the strip, hence y = 0. It is returned through the
    // reference parameter so that the screen can set the message.
    label = View::make<Label>(Rect{kMargin, 0, width() - 2 * kMargin, 30});
    label->setFont(QVFont::fontSize(12));
    label->setTextColor(QVColor::colorWithValue(0xFFE5493A));
    label->setAutoresizingMask(FlexibleWidth);
    strip->addSubview(label);
    strip->setHidden(true);
    view_->addSubview(strip);
    // The 30 points are reserved although the strip is hidden, so the rows below don't jump when
    // it is shown.
    y_ += 30;
    return strip;
}

void QVChangePhoneFormView::addAgreement(std::shared_ptr<Button>& checkBox,
                                         std::shared_ptr<Button>& link) {
    // A 24-point box placed 10 below the offset is centred in the 44-point line, as 10 + 24 + 10 =
    // 44.
    checkBox = View::make<Button>(Rect{kMargin, y_ + 10, 24, 24});
    checkBox->setImage(platform::media::Image::named("icon_checkbox_unchecked"),
                       ControlStateNormal);
    checkBox->setAccessibilityIdentifier("checkBoxButton");
    view_->addSubview(checkBox);
    // The 28 is the box's 24 plus a gap of 4. The width of 90 is provisional and is replaced once
    // the text has been measured.
    auto text = View::make<Label>(Rect{kMargin + 28, y_ + 10, 90, 24});
    text->setText("我已阅读并同意");
    text->setFont(QVFont::fontSize(12));
    text->setTextColor(QVColor::colorWithValue(0xFF999999));
    // The font grows with the phone: the text takes its own width, the link follows it.
    const double textWidth = std::ceil(text->sizeThatFits(Size{1000, 24}).width);
    text->setFrame(Rect{kMargin + 28, y_ + 10, textWidth, 24});
    view_->addSubview(text);
    link = View::make<Button>(Rect{kMargin + 28 + textWidth, y_ + 10, 160, 24});
    link->setTitle("《更换手机号协议》", ControlStateNormal);
    link->setTitleColor(QVColor::colorWithValue(0xFFC8A556), ControlStateNormal);
    link->titleLabel()->setFont(QVFont::fontSize(12));
    link->setAccessibilityIdentifier("changeAgreementButton");
    // As wide as its title, so the title reads on from the text before it.
    const Rect at = link->frame();
    // Measured after the title and font are set, since both affect the size. Rounding up keeps a
    // fraction of a point from cutting off the last character.
    link->setFrame(
        Rect{at.x(), at.y(), std::ceil(link->sizeThatFits(Size{1000, 24}).width), at.height()});
    view_->addSubview(link);
    y_ += 44;
}

std::shared_ptr<QVCommonButton> QVChangePhoneFormView::addMainButton(
    const std::string& title, const std::string& identifier) {
    // The gap goes in before the button: from an offset of 200 it sits at 220, and the offset ends
    // at 264.
    y_ += 20;
    auto button = View::make<QVCommonButton>(Rect{kMargin, y_, width() - 2 * kMargin, 44});
    button->setTitle(title, ControlStateNormal);
    button->setAccessibilityIdentifier(identifier);
    button->setAutoresizingMask(FlexibleWidth);
    button->setCommonButtonStyle(0);
    view_->addSubview(button);
    y_ += 44;
    return button;
}
