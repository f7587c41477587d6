/*
 * Builds a button for each non-null QVTagItem, flows the buttons into rows and keeps record and
 * button status in step when a tag is tapped. setTagList visits the items in order, and
 * setupBtnWithItem places each new button from previousFrame_ and then moves it on, so the order
 * of calls decides the layout. Buttons are looked up among the subviews by view tag, not kept in a
 * list. oldTag_ links layout and taps: both write it, and the next tap uses it to find the tag to
 * deselect.
 */
#include "QVBaseUI/QVTagView/QVTagView.h"

#include <algorithm>
#include <limits>

#include "platform/ui/TextMeasure.h"

using namespace platform::ui;

QVTagView::QVTagView() { setup(); }

QVTagView::QVTagView(const Rect& frame) : View(frame) { setup(); }

void QVTagView::setup() {
    isEqualTagWidth_ = false;
    columnNumber_ = 3;
    // Read once, at construction. A view that gets its width later needs setTagViewWidth before
    // its tags are laid out.
    tagViewWidth_ = frame().width();
    tagSpace_ = 20;
    leftMargin_ = 10;
    topMargin_ = 10;
    tagHeight_ = 30;
    tagHorizontalSpace_ = 10;
    tagVerticalSpace_ = 10;
    titleFontSize_ = 15;
    borderWidth_ = 0;
    cornerRadius_ = 2;
    titleNormalColor_ = Color::black();
    titleSelectedColor_ = Color::red_();
    titleDisableColor_ = Color::lightGray();
    borderNormalColor_ = Color::black();
    borderSelectedColor_ = Color::red_();
    borderDisableColor_ = Color::lightGray();
    totalHeight_ = 0;
    previousFrame_ = Rect{leftMargin_, topMargin_, 0, 0};
    oldTag_ = 0;
}

std::shared_ptr<QVTagButton> QVTagView::tagButtonAtIndex(long index) {
    for (auto& sub : subviews()) {
        if (sub->tag() == kTagButtonTagBase + index) {
            // A subview of another type that happens to carry the same tag is passed over by the
            // cast.
            if (auto b = std::dynamic_pointer_cast<QVTagButton>(sub)) return b;
        }
    }
    return nullptr;
}

void QVTagView::setTagList(QVTagItemArray list) {
    tagList_ = std::move(list);
    // Layout starts again at the margins; buttons that already exist then move this to their own
    // frames as they are visited.
    previousFrame_ = Rect{leftMargin_, topMargin_, 0, 0};
    for (std::size_t i = 0; i < tagList_.size(); ++i) setupBtnWithItem(tagList_[i], long(i));
}

void QVTagView::setupBtnWithItem(const std::shared_ptr<QVTagItem>& item, long tag) {
    if (!item) return;
    auto button = tagButtonAtIndex(tag);
    if (button) {
        // Existing tags keep their title and place; later new tags continue after them.
        previousFrame_ = button->frame();
        // Compared with what the button shows, because a shared record may have been edited in
        // place since the last call.
        if (button->tagStatus() == item->tagStatus && button->buttonTitle() == item->title) return;
    } else {
        button = View::make<QVTagButton>(ButtonType::Custom);
        button->setTag(kTagButtonTagBase + tag);
        // Colours, border, images and font are handed over only here, so changing them on the view
        // later does not reach buttons already built.
        button->titleNormalColor = titleNormalColor_;
        button->titleSelectedColor = titleSelectedColor_;
        button->titleDisableColor = titleDisableColor_;
        button->borderNormalColor = borderNormalColor_;
        button->borderSelectedColor = borderSelectedColor_;
        button->borderDisableColor = borderDisableColor_;
        button->setBorderWidth(borderWidth_);
        button->setCornerRadius(cornerRadius_);
        button->normalBgImage = normalBgImage_;
        button->selectedBgImage = selectedBgImage_;
        button->disableBgImage = disableBgImage_;
        button->setButtonTitle(item->title);
        Font font = Font::systemFont(titleFontSize_);
        button->titleLabel()->setFont(font);

        double w;
        if (isEqualTagWidth_) {
            // At least one column, which also rules out a division by zero. A width of 320 with
            // margins and gaps of 10 and three columns gives (320 - 20 - 20) / 3, about 93.3.
            long columns = std::max(1L, columnNumber_);
            w = (tagViewWidth_ - 2 * leftMargin_ - double(columns - 1) * tagHorizontalSpace_) /
                double(columns);
        } else {
            // The title is measured without a width limit and tagSpace_ is added once, for both
            // sides together: a 40 wide title gives a 60 wide tag.
            w = getSizeWithString(item->title, Size{std::numeric_limits<double>::max(), tagHeight_},
                                  font)
                    .width +
                tagSpace_;
        }
        const double h = tagHeight_;
        Rect frame;
        // The right margin is part of the test: in a width of 320, a previous tag ending at 200
        // and a new one 90 wide need 200 + 10 + 90 + 10 = 310, so the row continues.
        if (previousFrame_.maxX() + tagHorizontalSpace_ + w + leftMargin_ > tagViewWidth_) {
            frame = Rect{leftMargin_, previousFrame_.maxY() + tagVerticalSpace_, w, h};
        } else if (tag == 0) {
            frame = Rect{leftMargin_, topMargin_, w, h};
        } else {
            frame = Rect{previousFrame_.maxX() + tagHorizontalSpace_, previousFrame_.y(), w, h};
        }
        button->setFrame(frame);
        previousFrame_ = frame;
        // The view owns the button that holds this handler, so a weak pointer avoids an ownership
        // cycle.
        std::weak_ptr<QVTagView> weak = std::static_pointer_cast<QVTagView>(shared_from_this());
        button->addTarget(
            [weak](Control& sender) {
                if (auto self = weak.lock()) self->handleClickEvent(sender);
            },
            ControlEventTouchUpInside);
        totalHeight_ = frame.maxY() + topMargin_;
        addSubview(button);
    }
    // If several records are marked selected, the last one handled is the one the next tap
    // deselects.
    if (item->tagStatus == QVTagStatusSelected) oldTag_ = tag;
    button->setTagStatus(item->tagStatus);
}

// The old tag is cleared before the tapped one is set, so tapping the selected tag again leaves it
// selected and still runs the block.
void QVTagView::handleClickEvent(Control& sender) {
    const long count = long(tagList_.size());
    if (auto old = tagButtonAtIndex(oldTag_); old && old->tagStatus() == QVTagStatusSelected) {
        old->setTagStatus(QVTagStatusNormal);
    }
    // oldTag_ can be set from outside or outlast a longer list, and entries may be null, so index
    // and record are both checked.
    if (oldTag_ >= 0 && oldTag_ < count && tagList_[oldTag_] &&
        tagList_[oldTag_]->tagStatus == QVTagStatusSelected) {
        tagList_[oldTag_]->tagStatus = QVTagStatusNormal;
    }
    auto& tapped = static_cast<QVTagButton&>(sender);
    tapped.setTagStatus(QVTagStatusSelected);
    long index = tapped.tag() - kTagButtonTagBase;
    oldTag_ = index;
    if (index >= 0 && index < count && tagList_[index])
        tagList_[index]->tagStatus = QVTagStatusSelected;
    // Runs last, so the block already finds buttons, records and oldTag_ updated.
    if (tagClickBlock_) tagClickBlock_(index);
}

Size QVTagView::getSizeWithString(const std::string& string, Size constrainedToSize,
                                  const Font& font) {
    // The text is measured unconstrained and the result merely capped; nothing is wrapped to fit.
    Size s = measureText(string, font).size;
    return Size{std::min(s.width, constrainedToSize.width),
                std::min(s.height, constrainedToSize.height)};
}

double QVTagView::heightForEqualTagWidthWithTagCount(long count, long columnNumber,
                                                     double topMargin, double tagHeight,
                                                     double tagVerticalSpace) {
    long columns = std::max(1L, columnNumber);
    // Rounds up: 7 tags in 3 columns make 2 full rows and one more. With margins and gaps of 10
    // and a tag height of 30 the result is 20 + 90 + 20 = 130.
    long rows = count / columns + (count % columns ? 1 : 0);
    return 2 * topMargin + double(rows) * tagHeight + double(rows - 1) * tagVerticalSpace;
}
