/*
 * Holds the layout settings, the records and the selection state of a tag view. Most setters only
 * store a value, which is read when a button is built, so the order of use is: configure, call
 * setTagList, then read totalHeight to size the surroundings. previousFrame_ carries the layout
 * from one tag to the next, and oldTag_ carries the selection from one tap to the next. The
 * records are shared pointers, so a status written on a tap is seen by everyone holding the same
 * items.
 */
#pragma once
// Tags from QVTagItem records, in a grid of equal widths or a flow of text-sized tags.
// A tap selects one tag and deselects the previous one; the records follow the buttons.
//
// Main thread only. Buttons are kept for the view's lifetime and found again by index
// (view tag 170204 + i): setting the same records again only refreshes their statuses.
// Disabled tags take no taps.

#include <functional>
#include <memory>
#include <string>

#include "QVBaseUI/QVTagView/QVTagButton.h"
#include "QVBaseUI/QVTagView/QVTagItem.h"
#include "platform/ui/Font.h"
#include "platform/ui/View.h"

// Has to be owned by a shared_ptr before tags are set, because building a button calls
// shared_from_this for its tap handler.
class QVTagView : public platform::ui::View {
  public:
    // Index 2 becomes view tag 170206. The offset keeps small indexes from matching subviews that
    // carry small tags of their own.
    static constexpr long kTagButtonTagBase = 170204;
    using Color = platform::ui::Color;
    using ImagePtr = platform::ui::ImagePtr;
    using TagClickBlock = std::function<void(long index)>;

    // No frame is given here, so call setTagViewWidth before setTagList; the wrapping depends on
    // it.
    QVTagView();
    explicit QVTagView(const platform::ui::Rect& frame);

    // After a tap the selected record can be read from here, as the view writes tagStatus into the
    // shared items.
    const QVTagItemArray& tagList() const { return tagList_; }
    // Stores the list and lays it out.
    void setTagList(QVTagItemArray list);
    // Call it with rising indexes: a new button goes after the one handled before it. A null item
    // is skipped, leaving its index without a button and taking no room.
    void setupBtnWithItem(const std::shared_ptr<QVTagItem>& item, long tag);
    // The sender must be a QVTagButton, since it is cast without a check.
    void handleClickEvent(platform::ui::Control& sender);
    static platform::ui::Size getSizeWithString(const std::string& string,
                                                platform::ui::Size constrainedToSize,
                                                const platform::ui::Font& font);
    // The height an equal-width grid needs, for sizing a screen before the view exists.
    static double heightForEqualTagWidthWithTagCount(long count, long columnNumber,
                                                     double topMargin, double tagHeight,
                                                     double tagVerticalSpace);

    const TagClickBlock& tagClickBlock() const { return tagClickBlock_; }
    // Called on every handled tap, also on the tag already selected, but not when a selection
    // comes in through the records.
    void setTagClickBlock(TagClickBlock b) { tagClickBlock_ = std::move(b); }
    bool isEqualTagWidth() const { return isEqualTagWidth_; }
    // Chooses which settings count: columnNumber matters only when this is true, tagSpace only
    // when it is false.
    void setIsEqualTagWidth(bool v) { isEqualTagWidth_ = v; }
    long columnNumber() const { return columnNumber_; }
    // Values below 1 are treated as one column.
    void setColumnNumber(long n) { columnNumber_ = n; }
    double tagViewWidth() const { return tagViewWidth_; }
    // The full width including both side margins. It drives the wrapping as well as the equal
    // widths; the view's own frame is not consulted after construction.
    void setTagViewWidth(double w) { tagViewWidth_ = w; }
    double tagSpace() const { return tagSpace_; }
    // Extra width for the whole tag, not for each side.
    void setTagSpace(double v) { tagSpace_ = v; }
    double leftMargin() const { return leftMargin_; }
    // Kept free on the right as well when widths and wraps are worked out.
    void setLeftMargin(double v) { leftMargin_ = v; }
    double topMargin() const { return topMargin_; }
    // Used above the first row and again below the last one in totalHeight.
    void setTopMargin(double v) { topMargin_ = v; }
    double tagHeight() const { return tagHeight_; }
    void setTagHeight(double v) { tagHeight_ = v; }
    double tagHorizontalSpace() const { return tagHorizontalSpace_; }
    void setTagHorizontalSpace(double v) { tagHorizontalSpace_ = v; }
    double tagVerticalSpace() const { return tagVerticalSpace_; }
    void setTagVerticalSpace(double v) { tagVerticalSpace_ = v; }
    double titleFontSize() const { return titleFontSize_; }
    void setTitleFontSize(double v) { titleFontSize_ = v; }
    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double v) { borderWidth_ = v; }
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double v) { cornerRadius_ = v; }
    const Color& titleNormalColor() const { return titleNormalColor_; }
    void setTitleNormalColor(const Color& c) { titleNormalColor_ = c; }
    const Color& titleSelectedColor() const { return titleSelectedColor_; }
    void setTitleSelectedColor(const Color& c) { titleSelectedColor_ = c; }
    const Color& titleDisableColor() const { return titleDisableColor_; }
    void setTitleDisableColor(const Color& c) { titleDisableColor_ = c; }
    const Color& borderNormalColor() const { return borderNormalColor_; }
    void setBorderNormalColor(const Color& c) { borderNormalColor_ = c; }
    const Color& borderSelectedColor() const { return borderSelectedColor_; }
    void setBorderSelectedColor(const Color& c) { borderSelectedColor_ = c; }
    const Color& borderDisableColor() const { return borderDisableColor_; }
    void setBorderDisableColor(const Color& c) { borderDisableColor_ = c; }
    ImagePtr normalBgImage() const { return normalBgImage_; }
    void setNormalBgImage(ImagePtr i) { normalBgImage_ = std::move(i); }
    ImagePtr selectedBgImage() const { return selectedBgImage_; }
    void setSelectedBgImage(ImagePtr i) { selectedBgImage_ = std::move(i); }
    ImagePtr disableBgImage() const { return disableBgImage_; }
    void setDisableBgImage(ImagePtr i) { disableBgImage_ = std::move(i); }
    // Bottom of the most recently built button plus topMargin, and 0 before the first. The view
    // does not resize itself to it, so the owner has to.
    double totalHeight() const { return totalHeight_; }
    void setTotalHeight(double v) { totalHeight_ = v; }
    platform::ui::Rect previousFrame() const { return previousFrame_; }
    void setPreviousFrame(const platform::ui::Rect& r) { previousFrame_ = r; }
    long oldTag() const { return oldTag_; }
    // Takes an index, not a view tag, and repaints nothing by itself.
    void setOldTag(long t) { oldTag_ = t; }

    // The button of index i, nullptr when none was built.
    std::shared_ptr<QVTagButton> tagButtonAtIndex(long index);

  private:
    // Resets settings, colours and layout state to their defaults, so running it after
    // configuration would discard the caller's values.
    void setup();

    QVTagItemArray tagList_;
    TagClickBlock tagClickBlock_;
    bool isEqualTagWidth_ = false;
    long columnNumber_ = 3;
    double tagViewWidth_ = 0;
    double tagSpace_ = 20;
    double leftMargin_ = 10, topMargin_ = 10;
    double tagHeight_ = 30;
    double tagHorizontalSpace_ = 10, tagVerticalSpace_ = 10;
    double titleFontSize_ = 15;
    double borderWidth_ = 0, cornerRadius_ = 2;
    Color titleNormalColor_, titleSelectedColor_, titleDisableColor_;
    Color borderNormalColor_, borderSelectedColor_, borderDisableColor_;
    ImagePtr normalBgImage_, selectedBgImage_, disableBgImage_;
    double totalHeight_ = 0;
    // Frame of the tag handled last; the next new one continues from its right edge, or below it
    // after a wrap.
    platform::ui::Rect previousFrame_;
    // 0 also when nothing is selected, which is why the tap code checks that tag's status before
    // clearing it.
    long oldTag_ = 0;
};
