/*
 * Builds and fills the row that a plan's record list shows: four labels, a line along the bottom
 * and a button over them. QVLayOutPlanRecordRow creates the views inside a content view and hands
 * back the labels and the button in a QVPlanRecordRow. QVFillPlanRecordRow later writes a record's
 * texts through that struct, leaving the amount to QVSetPlanRecordAmount, which also works on a
 * label by itself.
 */
#include "QVAddRate/View/QVPlanRecordRow.h"

#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "platform/ui/LayoutConstraint.h"

using namespace platform::ui;

// Every call adds a new set of views, so a second call on the same content would stack another row
// over the first. No constraint ties the labels to the bottom edge, so the row's height has to
// come from outside.
QVPlanRecordRow QVLayOutPlanRecordRow(const std::shared_ptr<View>& content, double statusFontSize,
                                      const std::string& buttonIdentifier) {
    QVPlanRecordRow row;
    row.titleLabel = QVBaseUICommon::addLabel(content, 15, 0xFF333333, "titleLabel");
    row.dateLabel = QVBaseUICommon::addLabel(content, 11, 0xFF999999, "dateLabel");
    row.amountLabel = QVBaseUICommon::addLabel(content, 16, 0xFF333333, "amountLabel");
    row.amountLabel->setTextAlignment(TextAlignment::Right);
    row.statusLabel = QVBaseUICommon::addLabel(content, statusFontSize, 0xFFB69751, "statusLabel");
    row.statusLabel->setTextAlignment(TextAlignment::Right);
    auto line = View::make<View>();
    line->setTranslatesAutoresizingMaskIntoConstraints(false);
    line->setBackgroundColor(QVColor::colorWithValue(0xFFEEEEEE));
    content->addSubview(line);
    row.coverButton = View::make<Button>();
    row.coverButton->setTranslatesAutoresizingMaskIntoConstraints(false);
    row.coverButton->setAccessibilityIdentifier(buttonIdentifier);
    // Added last because later subviews lie on top; put in earlier, it would sit beneath the
    // labels.
    content->addSubview(row.coverButton);
    const auto& title = row.titleLabel;
    const auto& amount = row.amountLabel;
    const auto& button = row.coverButton;
    // Right-hand insets run from the view's edge to the content's, which keeps the constant
    // positive: in content 320 wide the amount ends at 320 - 15 = 305, and so does the status tied
    // to it.
    LayoutConstraint::activateConstraints({
        title->leadingAnchor().constraintEqualToAnchor(content->leadingAnchor(), 15),
        title->topAnchor().constraintEqualToAnchor(content->topAnchor(), 12),
        row.dateLabel->leadingAnchor().constraintEqualToAnchor(title->leadingAnchor()),
        row.dateLabel->topAnchor().constraintEqualToAnchor(title->bottomAnchor(), 6),
        content->trailingAnchor().constraintEqualToAnchor(amount->trailingAnchor(), 15),
        amount->topAnchor().constraintEqualToAnchor(content->topAnchor(), 10),
        row.statusLabel->trailingAnchor().constraintEqualToAnchor(amount->trailingAnchor()),
        row.statusLabel->topAnchor().constraintEqualToAnchor(amount->bottomAnchor(), 4),
        line->leadingAnchor().constraintEqualToAnchor(content->leadingAnchor(), 15),
        line->trailingAnchor().constraintEqualToAnchor(content->trailingAnchor()),
        line->bottomAnchor().constraintEqualToAnchor(content->bottomAnchor()),
        line->heightAnchor().constraintEqualToConstant(0.5),
        button->leadingAnchor().constraintEqualToAnchor(content->leadingAnchor()),
        button->trailingAnchor().constraintEqualToAnchor(content->trailingAnchor()),
        button->topAnchor().constraintEqualToAnchor(content->topAnchor()),
        button->bottomAnchor().constraintEqualToAnchor(content->bottomAnchor()),
    });
    return row;
}

void QVSetPlanRecordAmount(Label& label, const std::string& amount) {
    label.setText(amount);
    // Text without the unit, such as "--", stays plain and keeps the alignment the label already
    // had.
    if (amount.find("元") == std::string::npos) return;
    // The plain text is already set, so an empty result here leaves it showing.
    if (auto text = QVBaseUICommon::fillLabel(
            amount, QVFont::fontBiggerWithName("HelveticaNeue-Light", 16), Font::systemFont(15)))
        label.setAttributedText(*text);
    label.setTextAlignment(TextAlignment::Right);
}

void QVFillPlanRecordRow(const QVPlanRecordRow& row, const std::string& title,
                         const std::string& date, const std::string& amount,
                         const std::string& status) {
    row.titleLabel->setText(title);
    row.dateLabel->setText(date);
    row.dateLabel->setFont(QVFont::fontBiggerWithName("HelveticaNeue-Light", 11));
    QVSetPlanRecordAmount(*row.amountLabel, amount);
    row.statusLabel->setText(status);
}
