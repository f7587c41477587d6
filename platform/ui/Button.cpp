/*
 * Keeps a button's titles, colours and images in maps keyed by control state and pushes the values
 * for the current state into three subviews. Every per-state setter, and stateDidChange, ends in
 * refreshContent, which looks up the current values, updates the subviews and asks for layout.
 * layoutSubviews then insets the bounds to a content rect and places image and title in it through
 * place() and shift(). sizeThatFits measures with the same titleSize and imageSize that placement
 * uses. The subviews exist only once init() has run; until then the setters merely store their
 * values.
 */
#include "platform/ui/Button.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

// Goes through View::make so that init() runs and the new button has its subviews.
std::shared_ptr<Button> Button::buttonWithType(ButtonType type) { return View::make<Button>(type); }

// One instance for the whole program, built on the first call. It is returned by reference, so
// callers change the defaults by writing to it.
Button::Appearance& Button::appearance() {
    static Appearance a;
    return a;
}

Button::Button() = default;

Button::Button(const Rect& frame) : Control(frame) {}

Button::Button(ButtonType type) : type_(type) {}

void Button::init() {
    Control::init();
    // A repeated init() stops here; otherwise a second set of subviews would be added and the
    // appearance default would overwrite an exclusive-touch flag set since.
    if (titleLabel_) return;
    setExclusiveTouch(appearance().exclusiveTouch);
    backgroundView_ = View::make<ImageView>();
    imageView_ = View::make<ImageView>();
    titleLabel_ = View::make<Label>();
    // type_ has to be settled by the constructor, because the font size is chosen only here.
    titleLabel_->setFont(Font::systemFont(type_ == ButtonType::System ? 15 : 18));
    titleLabel_->setLineBreakMode(LineBreakMode::TruncatingMiddle);
    // Added from back to front: the background image lies under the image, and the title lies on
    // top.
    addSubview(backgroundView_);
    addSubview(imageView_);
    addSubview(titleLabel_);
    // Picks up values that were stored before the subviews existed.
    refreshContent();
}

// Matches the whole state value, not its single bits: with images for normal and selected only, a
// button that is selected and highlighted gets the normal image, not the selected one. The
// returned pointer leads into the map and is good only until that entry is erased, so the callers
// copy the value at once.
template <class T>
const T* Button::lookUp(const std::map<unsigned, T>& m, unsigned state) {
    // The state's own value, else the normal state's.
    if (auto it = m.find(state); it != m.end()) return &it->second;
    if (auto it = m.find(ControlStateNormal); it != m.end()) return &it->second;
    return nullptr;
}

// ---- Per-state values

void Button::setTitle(std::optional<std::string> title, unsigned state) {
    // An empty string is a value of its own: it is stored and hides the label in that state. Only
    // nullopt erases the entry and brings back the normal title.
    if (title)
        titles_[state] = std::move(*title);
    else
        titles_.erase(state);
    refreshContent();
}

std::optional<std::string> Button::titleForState(unsigned state) const {
    if (auto v = lookUp(titles_, state)) return *v;
    return std::nullopt;
}

void Button::setTitleColor(std::optional<Color> color, unsigned state) {
    if (color)
        titleColors_[state] = *color;
    else
        titleColors_.erase(state);
    refreshContent();
}

std::optional<Color> Button::titleColorForState(unsigned state) const {
    if (auto v = lookUp(titleColors_, state)) return *v;
    return std::nullopt;
}

void Button::setImage(ImagePtr image, unsigned state) {
    // Null erases, so the map holds no null images. isImageDimmed relies on this when it takes a
    // present key to mean the state has its own image.
    if (image)
        images_[state] = std::move(image);
    else
        images_.erase(state);
    refreshContent();
}

ImagePtr Button::imageForState(unsigned state) const {
    if (auto v = lookUp(images_, state)) return *v;
    return nullptr;
}

void Button::setBackgroundImage(ImagePtr image, unsigned state) {
    if (image)
        backgroundImages_[state] = std::move(image);
    else
        backgroundImages_.erase(state);
    refreshContent();
}

ImagePtr Button::backgroundImageForState(unsigned state) const {
    if (auto v = lookUp(backgroundImages_, state)) return *v;
    return nullptr;
}

void Button::setAttributedTitle(std::optional<AttributedString> title, unsigned state) {
    if (title)
        attributedTitles_[state] = std::move(*title);
    else
        attributedTitles_.erase(state);
    refreshContent();
}

std::optional<AttributedString> Button::attributedTitleForState(unsigned state) const {
    if (auto v = lookUp(attributedTitles_, state)) return *v;
    return std::nullopt;
}

// ---- Current look

std::optional<std::string> Button::currentTitle() const {
    // The attributed look-up has its own fallback, so an attributed title set for the normal state
    // also wins over a plain title set for the highlighted state.
    if (auto a = currentAttributedTitle()) return a->string();
    return titleForState(state());
}

Color Button::currentTitleColor() const {
    // A colour found by state, or through the normal fallback, is used as it is. The rules below
    // apply only when neither exists.
    if (auto c = titleColorForState(state())) return *c;
    if (type_ == ButtonType::Custom) return Color::white();
    if (!isEnabled()) return Color::rgba(0.56, 0.56, 0.58, 1);
    Color tint = tintColor();
    // The highlighted tint keeps a fifth of its alpha, so a tint with alpha 0.5 is shown at 0.1.
    return isHighlighted() ? tint.withAlpha(tint.alpha * 0.2) : tint;
}

ImagePtr Button::currentImage() const { return imageForState(state()); }

ImagePtr Button::currentBackgroundImage() const { return backgroundImageForState(state()); }

std::optional<AttributedString> Button::currentAttributedTitle() const {
    return attributedTitleForState(state());
}

bool Button::isImageDimmed() const {
    if (isHighlighted() && adjustsImageWhenHighlighted_) {
        // Dimmed only when the highlighted look has no image of its own.
        return images_.find(state()) == images_.end();
    }
    // Reached when the button is not highlighted or the highlight flag is off. A highlighted
    // button with that flag on has been decided above, even if it is disabled too.
    return !isEnabled() && adjustsImageWhenDisabled_ && images_.find(state()) == images_.end();
}

void Button::stateDidChange() { refreshContent(); }

void Button::refreshContent() {
    // Before init() there is nothing to update; init() calls this again once the subviews are
    // there.
    if (!titleLabel_) return;
    if (auto a = currentAttributedTitle()) {
        titleLabel_->setAttributedText(*a);
    } else {
        titleLabel_->setText(titleForState(state()).value_or(""));
    }
    titleLabel_->setTextColor(currentTitleColor());
    // Reads the text back from the label, so plain and attributed titles share one test for
    // emptiness.
    titleLabel_->setHidden(titleLabel_->text().empty());
    imageView_->setImage(currentImage());
    imageView_->setHidden(!imageView_->image());
    imageView_->setAlpha(isImageDimmed() ? 0.5 : 1.0);
    backgroundView_->setImage(currentBackgroundImage());
    backgroundView_->setHidden(!backgroundView_->image());
    // A new title or image changes the measured sizes, and with them the frames of both parts.
    setNeedsLayout();
}

// ---- Geometry

Size Button::titleSize() const {
    // An empty title measures as nothing, so a button with just an image is sized by the image
    // alone.
    if (!titleLabel_ || titleLabel_->text().empty()) return {0, 0};
    return titleLabel_->sizeThatFits({0, 0});
}

Size Button::imageSize() const {
    ImagePtr img = currentImage();
    if (!img) return {0, 0};
    auto s = img->size();
    return {s.width, s.height};
}

Rect Button::contentRectForBounds(const Rect& b) const { return insetRect(b, contentInsets_); }

Rect Button::backgroundRectForBounds(const Rect& b) const { return b; }

namespace {

// Where image and title sit side by side in the content rect, before their own insets.
struct Placement {
    Rect image, title;
};

// Lays image and title out as one group. In a content rect 200 wide at x = 0, a 20 wide image and
// a 60 wide title make a group of 80; centred, the image starts at 60 and the title at 80.
Placement place(const Rect& c, Size img, Size title, ControlContentHorizontalAlignment h,
                ControlContentVerticalAlignment v) {
    // The title gives way, not the image: with 100 of width and a 20 wide image, a title of 100 is
    // cut to 80. The outer max keeps the width from going negative when the image alone is wider
    // than the content.
    double tw = std::max(0.0, std::min(title.width, c.width() - img.width));
    double total = img.width + tw;
    double x = c.x();
    switch (h) {
        case ControlContentHorizontalAlignment::Center:
            x = c.x() + (c.width() - total) / 2;
            break;
        case ControlContentHorizontalAlignment::Right:
            x = c.maxX() - total;
            break;
        case ControlContentHorizontalAlignment::Left:
        case ControlContentHorizontalAlignment::Fill:
            x = c.x();
            break;
    }
    // Filling leaves the image at its own width on the left and hands the title all the remaining
    // width.
    if (h == ControlContentHorizontalAlignment::Fill) tw = std::max(0.0, c.width() - img.width);
    auto yFor = [&](double height) {
        switch (v) {
            case ControlContentVerticalAlignment::Top:
                return c.y();
            case ControlContentVerticalAlignment::Bottom:
                return c.maxY() - height;
            case ControlContentVerticalAlignment::Fill:
                return c.y();
            case ControlContentVerticalAlignment::Center:
                break;
        }
        return c.y() + (c.height() - height) / 2;
    };
    // Otherwise the image keeps its height even if it exceeds the content, while the title's
    // height is capped to it.
    double ih = v == ControlContentVerticalAlignment::Fill ? c.height() : img.height;
    double th = v == ControlContentVerticalAlignment::Fill ? c.height()
                                                           : std::min(title.height, c.height());
    return {Rect{x, yFor(ih), img.width, ih}, Rect{x + img.width, yFor(th), tw, th}};
}

// The phone moves each part by its insets: half the difference when centred, the near
// inset when aligned to an edge.
Rect shift(const Rect& r, const EdgeInsets& in, ControlContentHorizontalAlignment h,
           ControlContentVerticalAlignment v) {
    double dx = 0, dy = 0;
    switch (h) {
        case ControlContentHorizontalAlignment::Center:
            // A left inset of 10 with a right inset of 0 moves a centred part by 5; left 10 with
            // right -10 moves it by the full 10.
            dx = (in.left - in.right) / 2;
            break;
        case ControlContentHorizontalAlignment::Left:
        case ControlContentHorizontalAlignment::Fill:
            dx = in.left;
            break;
        case ControlContentHorizontalAlignment::Right:
            dx = -in.right;
            break;
    }
    switch (v) {
        case ControlContentVerticalAlignment::Center:
            dy = (in.top - in.bottom) / 2;
            break;
        case ControlContentVerticalAlignment::Top:
        case ControlContentVerticalAlignment::Fill:
            dy = in.top;
            break;
        case ControlContentVerticalAlignment::Bottom:
            dy = -in.bottom;
            break;
    }
    Rect out = r.offsetBy(dx, dy);
    // Only a filled axis also shrinks by its insets: left 10 and right 5 turn a width of 100 into
    // 85, starting 10 further right. On the other alignments insets move the part and leave its
    // size alone.
    if (h == ControlContentHorizontalAlignment::Fill)
        out.size.width = std::max(0.0, out.width() - in.left - in.right);
    if (v == ControlContentVerticalAlignment::Fill)
        out.size.height = std::max(0.0, out.height() - in.top - in.bottom);
    return out;
}

}  // namespace

// Repeats the same placement as imageRectForContentRect from the same inputs, so the two rects fit
// together before their own insets are applied.
Rect Button::titleRectForContentRect(const Rect& c) const {
    Placement p = place(c, imageSize(), titleSize(), contentHorizontalAlignment(),
                        contentVerticalAlignment());
    return shift(p.title, titleInsets_, contentHorizontalAlignment(), contentVerticalAlignment());
}

Rect Button::imageRectForContentRect(const Rect& c) const {
    Placement p = place(c, imageSize(), titleSize(), contentHorizontalAlignment(),
                        contentVerticalAlignment());
    return shift(p.image, imageInsets_, contentHorizontalAlignment(), contentVerticalAlignment());
}

void Button::layoutSubviews() {
    Control::layoutSubviews();
    if (!titleLabel_) return;  // made without View::make: no subviews yet
    Rect b = bounds();
    Rect c = contentRectForBounds(b);
    // The rects come from the virtual look-ups, so a subclass that overrides one of them changes
    // the layout here.
    backgroundView_->setFrame(backgroundRectForBounds(b));
    imageView_->setFrame(imageRectForContentRect(c));
    titleLabel_->setFrame(titleRectForContentRect(c));
}

// The offered size is ignored. Title and image insets do not count, since they only shift the
// parts; content insets do. A 20 wide image, a 50.3 wide title and insets of 8 on both sides give
// 86.3, rounded up to 87.
Size Button::sizeThatFits(Size size) const {
    (void)size;
    Size t = titleSize(), i = imageSize();
    Size s{i.width + t.width + contentInsets_.left + contentInsets_.right,
           std::max(i.height, t.height) + contentInsets_.top + contentInsets_.bottom};
    // The background image sets a minimum size and is not added to the content.
    if (ImagePtr bg = currentBackgroundImage()) {
        auto bs = bg->size();
        s.width = std::max(s.width, bs.width);
        s.height = std::max(s.height, bs.height);
    }
    if (type_ == ButtonType::System) {
        // The phone's system buttons are at least 30 wide and 34 tall (one line of 15 pt).
        s.width = std::max(s.width, 30.0);
        s.height = std::max(s.height, 34.0);
    }
    return {std::ceil(s.width), std::ceil(s.height)};
}

Size Button::intrinsicContentSize() const { return sizeThatFits({0, 0}); }

std::vector<std::string> Button::displayTexts() const {
    auto t = currentTitle();
    if (!t || t->empty()) return {};
    return {*t};
}

std::string Button::stateDescription() const { return Control::stateDescription(); }

}  // namespace platform::ui
