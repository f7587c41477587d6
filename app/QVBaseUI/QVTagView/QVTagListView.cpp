/*
 * Lays out bordered pill buttons in rows and keeps at most one of them selected. addTag asks
 * calculateTagButtonFrame for a place next to the previous button; that call also counts rows and
 * raises isBeyondLimitRows_, after which addTag drops the tag and addTags stops. Button and title
 * are pushed and popped together, so the ends of tagButtons_ and tagArray_ describe the same tag.
 * A tap arrives in two steps: touch-down only changes colours, touch-up-inside changes the
 * selection and runs the blocks.
 */
#include "QVBaseUI/QVTagView/QVTagListView.h"

#include <cmath>

#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVImage.h"
#include "platform/ui/TextMeasure.h"

using namespace platform::ui;

namespace {
constexpr std::uint32_t kGold = 0xFFC8A556;
constexpr std::uint32_t kWhite = 0xFFFFFFFF;

ImagePtr tagListColorImage(std::uint32_t argb) {
    return QVImage::imageWithColor(QVColor::colorWithValue(argb));
}

// Length in UTF-16 units, as the phone counts a string's characters.
long utf16Length(const std::string& s) {
    // UTF-8 continuation bytes are skipped, so a character counts once, at its lead byte. A lead
    // byte of 0xF0 or more starts a four-byte sequence, which takes a surrogate pair: "aé"
    // followed by an emoji gives 1 + 1 + 2 = 4.
    long n = 0;
    for (unsigned char c : s) {
        if ((c & 0xC0) == 0x80) continue;
        n += (c >= 0xF0) ? 2 : 1;
    }
    return n;
}
}  // namespace

QVTagListView::QVTagListView(const Rect& frame) : View(frame) { setup(); }

// Run by the frame constructor only; a default-constructed list keeps the in-class values, and
// clipping is not switched on until this is called.
void QVTagListView::setup() {
    tagMargin_ = 10;
    tagMarginVertical_ = 15;
    tagButtonMargin_ = 10;
    borderWidth_ = 0.5;
    borderColor_ = QVColor::colorWithValue(kGold);
    tagFont_ = Font::systemFont(13);
    limitRows_ = 0;
    currentRow_ = 1;
    isBeyondLimitRows_ = false;
    setClipsToBounds(true);
}

// More than a query: a wrap advances currentRow_ and may raise the flag, so asking twice for the
// same wrapping tag counts its row twice. Without a button at index - 1 the tag starts at the left
// margin.
Rect QVTagListView::calculateTagButtonFrame(long index, const std::string& tag) {
    Size text = measureText(tag, tagFont_).size;
    const double w = text.width + 2 * tagButtonMargin_;
    const double h = text.height + tagMarginVertical_;
    std::shared_ptr<Button> prev;
    if (index > 0 && std::size_t(index - 1) < tagButtons_.size()) prev = tagButtons_[index - 1];
    double x = prev ? prev->frame().maxX() + tagMargin_ : tagMargin_;
    double y = prev ? prev->frame().minY() : tagMarginVertical_;
    // With a width of 300 and the previous button ending at 220, x is 230 and 70 remain: a tag 80
    // wide moves to x = 10, below the previous button.
    if (bounds().width() - x < w) {
        x = tagMargin_;
        y = (prev ? prev->frame().maxY() : 0) + tagMarginVertical_;
        ++currentRow_;
        // currentRow_ starts at 1, so with a limit of 2 the first wrap gives 2 and passes, and the
        // second gives 3 and raises the flag.
        if (currentRow_ > limitRows_) isBeyondLimitRows_ = true;
    }
    return Rect{x, y, w, h};
}

void QVTagListView::applyNormalLook(Button& button) {
    button.setBackgroundImage(tagListColorImage(kWhite), ControlStateNormal);
    button.setTitleColor(QVColor::colorWithValue(kGold), ControlStateNormal);
}

void QVTagListView::addTag(const std::string& tag) {
    long index = long(tagButtons_.size());
    // The frame comes first so that a refused tag leaves no button, no title and no height change
    // behind.
    Rect frame = calculateTagButtonFrame(index, tag);
    if (isBeyondLimitRows_) return;

    auto button = Button::buttonWithType(ButtonType::Custom);
    button->setAdjustsImageWhenHighlighted(false);
    button->setTag(index);
    button->setTitle(tag, ControlStateNormal);
    applyNormalLook(*button);
    button->setBackgroundImage(tagListColorImage(kGold), ControlStateSelected);
    button->setTitleColor(QVColor::colorWithValue(kWhite), ControlStateSelected);
    button->titleLabel()->setFont(tagFont_);
    button->layer().setBorderWidth(borderWidth_);
    button->layer().setBorderColor(borderColor_);
    button->setClipsToBounds(true);
    button->setFrame(frame);
    // Half the height rounds the ends fully: a height of 31 gives a radius of 15.5.
    button->layer().setCornerRadius(frame.height() / 2);
    // The view owns the button and the button owns its handlers, so a strong pointer here would
    // keep both alive forever. shared_from_this also means the list must already be held by a
    // shared_ptr before tags are added.
    std::weak_ptr<QVTagListView> weak = std::static_pointer_cast<QVTagListView>(shared_from_this());
    button->addTarget(
        [weak](Control& sender) {
            if (auto self = weak.lock()) self->handleClickTagEvent(sender);
        },
        ControlEventTouchUpInside);
    button->addTarget(
        [weak](Control& sender) {
            if (auto self = weak.lock()) self->handleTouchEvent(sender);
        },
        ControlEventTouchDown);
    addSubview(button);
    tagButtons_.push_back(button);
    tagArray_.push_back(tag);
    Rect own = this->frame();
    // tagListHeight reads the last button, so this has to follow the push_back above.
    setFrame(Rect{own.x(), own.y(), own.width(), tagListHeight()});
}

void QVTagListView::addTags(const std::vector<std::string>& tags) {
    for (const auto& t : tags) {
        if (isBeyondLimitRows_) break;
        addTag(t);
    }
}

void QVTagListView::addTagsOfCreateDream(const std::vector<std::string>& tags) {
    addTags(tags);
    if (tags.empty() || tagArray_.empty()) return;
    const std::string& last = tags.back();
    if (tagArray_.back() == last) return;

    // The last entry was cut off by the row limit: make room for it from the end.
    const std::string lastShown = tagArray_.back();
    // addTag returns early while the flag is set, so it must be cleared before the retry below.
    isBeyondLimitRows_ = false;
    long remaining = utf16Length(last);
    const long shownLength = utf16Length(lastShown);
    while (remaining > 0 && !tagButtons_.empty()) {
        // Every pass subtracts the length of the title that was last at the start: for a 7-unit
        // entry and a 3-unit last title, remaining goes 4, 1, -2 and three tags are removed.
        remaining -= shownLength;
        tagArray_.pop_back();
        auto b = tagButtons_.back();
        bool beganRow = long(std::trunc(b->frame().minX())) == long(std::trunc(tagMargin_));
        // A button at the left margin opened its row, so removing it empties that row. Two rows
        // are taken back: the one the refused tag had counted and the one just emptied. With a
        // limit of 2, currentRow_ goes from 3 to 1.
        if (beganRow && currentRow_ > limitRows_) currentRow_ -= 2;
        // A removed button must not stay behind as the selection.
        if (b == preSelectButton_) {
            preSelectButton_.reset();
            selectTag_.reset();
        }
        b->removeFromSuperview();
        tagButtons_.pop_back();
        // A title too short to ever make room must not loop forever.
        if (shownLength <= 0) break;
    }
    addTag(last);
    // addTag resizes only when it accepts the tag; the height is set again so that the removed
    // buttons are accounted for even if it refuses.
    Rect own = frame();
    setFrame(Rect{own.x(), own.y(), own.width(), tagListHeight()});
}

double QVTagListView::tagListHeight() const {
    if (tagButtons_.empty()) return 0;
    return tagButtons_.back()->frame().maxY() + tagMargin_;
}

void QVTagListView::clearSelectTag() {
    if (preSelectButton_) preSelectButton_->setSelected(false);
}

void QVTagListView::handleTouchEvent(Control& sender) {
    auto& button = static_cast<Button&>(sender);
    if (preSelectButton_.get() == &button) {
        // The selected tag keeps its selected look while pressed.
        button.setBackgroundImage(tagListColorImage(kGold), ControlStateNormal);
        button.setTitleColor(QVColor::colorWithValue(kWhite), ControlStateNormal);
        return;
    }
    // An earlier press may have painted the selected button's normal state gold, so that state is
    // restored when another tag is pressed.
    if (preSelectButton_) applyNormalLook(*preSelectButton_);
    button.setTitleColor(QVColor::colorWithValue(kWhite), ControlStateHighlighted);
    button.setBackgroundImage(tagListColorImage(kGold), ControlStateHighlighted);
}

// Tapping another tag moves the selection to it. A second tap switches a tag off only when its
// title equals the last entry; on other tags that are still selected it changes nothing but runs
// the blocks again with the same title.
void QVTagListView::handleClickTagEvent(Control& sender) {
    auto& button = static_cast<Button&>(sender);
    std::optional<std::string> title = button.titleForState(ControlStateNormal);
    const bool isLast = title && !tagArray_.empty() && *title == tagArray_.back();
    const bool isSelectedTag = preSelectButton_.get() == &button;
    if (!isSelectedTag) {
        if (preSelectButton_ && preSelectButton_->isSelected())
            preSelectButton_->setSelected(false);
        button.setSelected(true);
    } else if (isLast) {
        button.setSelected(!button.isSelected());
    }

    if (button.isSelected()) {
        preSelectButton_ = std::static_pointer_cast<Button>(button.shared_from_this());
        selectTag_ = title;
        if (clickTagEventBlock_) clickTagEventBlock_(selectTag_);
        if (clickTagExtendEventBlock_ && title) clickTagExtendEventBlock_(title, isLast);
    } else {
        // Undoes the gold normal state set by handleTouchEvent, without which the deselected tag
        // would still look selected.
        applyNormalLook(button);
        preSelectButton_.reset();
        selectTag_.reset();
        // An empty title tells the listener that nothing is selected any more.
        if (clickTagEventBlock_) clickTagEventBlock_(std::nullopt);
        if (clickTagExtendEventBlock_) clickTagExtendEventBlock_(std::nullopt, isLast);
    }
}
