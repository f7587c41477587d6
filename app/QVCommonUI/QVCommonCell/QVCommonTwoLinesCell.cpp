/*
 * Builds a two-line table row in code and fits its value label to the text it shows. Static
 * initialisation registers a factory for the cell, and init creates the button, four labels, arrow
 * and hairline and activates their constraints. Three constraints stay in members because they
 * change later: the two right insets with the arrow style, and the value's width on layout passes.
 * The setters and layoutSubviews use objects made in init, so they must not run before it. Taps
 * pass from the background button to the handler and on to the stored block.
 */
#include "QVCommonUI/QVCommonCell/QVCommonTwoLinesCell.h"

#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "platform/media/Image.h"

using namespace platform::ui;
using platform::media::Image;

namespace {
constexpr double kTwoLinesSideInset = 15;
constexpr double kRemarkRightWithoutArrow = 20;
constexpr double kRemarkRightWithArrow = 30;
// Holds only until layoutSubviews first meets a non-empty value and replaces it with a measured
// width.
constexpr double kDescriptionWidth = 100;  // the interface file's width of the value label
constexpr double kTwoLinesLineHeight = 0.5;
// Used both for the value label's font and for measuring its text in layoutSubviews; if the two
// differed, the computed width would no longer fit what is drawn.
constexpr double kValueFontSize = 15;
// The two lines (22 and 18 points tall) share the 60-point row with a small gap between them.
constexpr double kTwoLinesOuterInset = 9;

// Linked in with the class, so the interface file is there whenever the cell is.
const bool kTwoLinesCellRegistered = (QVCommonTwoLinesCell::registerNib(), true);

// Makes a label and adds it to the parent at once, so it is in the view tree before init activates
// constraints between it and the content view. Autoresizing translation is off because the
// constraints it would generate could conflict with those.
std::shared_ptr<Label> makeLabel(const std::shared_ptr<View>& parent, double size,
                                 std::uint32_t colour, TextAlignment alignment) {
    auto label = View::make<Label>();
    label->setTranslatesAutoresizingMaskIntoConstraints(false);
    label->setFont(Font::systemFont(size));
    label->setTextColor(QVColor::colorWithValue(colour));
    label->setTextAlignment(alignment);
    parent->addSubview(label);
    return label;
}
}  // namespace

// Does nothing once a factory is known under the identifier. Each run of the factory yields a list
// holding one newly built cell.
void QVCommonTwoLinesCell::registerNib() {
    if (QVBaseUICommon::hasNib(kReuseIdentifier)) return;
    QVBaseUICommon::registerNib(kReuseIdentifier, [] {
        std::vector<std::shared_ptr<View>> objects;
        objects.push_back(View::make<QVCommonTwoLinesCell>());
        return objects;
    });
}

QVCommonTwoLinesCell::QVCommonTwoLinesCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

void QVCommonTwoLinesCell::init() {
    TableViewCell::init();
    (void)kTwoLinesCellRegistered;
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setFrame(Rect{0, 0, 375, cellHeight()});
    auto content = contentView();

    // First in the subview order, so the texts, arrow and hairline are drawn above the pressed
    // image.
    backgroundButton = Button::buttonWithType(ButtonType::Custom);
    backgroundButton->setTranslatesAutoresizingMaskIntoConstraints(false);
    // Weak because the button, owned by the cell, holds the closure; a strong pointer would keep
    // the cell alive through its own button. The cell must already be owned by a shared_ptr here,
    // or shared_from_this throws.
    std::weak_ptr<QVCommonTwoLinesCell> weak =
        std::static_pointer_cast<QVCommonTwoLinesCell>(shared_from_this());
    backgroundButton->addTarget(
        [weak](Control& sender) {
            if (auto self = weak.lock()) self->handleCommonTwoLineCellSelectedEvent(sender);
        },
        ControlEventTouchUpInside);
    content->addSubview(backgroundButton);

    titleLabel = makeLabel(content, 15, 0xFF333333, TextAlignment::Left);
    descriptionLabel = makeLabel(content, kValueFontSize, 0xFF333333, TextAlignment::Right);
    dateLabel = makeLabel(content, 12, 0xFF999999, TextAlignment::Left);
    subDescriptionLabel = makeLabel(content, 12, 0xFF999999, TextAlignment::Right);

    arrowImageView = View::make<ImageView>(Image::named("common_arrow"));
    arrowImageView->setTranslatesAutoresizingMaskIntoConstraints(false);
    arrowImageView->setHidden(true);
    content->addSubview(arrowImageView);

    lineImageView = View::make<ImageView>(Image::named("line_width"));
    lineImageView->setTranslatesAutoresizingMaskIntoConstraints(false);
    content->addSubview(lineImageView);

    descriptionLabelWidthConstraint =
        descriptionLabel->widthAnchor().constraintEqualToConstant(kDescriptionWidth);
    // The content edge is the first item, so the constant is the distance inwards from the right:
    // 20 in a row 375 points wide ends the remark at 355.
    subDescriptionLabelRightConstraint = content->trailingAnchor().constraintEqualToAnchor(
        subDescriptionLabel->trailingAnchor(), kRemarkRightWithoutArrow);
    descriptionLabelRightConstraint = content->trailingAnchor().constraintEqualToAnchor(
        descriptionLabel->trailingAnchor(), kRemarkRightWithoutArrow);
    // Vertically only the title's top and the date's bottom are pinned to the row; the value and
    // remark are centred on their left-hand neighbours. With lines of 22 and 18 points, the insets
    // of 9 leave 60 - 9 - 22 - 18 - 9 = 2 points between them.
    LayoutConstraint::activateConstraints({
        backgroundButton->leadingAnchor().constraintEqualToAnchor(content->leadingAnchor()),
        backgroundButton->trailingAnchor().constraintEqualToAnchor(content->trailingAnchor()),
        backgroundButton->topAnchor().constraintEqualToAnchor(content->topAnchor()),
        backgroundButton->bottomAnchor().constraintEqualToAnchor(content->bottomAnchor()),
        // First line: title on the left, value on the right.
        titleLabel->leadingAnchor().constraintEqualToAnchor(content->leadingAnchor(),
                                                            kTwoLinesSideInset),
        titleLabel->topAnchor().constraintEqualToAnchor(content->topAnchor(), kTwoLinesOuterInset),
        descriptionLabel->leadingAnchor().constraintGreaterThanOrEqualToAnchor(
            titleLabel->trailingAnchor(), 10),
        descriptionLabel->centerYAnchor().constraintEqualToAnchor(titleLabel->centerYAnchor()),
        descriptionLabelRightConstraint,
        descriptionLabelWidthConstraint,
        // Second line: date on the left, remark on the right.
        dateLabel->leadingAnchor().constraintEqualToAnchor(content->leadingAnchor(),
                                                           kTwoLinesSideInset),
        content->bottomAnchor().constraintEqualToAnchor(dateLabel->bottomAnchor(),
                                                        kTwoLinesOuterInset),
        subDescriptionLabel->leadingAnchor().constraintGreaterThanOrEqualToAnchor(
            dateLabel->trailingAnchor(), 10),
        subDescriptionLabel->centerYAnchor().constraintEqualToAnchor(dateLabel->centerYAnchor()),
        subDescriptionLabelRightConstraint,
        content->trailingAnchor().constraintEqualToAnchor(arrowImageView->trailingAnchor(),
                                                          kTwoLinesSideInset),
        arrowImageView->centerYAnchor().constraintEqualToAnchor(content->centerYAnchor()),
        lineImageView->leadingAnchor().constraintEqualToAnchor(content->leadingAnchor(),
                                                               kTwoLinesSideInset),
        lineImageView->trailingAnchor().constraintEqualToAnchor(content->trailingAnchor()),
        lineImageView->bottomAnchor().constraintEqualToAnchor(content->bottomAnchor()),
        lineImageView->heightAnchor().constraintEqualToConstant(kTwoLinesLineHeight),
    });

    // As the cell wakes from its interface file: the pressed look on.
    setCommonTwoLinesCellSelectedStyle(1);
}

// Moves the value and remark together so that their right edges stay aligned. In a row 375 points
// wide, style 1 ends both at 345 and the arrow at 360; style 0 ends both at 355. Other numbers
// leave the row as it is, arrow included.
void QVCommonTwoLinesCell::setCommonTwoLineCellStyle(long style) {
    if (style == 0) {
        arrowImageView->setHidden(true);
        subDescriptionLabelRightConstraint->setConstant(kRemarkRightWithoutArrow);
        descriptionLabelRightConstraint->setConstant(kRemarkRightWithoutArrow);
    } else if (style == 1) {
        arrowImageView->setHidden(false);
        subDescriptionLabelRightConstraint->setConstant(kRemarkRightWithArrow);
        descriptionLabelRightConstraint->setConstant(kRemarkRightWithArrow);
    }
}

// Style 0 has to clear both states, since style 1 fills both with the same image. An unknown
// number keeps the images already set.
void QVCommonTwoLinesCell::setCommonTwoLinesCellSelectedStyle(long style) {
    if (style == 0) {
        backgroundButton->setBackgroundImage(nullptr, ControlStateHighlighted);
        backgroundButton->setBackgroundImage(nullptr, ControlStateSelected);
    } else if (style == 1) {
        auto pressed = Image::named("button_dot");
        backgroundButton->setBackgroundImage(pressed, ControlStateHighlighted);
        backgroundButton->setBackgroundImage(pressed, ControlStateSelected);
    }
}

void QVCommonTwoLinesCell::handleCommonTwoLineCellSelectedEvent(Control& sender) {
    (void)sender;
    // The block is optional; the test avoids the exception that calling an empty std::function
    // throws.
    if (selectedBlock_) selectedBlock_();
}

// Measures the value and writes its width into the constraint after the base class's layout call,
// so that call still worked with the previous width. For a text measured at 42 points the constant
// becomes 47.
void QVCommonTwoLinesCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const std::string& value = descriptionLabel->text();
    // An empty value keeps the current width: 100 in a new cell, or that of the last measured text
    // in a reused one.
    if (value.empty()) return;
    double width = QVBaseUICommon::sizeString(value, Font::systemFont(kValueFontSize)).width + 5;
    // Writes only on a change, so passes with an unchanged text leave the constraint untouched.
    if (descriptionLabelWidthConstraint->constant() != width) {
        descriptionLabelWidthConstraint->setConstant(width);
    }
}
