#pragma once
// Pill-shaped tags from plain strings, in a flow (type 0: paddings, margins, a minimum
// width, a number per row and a row limit) or a fixed two-row arrangement (type 1).
// A tap selects a tag; a second tap on it clears the selection in the flow and keeps it
// in the fixed arrangement. The block hears the selected title, or nil when cleared.
//
// Main thread only. addTags rebuilds everything; the selection survives a rebuild only
// through tagTitle. Only the frame initialiser runs setup; an owner that makes the view
// otherwise calls setup itself.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/View.h"

class QVSimpleTagListView : public platform::ui::View {
  public:
    using Color = platform::ui::Color;
    using ClickBlock = std::function<void(const std::optional<std::string>& title)>;

    QVSimpleTagListView() = default;
    explicit QVSimpleTagListView(const platform::ui::Rect& frame);

    void setup();
    // Replaces the tags.
    void addTags(const std::vector<std::string>& tags);
    // Appends one tag (nothing once the row limit is passed).
    void addTag(const std::string& tag);
    platform::ui::Rect calculateTagButtonFrame(long index, const std::string& tag);
    void handleTouchEvent(platform::ui::Control& sender);
    void handleClickTagEvent(platform::ui::Control& sender);
    // Bottom of the last tag plus tagPaddingVertical; 0 without tags.
    double tagListHeight() const;
    // Shows the selected tag as not selected; keeps preSelectButton and selectTag.
    void clearSelectTag();

    unsigned long tagListViewType() const { return tagListViewType_; }
    void setTagListViewType(unsigned long t) { tagListViewType_ = t; }
    const std::optional<std::string>& tagTitle() const { return tagTitle_; }
    void setTagTitle(std::optional<std::string> t) { tagTitle_ = std::move(t); }
    const ClickBlock& clickTagEventBlock() const { return clickTagEventBlock_; }
    void setClickTagEventBlock(ClickBlock b) { clickTagEventBlock_ = std::move(b); }
    double tagPaddingHorizontal() const { return tagPaddingHorizontal_; }
    void setTagPaddingHorizontal(double v) { tagPaddingHorizontal_ = v; }
    double tagPaddingVertical() const { return tagPaddingVertical_; }
    void setTagPaddingVertical(double v) { tagPaddingVertical_ = v; }
    double tagMarginHorizontal() const { return tagMarginHorizontal_; }
    void setTagMarginHorizontal(double v) { tagMarginHorizontal_ = v; }
    double tagMarginVertical() const { return tagMarginVertical_; }
    void setTagMarginVertical(double v) { tagMarginVertical_ = v; }
    double buttonWidth() const { return buttonWidth_; }
    void setButtonWidth(double v) { buttonWidth_ = v; }
    double buttonHeight() const { return buttonHeight_; }
    void setButtonHeight(double v) { buttonHeight_ = v; }
    long numberPerLine() const { return numberPerLine_; }
    void setNumberPerLine(long v) { numberPerLine_ = v; }
    long limitRows() const { return limitRows_; }
    void setLimitRows(long v) { limitRows_ = v; }
    const platform::ui::Font& tagFont() const { return tagFont_; }
    void setTagFont(const platform::ui::Font& f) { tagFont_ = f; }
    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double v) { borderWidth_ = v; }
    const Color& borderColor() const { return borderColor_; }
    void setBorderColor(const Color& c) { borderColor_ = c; }
    double tagCornerRadius() const { return tagCornerRadius_; }
    void setTagCornerRadius(double v) { tagCornerRadius_ = v; }
    std::vector<std::string>& tagArray() { return tagArray_; }
    const std::vector<std::string>& tagArray() const { return tagArray_; }
    std::vector<std::string>& tagStrs() { return tagStrs_; }
    std::vector<std::shared_ptr<platform::ui::Button>>& tagButtons() { return tagButtons_; }
    const std::vector<std::shared_ptr<platform::ui::Button>>& tagButtons() const {
        return tagButtons_;
    }
    std::shared_ptr<platform::ui::Button> preSelectButton() const { return preSelectButton_; }
    void setPreSelectButton(std::shared_ptr<platform::ui::Button> b) {
        preSelectButton_ = std::move(b);
    }
    const std::optional<std::string>& selectTag() const { return selectTag_; }
    void setSelectTag(std::optional<std::string> t) { selectTag_ = std::move(t); }
    long currentRow() const { return currentRow_; }
    void setCurrentRow(long r) { currentRow_ = r; }
    bool isBeyondLimitRows() const { return isBeyondLimitRows_; }
    void setIsBeyondLimitRows(bool v) { isBeyondLimitRows_ = v; }

  private:
    void applyDefaultColors(platform::ui::Button& button);

    unsigned long tagListViewType_ = 0;
    std::optional<std::string> tagTitle_;
    ClickBlock clickTagEventBlock_;
    double tagPaddingHorizontal_ = 0, tagPaddingVertical_ = 0;
    double tagMarginHorizontal_ = 15, tagMarginVertical_ = 20;
    double buttonWidth_ = 100, buttonHeight_ = 0;
    long numberPerLine_ = 2;
    long limitRows_ = 0;
    platform::ui::Font tagFont_ = platform::ui::Font::systemFont(13);
    double borderWidth_ = 0.5;
    Color borderColor_ = Color::fromARGB(0xFFC8A556);
    double tagCornerRadius_ = 13;
    std::vector<std::string> tagArray_, tagStrs_;
    std::vector<std::shared_ptr<platform::ui::Button>> tagButtons_;
    std::shared_ptr<platform::ui::Button> preSelectButton_;
    std::optional<std::string> selectTag_;
    long currentRow_ = 1;
    bool isBeyondLimitRows_ = false;
};
