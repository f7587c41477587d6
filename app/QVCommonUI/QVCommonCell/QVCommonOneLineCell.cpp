/*
 * Builds a one-line table row in code and switches its looks afterwards. Static initialisation
 * registers a factory under the reuse identifier, and init creates the subviews, ties them to the
 * content view with constraints and turns the pressed look on. The style setters then only change
 * visibility, one constraint constant or the button's images, so they need init to have run first.
 * A tap goes from the background button through a weak reference to the handler, which runs the
 * block set by the row's user, if there is one.
 */
#include "QVCommonUI/QVCommonCell/QVCommonOneLineCell.h"

#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "platform/media/Image.h"

using namespace platform::ui;
using platform::media::Image;

namespace {
constexpr double kSideInset = 15;
// Measured from the row's right edge, as is the arrow's inset of 15. In a row 375 points wide the
// arrow ends at 360 and the description at 350, which leaves the arrow 10 points plus whatever its
// image needs beyond that.
constexpr double kArrowRightDistance = 25;
constexpr double kLineHeight = 0.5;
constexpr std::uint32_t kTitleColor = 0xFF333333;
constexpr std::uint32_t kDescriptionColor = 0xFF999999;
constexpr double kFontSize = 15;

// Linked in with the class, so the interface file is there whenever the cell is.
const bool kOneLineCellRegistered = (QVCommonOneLineCell::registerNib(), true);
}  // namespace

// A repeated call returns at the hasNib check, so the factory registered first stays in place. The
// factory builds a new cell on each call, so two loads do not share one.
void QVCommonOneLineCell::registerNib() {
    if (QVBaseUICommon::hasNib(kReuseIdentifier)) return;
    QVBaseUICommon::registerNib(kReuseIdentifier, [] {
        std::vector<std::shared_ptr<View>> objects;
        objects.push_back(View::make<QVCommonOneLineCell>());
        return objects;
    });
}

QVCommonOneLineCell::QVCommonOneLineCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

void QVCommonOneLineCell::init() {
    TableViewCell::init();
    (void)kOneLineCellRegistered;
    // Pressing is shown by the background button's images, so the row's own selection look is
    // switched off.
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setFrame(Rect{0, 0, 375, cellHeight()});
    auto content = contentView();

    // Added before the other subviews, so the labels, arrow and lines are drawn over its pressed
    // image.
    backgroundButton = Button::buttonWithType(ButtonType::Custom);
    backgroundButton->setTranslatesAutoresizingMaskIntoConstraints(false);
    // The cell owns the button and the button keeps this closure, so a strong capture would form a
    // cycle and the cell would never be freed. shared_from_this also needs a shared_ptr that
    // already owns the cell, which is why this cannot move into the constructor.
    std::weak_ptr<QVCommonOneLineCell> weak =
        std::static_pointer_cast<QVCommonOneLineCell>(shared_from_this());
    backgroundButton->addTarget(
        [weak](Control& sender) {
            if (auto self = weak.lock()) self->handleCommonOneLineCellSelectedEvent(sender);
        },
        ControlEventTouchUpInside);
    content->addSubview(backgroundButton);

    titleLabel = View::make<Label>();
    titleLabel->setTranslatesAutoresizingMaskIntoConstraints(false);
    titleLabel->setFont(Font::systemFont(kFontSize));
    titleLabel->setTextColor(QVColor::colorWithValue(kTitleColor));
    content->addSubview(titleLabel);

    descriptionLabel = View::make<Label>();
    descriptionLabel->setTranslatesAutoresizingMaskIntoConstraints(false);
    descriptionLabel->setFont(Font::systemFont(kFontSize));
    descriptionLabel->setTextColor(QVColor::colorWithValue(kDescriptionColor));
    descriptionLabel->setTextAlignment(TextAlignment::Right);
    content->addSubview(descriptionLabel);

    arrowImageView = View::make<ImageView>(Image::named("common_arrow"));
    arrowImageView->setTranslatesAutoresizingMaskIntoConstraints(false);
    // Hidden with the description at 15 points matches the initial style value 0, so init need not
    // call the style setter.
    arrowImageView->setHidden(true);
    content->addSubview(arrowImageView);

    auto line = Image::named("line_width");
    topImageView = View::make<ImageView>(line);
    topImageView->setTranslatesAutoresizingMaskIntoConstraints(false);
    content->addSubview(topImageView);
    bottomImageView = View::make<ImageView>(line);
    bottomImageView->setTranslatesAutoresizingMaskIntoConstraints(false);
    content->addSubview(bottomImageView);

    bottomImageViewLeftConstraint = bottomImageView->leadingAnchor().constraintEqualToAnchor(
        content->leadingAnchor(), kSideInset);
    // Written as content edge = label edge + constant, so a larger constant moves the description
    // left, away from the edge. It is kept in a member because the style setter changes the
    // constant later.
    descriptionLabelRightConstraint = content->trailingAnchor().constraintEqualToAnchor(
        descriptionLabel->trailingAnchor(), kSideInset);
    // The title and description have no fixed widths; the minimum gap of 10 points keeps them from
    // overlapping. The top line spans the full width, while the bottom one starts 15 points in
    // unless its stored left constraint is changed.
    LayoutConstraint::activateConstraints({
        backgroundButton->leadingAnchor().constraintEqualToAnchor(content->leadingAnchor()),
        backgroundButton->trailingAnchor().constraintEqualToAnchor(content->trailingAnchor()),
        backgroundButton->topAnchor().constraintEqualToAnchor(content->topAnchor()),
        backgroundButton->bottomAnchor().constraintEqualToAnchor(content->bottomAnchor()),
        titleLabel->leadingAnchor().constraintEqualToAnchor(content->leadingAnchor(), kSideInset),
        titleLabel->centerYAnchor().constraintEqualToAnchor(content->centerYAnchor()),
        descriptionLabel->leadingAnchor().constraintGreaterThanOrEqualToAnchor(
            titleLabel->trailingAnchor(), 10),
        descriptionLabel->centerYAnchor().constraintEqualToAnchor(content->centerYAnchor()),
        descriptionLabelRightConstraint,
        content->trailingAnchor().constraintEqualToAnchor(arrowImageView->trailingAnchor(),
                                                          kSideInset),
        arrowImageView->centerYAnchor().constraintEqualToAnchor(content->centerYAnchor()),
        topImageView->leadingAnchor().constraintEqualToAnchor(content->leadingAnchor()),
        topImageView->trailingAnchor().constraintEqualToAnchor(content->trailingAnchor()),
        topImageView->topAnchor().constraintEqualToAnchor(content->topAnchor()),
        topImageView->heightAnchor().constraintEqualToConstant(kLineHeight),
        bottomImageViewLeftConstraint,
        bottomImageView->trailingAnchor().constraintEqualToAnchor(content->trailingAnchor()),
        bottomImageView->bottomAnchor().constraintEqualToAnchor(content->bottomAnchor()),
        bottomImageView->heightAnchor().constraintEqualToConstant(kLineHeight),
    });

    // As the cell wakes from its interface file.
    setCommonOneLinesCellSelectedStyle(1);
}

// The number is stored before it is checked: after 2 the getter returns 2, while the arrow and
// inset stay as the last 0 or 1 left them.
void QVCommonOneLineCell::setCommonOneLineCellStyle(long style) {
    commonOneLineCellStyle_ = style;
    if (style == 0) {
        arrowImageView->setHidden(true);
        descriptionLabelRightConstraint->setConstant(kSideInset);
    } else if (style == 1) {
        arrowImageView->setHidden(false);
        descriptionLabelRightConstraint->setConstant(kArrowRightDistance);
    }
}

void QVCommonOneLineCell::setCommonOneLinesCellSelectedStyle(long style) {
    commonOneLinesCellSelectedStyle_ = style;
    if (style == 0) {
        backgroundButton->setBackgroundImage(nullptr, ControlStateHighlighted);
        backgroundButton->setBackgroundImage(nullptr, ControlStateSelected);
    } else if (style == 1) {
        auto pressed = Image::named("button_dot");
        // Both states get the same image, so a button left selected looks the same as one being
        // pressed.
        backgroundButton->setBackgroundImage(pressed, ControlStateHighlighted);
        backgroundButton->setBackgroundImage(pressed, ControlStateSelected);
    }
}

void QVCommonOneLineCell::handleCommonOneLineCellSelectedEvent(Control& sender) {
    (void)sender;
    // Calling an empty std::function throws std::bad_function_call, so a row without a block
    // ignores the tap.
    if (selectedBlock_) selectedBlock_();
}
