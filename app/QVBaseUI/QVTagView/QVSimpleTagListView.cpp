/*
 * Lays out tag buttons one after another and keeps at most one of them as the current selection.
 * addTags clears everything and feeds addTag, which asks calculateTagButtonFrame for a place,
 * makes the button and fits the view's height to it. Each place depends on the button before it,
 * so tags must be added in order, and the font, sizes, margins and limits must be set beforehand.
 * A press runs handleTouchEvent for the colours; a release inside runs handleClickTagEvent, which
 * changes the selection and calls the block.
 */
#include "QVBaseUI/QVTagView/QVSimpleTagListView.h"

#include <algorithm>

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVImage.h"
#include "platform/ui/TextMeasure.h"

using namespace platform::ui;

namespace {
constexpr std::uint32_t kTagTitleColor = 0xFF333333;
constexpr std::uint32_t kSelectedTitleColor = 0xFF976A01;
constexpr std::uint32_t kSelectedFillColor = 0xFFEBDFC2;
// The fixed arrangement: three to a row, the second row at y 55.
constexpr double kFixedLeft = 20;
constexpr double kFixedGap = 10;
constexpr double kFixedSecondRowY = 55;
constexpr long kFixedPerRow = 3;

// Button backgrounds are set per state as images, so a plain colour has to be turned into one.
ImagePtr colorImage(std::uint32_t argb) {
    return QVImage::imageWithColor(QVColor::colorWithValue(argb));
}
}  // namespace

QVSimpleTagListView::QVSimpleTagListView(const Rect& frame) : View(frame) { setup(); }

// Overwrites the layout settings, so an owner's own values must be set after this call.
void QVSimpleTagListView::setup() {
    tagListViewType_ = 0;
    tagPaddingHorizontal_ = 0;
    tagPaddingVertical_ = 0;
    tagMarginHorizontal_ = 15;
    tagMarginVertical_ = 20;
    buttonWidth_ = 100;
    buttonHeight_ = 0;
    numberPerLine_ = 2;
    // Zero does not mean unlimited: the first wrap raises currentRow_ from 1 to 2, which passes a
    // limit of 0 or 1 and stops the list. A limit of 2 allows that wrap and stops at the next.
    limitRows_ = 0;
    auto type = QVDeviceInfo::deviceScreenSizeType();
    bool narrow = type == KQVDeviceScreenSize4S || type == KQVDeviceScreenSize5S;
    tagFont_ = Font::systemFont(narrow ? 12 : 13);
    borderWidth_ = 0.5;
    borderColor_ = QVColor::colorWithValue(0xFFC8A556);
    tagCornerRadius_ = 13;
    currentRow_ = 1;
    isBeyondLimitRows_ = false;
    setClipsToBounds(true);
}

void QVSimpleTagListView::addTags(const std::vector<std::string>& tags) {
    tagStrs_.clear();
    tagButtons_.clear();
    tagArray_.clear();
    // The old tags are gone; only tagTitle carries a selection into the new ones.
    preSelectButton_.reset();
    selectTag_.reset();
    // Works on a copy, since removing a view changes the list being walked. Every subview goes,
    // including one that an owner added.
    auto subs = subviews();
    for (auto& v : subs) v->removeFromSuperview();
    currentRow_ = 1;
    isBeyondLimitRows_ = false;
    // Must be set before the loop: the fixed arrangement compares each index with this count. It
    // keeps all the given titles, while tagArray_ gets only those that received a button.
    tagStrs_ = tags;
    for (const auto& t : tags) {
        // The first refused tag ends the list; a later, shorter one is not tried.
        if (isBeyondLimitRows_) break;
        addTag(t);
    }
}

void QVSimpleTagListView::addTag(const std::string& tag) {
    long index = long(tagButtons_.size());
    // The frame comes first because computing it may also set isBeyondLimitRows_; a refused tag
    // then leaves no button behind.
    Rect frame = calculateTagButtonFrame(index, tag);
    if (isBeyondLimitRows_) return;

    auto button = Button::buttonWithType(ButtonType::Custom);
    button->setAdjustsImageWhenHighlighted(false);
    button->layer().setBorderWidth(borderWidth_);
    button->layer().setBorderColor(borderColor_);
    button->setClipsToBounds(true);
    button->setTag(index);
    button->setTitle(tag, ControlStateNormal);
    applyDefaultColors(*button);
    button->titleLabel()->setFont(tagFont_);
    button->setFrame(frame);
    button->layer().setCornerRadius(frame.height() / 2);
    // The view owns its buttons, so a strong pointer in their actions would keep the view alive.
    // This also means that tags can be added only once a shared_ptr owns the view.
    std::weak_ptr<QVSimpleTagListView> weak =
        std::static_pointer_cast<QVSimpleTagListView>(shared_from_this());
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
    // Runs after each tag, so a single addTag resizes the view too; position and width stay.
    setFrame(Rect{own.x(), own.y(), own.width(), tagListHeight()});

    if (tagTitle_ && *tagTitle_ == tag) {
        // Only marks the button: selectTag_ is left alone and the block is not called.
        button->setSelected(true);
        preSelectButton_ = button;
    }
}

// More than a query: in the flow, a call that wraps advances currentRow_ and may set
// isBeyondLimitRows_, so asking twice for the same tag counts the row twice.
Rect QVSimpleTagListView::calculateTagButtonFrame(long index, const std::string& tag) {
    std::shared_ptr<Button> prev;
    if (index > 0 && std::size_t(index - 1) < tagButtons_.size()) prev = tagButtons_[index - 1];
    const bool fixed = tagListViewType_ == 1;

    double x, y;
    if (index == 0 || !prev) {
        x = tagPaddingHorizontal_;
        y = tagPaddingVertical_;
    } else {
        x = fixed ? kFixedLeft + (buttonWidth_ + kFixedGap) * double(index)
                  : prev->frame().maxX() + tagMarginHorizontal_;
        y = prev->frame().y();
    }

    Size text = measureText(tag, tagFont_).size;
    double width = std::max(text.width, buttonWidth_);
    // Without a set height the minimum is 0.24 of the width, so 24 for a width of 100. A text 16
    // high still gives 26, because text height plus 10 is larger.
    double minHeight = buttonHeight_ != 0 ? buttonHeight_ : 0.24 * buttonWidth_;
    double height = std::max(text.height + 10, minHeight);

    if (!fixed) {
        // At least 1, since the remainder below cannot be taken by zero.
        long perLine = std::max(1L, numberPerLine_);
        bool tooWide = width > bounds().width() - x;
        // The index counts through the whole list, not within the row. With two per row, if tag 1
        // is too wide and starts row two, tag 2 still starts row three.
        bool fullRow = index > 1 && index % perLine == 0;
        if (tooWide || fullRow) {
            x = tagPaddingHorizontal_;
            // With the default settings and tags 24 high, tags 0 and 1 stand at x 0 and 115 in a
            // view 300 wide; tag 2 wraps to x 0 and y 24 + 20 = 44.
            y = (prev ? prev->frame().maxY() : 0) + tagMarginVertical_;
            ++currentRow_;
            if (currentRow_ > limitRows_) isBeyondLimitRows_ = true;
        }
    } else {
        // A tag beyond the given titles is refused.
        if (std::size_t(index) == tagStrs_.size()) isBeyondLimitRows_ = true;
        if (index >= kFixedPerRow) {
            // With width 100, tags 1 and 2 stand at x 130 and 240, and tags 3 and 4 at x 20 and
            // 130 in the second row. Tag 0 takes its place from the paddings instead.
            x = kFixedLeft + (buttonWidth_ + kFixedGap) * double(index - kFixedPerRow);
            y = kFixedSecondRowY;
        }
    }
    return Rect{x, y, width, height};
}

double QVSimpleTagListView::tagListHeight() const {
    if (tagButtons_.empty()) return 0;
    return tagButtons_.back()->frame().maxY() + tagPaddingVertical_;
}

void QVSimpleTagListView::applyDefaultColors(Button& button) {
    button.setBackgroundImage(colorImage(0xFFFFFFFF), ControlStateNormal);
    button.setBackgroundImage(colorImage(kSelectedFillColor), ControlStateSelected);
    button.setTitleColor(QVColor::colorWithValue(kTagTitleColor), ControlStateNormal);
    button.setTitleColor(QVColor::colorWithValue(kSelectedTitleColor), ControlStateSelected);
}

void QVSimpleTagListView::handleTouchEvent(Control& sender) {
    auto& button = static_cast<Button&>(sender);
    if (preSelectButton_.get() == &button) {
        // Keeps the selected look while pressed.
        button.setBackgroundImage(colorImage(kSelectedFillColor), ControlStateNormal);
        button.setBackgroundImage(colorImage(kSelectedFillColor), ControlStateSelected);
        button.setTitleColor(QVColor::colorWithValue(kSelectedTitleColor), ControlStateNormal);
        button.setTitleColor(QVColor::colorWithValue(kSelectedTitleColor), ControlStateSelected);
    } else {
        // Only the highlighted state is coloured, so a finger that slides off leaves the normal
        // look without any cleanup.
        button.setTitleColor(QVColor::colorWithValue(kSelectedTitleColor), ControlStateHighlighted);
        button.setBackgroundImage(colorImage(kSelectedFillColor), ControlStateHighlighted);
    }
}

void QVSimpleTagListView::handleClickTagEvent(Control& sender) {
    auto& button = static_cast<Button&>(sender);
    const bool isSelectedTag = preSelectButton_.get() == &button;
    if (isSelectedTag) {
        applyDefaultColors(button);
        // In the fixed arrangement the button stays selected, so tapping it again reports the same
        // title again.
        if (tagListViewType_ != 1) button.setSelected(!button.isSelected());
    } else {
        if (preSelectButton_ && preSelectButton_->isSelected())
            preSelectButton_->setSelected(false);
        button.setSelected(true);
    }

    if (button.isSelected()) {
        preSelectButton_ = std::static_pointer_cast<Button>(button.shared_from_this());
        // The selection is stored before the block runs, so the block can already read it from the
        // view.
        selectTag_ = button.titleForState(ControlStateNormal);
        if (clickTagEventBlock_) clickTagEventBlock_(selectTag_);
        for (auto& b : tagButtons_) {
            // Undoes the selected colours that handleTouchEvent may have painted into the normal
            // state of the previously selected tag.
            if (b.get() != &button) applyDefaultColors(*b);
        }
    } else {
        preSelectButton_.reset();
        selectTag_.reset();
        if (clickTagEventBlock_) clickTagEventBlock_(std::nullopt);
    }
}

void QVSimpleTagListView::clearSelectTag() {
    // The block is not called. As the button is still remembered, the next tap on it in the flow
    // toggles it back to selected.
    if (preSelectButton_) preSelectButton_->setSelected(false);
}
