/*
 * Builds the content of a table row and places it according to the cell's style. Labels and the
 * image view are made on first request inside the content view, while backgrounds and an accessory
 * view sit beside it as direct subviews of the cell. Setters store state and ask for a layout;
 * layoutSubviews then works out frames and the visibility of the selected background from that
 * state. init must run before the getters for labels and image, because they add to the content
 * view it creates.
 */
#include "platform/ui/TableViewCell.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

namespace {
constexpr double kCellMargin = 15;
constexpr double kAccessoryMarkWidth = 33;  // chevron or checkmark with its margins
// Upper limit of the title column in the Value2 style; a cell with less room gives the title what
// is left.
constexpr double kValue2TitleWidth = 67;
}  // namespace

TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : View(Rect{0, 0, 320, 44}), style_(style), reuseIdentifier_(std::move(reuseIdentifier)) {}

void TableViewCell::init() {
    View::init();
    setBackgroundColor(Color::white());
    contentView_ = View::make<View>(bounds());
    addSubview(contentView_);
}

// Creates the label on the first call, so layout can treat a null textLabel_ as no text. Font and
// colours are set at creation, which leaves later changes by the caller in place.
std::shared_ptr<Label> TableViewCell::textLabel() {
    if (!textLabel_) {
        textLabel_ = View::make<Label>();
        textLabel_->setFont(Font::systemFont(style_ == TableViewCellStyle::Value2 ? 12 : 17));
        if (style_ == TableViewCellStyle::Value2) {
            textLabel_->setTextAlignment(TextAlignment::Right);
            textLabel_->setTextColor(Color::fromRGB(0x007AFF));
        }
        contentView_->addSubview(textLabel_);
        setNeedsLayout();
    }
    return textLabel_;
}

// Returns nullptr in the Default style, so callers must check the result before using it.
std::shared_ptr<Label> TableViewCell::detailTextLabel() {
    if (style_ == TableViewCellStyle::Default) return nullptr;
    if (!detailTextLabel_) {
        detailTextLabel_ = View::make<Label>();
        switch (style_) {
            case TableViewCellStyle::Value1:
                detailTextLabel_->setFont(Font::systemFont(17));
                detailTextLabel_->setTextColor(Color::fromRGB(0x8E8E93));
                detailTextLabel_->setTextAlignment(TextAlignment::Right);
                break;
            case TableViewCellStyle::Value2:
                detailTextLabel_->setFont(Font::boldSystemFont(12));
                break;
            default:
                detailTextLabel_->setFont(Font::systemFont(12));
                break;
        }
        contentView_->addSubview(detailTextLabel_);
        setNeedsLayout();
    }
    return detailTextLabel_;
}

std::shared_ptr<ImageView> TableViewCell::imageView() {
    if (!imageView_) {
        imageView_ = View::make<ImageView>();
        // Index 0 keeps the image behind the labels, whichever of them was requested first.
        contentView_->insertSubview(imageView_, 0);
        setNeedsLayout();
    }
    return imageView_;
}

// Passing nullptr removes the current background. The old view is detached before the pointer is
// replaced, since otherwise it would stay in the cell.
void TableViewCell::setBackgroundView(std::shared_ptr<View> v) {
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(v);
    if (backgroundView_) insertSubview(backgroundView_, 0);
    setNeedsLayout();
}

void TableViewCell::setSelectedBackgroundView(std::shared_ptr<View> v) {
    if (selectedBackgroundView_) selectedBackgroundView_->removeFromSuperview();
    selectedBackgroundView_ = std::move(v);
    if (selectedBackgroundView_) {
        // Above the plain background, below the content.
        insertSubviewBelow(selectedBackgroundView_, contentView_);
    }
    setNeedsLayout();
}

void TableViewCell::setAccessoryView(std::shared_ptr<View> v) {
    if (accessoryView_) accessoryView_->removeFromSuperview();
    accessoryView_ = std::move(v);
    if (accessoryView_) addSubview(accessoryView_);
    setNeedsLayout();
}

void TableViewCell::setSelected(bool selected, bool animated) {
    (void)animated;
    selected_ = selected;
    // The label stays highlighted while either flag is set, so ending a touch highlight on a
    // selected row does not reset its text.
    if (textLabel_) textLabel_->setHighlighted(selected || highlighted_);
    if (detailTextLabel_) detailTextLabel_->setHighlighted(selected || highlighted_);
    setNeedsLayout();
}

void TableViewCell::setHighlighted(bool highlighted, bool animated) {
    (void)animated;
    highlighted_ = highlighted;
    if (textLabel_) textLabel_->setHighlighted(selected_ || highlighted);
    if (detailTextLabel_) detailTextLabel_->setHighlighted(selected_ || highlighted);
    setNeedsLayout();
}

void TableViewCell::setEditing(bool editing, bool animated) {
    (void)animated;
    editing_ = editing;
    setNeedsLayout();
}

void TableViewCell::layoutSubviews() {
    Rect b = bounds();
    double accessoryW = 0;
    if (accessoryView_) {
        Size s = accessoryView_->frame().size;
        // An accessory view takes precedence over accessoryType_. In a 320 wide cell a 20 wide
        // view takes 35, leaving the content 285 and placing the view at x = 285, with 15 free on
        // its right.
        accessoryW = s.width + kCellMargin;
        accessoryView_->setFrame(Rect{b.width() - kCellMargin - s.width,
                                      (b.height() - s.height) / 2, s.width, s.height});
    } else if (accessoryType_ != TableViewCellAccessoryType::None) {
        accessoryW = kAccessoryMarkWidth;
    }
    double contentW = std::max(0.0, b.width() - accessoryW);
    contentView_->setFrame(Rect{0, 0, contentW, b.height()});
    if (backgroundView_) backgroundView_->setFrame(b);
    if (selectedBackgroundView_) {
        selectedBackgroundView_->setFrame(b);
        // Visibility is settled here rather than in the setters, so a change of selected or
        // highlighted state shows after the next layout.
        selectedBackgroundView_->setHidden(!(selected_ || highlighted_) ||
                                           selectionStyle_ == TableViewCellSelectionStyle::None);
    }

    double h = b.height();
    // Each indentation level moves the content 10 to the right: level 2 starts at 35.
    double x = kCellMargin + indentationLevel_ * 10;
    if (imageView_ && imageView_->image()) {
        Size s = imageView_->intrinsicContentSize();
        s.width = std::max(0.0, s.width);
        s.height = std::min(std::max(0.0, s.height), h);
        imageView_->setFrame(Rect{x, (h - s.height) / 2, s.width, s.height});
        x += s.width + kCellMargin;
    } else if (imageView_) {
        // An image view without an image collapses and leaves x alone, so the text starts where it
        // would without one.
        imageView_->setFrame(Rect{x, 0, 0, 0});
    }
    double right = contentW - kCellMargin;
    // Clamped at zero because deep indentation or a wide image can push x past the right edge.
    double avail = std::max(0.0, right - x);
    // Measures a label within the free space. Rounding up keeps a fractional width from cutting
    // off text, and the limits keep the result inside the cell.
    auto fit = [&](const std::shared_ptr<Label>& l) {
        Size s = l->sizeThatFits(Size{avail, h});
        return Size{std::min(std::ceil(s.width), avail), std::min(std::ceil(s.height), h)};
    };
    switch (style_) {
        case TableViewCellStyle::Default:
            if (textLabel_) textLabel_->setFrame(Rect{x, 0, avail, h});
            break;
        case TableViewCellStyle::Value1: {
            Size d = detailTextLabel_ ? fit(detailTextLabel_) : Size{};
            if (detailTextLabel_) detailTextLabel_->setFrame(Rect{right - d.width, 0, d.width, h});
            // The detail text gets its width first and the title takes the rest, less a gap of 6
            // when there is detail. With 290 available and a detail 80 wide, the title gets 204.
            double textW = std::max(0.0, avail - d.width - (d.width > 0 ? 6 : 0));
            if (textLabel_) textLabel_->setFrame(Rect{x, 0, textW, h});
            break;
        }
        case TableViewCellStyle::Value2: {
            double tw = std::min(kValue2TitleWidth, avail);
            if (textLabel_) textLabel_->setFrame(Rect{x, 0, tw, h});
            // With x = 15 and a full title column, the detail starts at 88, whatever the length of
            // the title.
            double dx = x + tw + 6;
            if (detailTextLabel_)
                detailTextLabel_->setFrame(Rect{dx, 0, std::max(0.0, right - dx), h});
            break;
        }
        case TableViewCellStyle::Subtitle: {
            Size t = textLabel_ ? fit(textLabel_) : Size{};
            Size d = detailTextLabel_ ? fit(detailTextLabel_) : Size{};
            // Centres the two lines as one block: heights 21 and 15 in a 44 high cell put the
            // title at 4 and the detail at 25. A missing label counts as zero height, which
            // centres the other alone.
            double top = (h - t.height - d.height) / 2;
            if (textLabel_) textLabel_->setFrame(Rect{x, top, avail, t.height});
            if (detailTextLabel_)
                detailTextLabel_->setFrame(Rect{x, top + t.height, avail, d.height});
            break;
        }
    }
}

// Joins the active states with single spaces, for example "selected accessory=checkmark"; a cell
// with none gives an empty string.
std::string TableViewCell::stateDescription() const {
    std::string s;
    auto add = [&](const char* part) {
        if (!s.empty()) s += ' ';
        s += part;
    };
    if (selected_) add("selected");
    if (highlighted_) add("highlighted");
    if (editing_) add("editing");
    switch (accessoryType_) {
        case TableViewCellAccessoryType::None:
            break;
        case TableViewCellAccessoryType::DisclosureIndicator:
            add("accessory=disclosure");
            break;
        case TableViewCellAccessoryType::DetailDisclosureButton:
            add("accessory=detail-disclosure");
            break;
        case TableViewCellAccessoryType::Checkmark:
            add("accessory=checkmark");
            break;
        case TableViewCellAccessoryType::DetailButton:
            add("accessory=detail");
            break;
    }
    return s;
}

}  // namespace platform::ui
