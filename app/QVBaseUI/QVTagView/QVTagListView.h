#pragma once
// Pill-shaped tags that flow left to right and wrap into rows up to a row limit (with
// the default limit 0 only the first row shows), with single selection. The dream-plan
// variant (addTagsOfCreateDream) keeps the list's last entry visible even when the row
// limit cuts the list short.
//
// Main thread only. Tags are only ever added; currentRow and isBeyondLimitRows are not
// reset between addTags calls (only the dream-plan variant clears the flag). After each
// added tag the view's height follows tagListHeight.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/View.h"

class QVTagListView : public platform::ui::View {
  public:
    using Color = platform::ui::Color;
    using ClickBlock = std::function<void(const std::optional<std::string>& title)>;
    using ClickExtendBlock =
        std::function<void(const std::optional<std::string>& title, bool isLast)>;

    QVTagListView() = default;
    explicit QVTagListView(const platform::ui::Rect& frame);

    void setup();
    void addTags(const std::vector<std::string>& tags);
    void addTag(const std::string& tag);
    void addTagsOfCreateDream(const std::vector<std::string>& tags);
    // Maximum y of the last button plus tagMargin; 0 without buttons.
    double tagListHeight() const;
    // Deselects preSelectButton; preSelectButton and selectTag keep their values.
    void clearSelectTag();
    platform::ui::Rect calculateTagButtonFrame(long index, const std::string& tag);
    void handleTouchEvent(platform::ui::Control& sender);
    void handleClickTagEvent(platform::ui::Control& sender);

    double tagMargin() const { return tagMargin_; }
    void setTagMargin(double v) { tagMargin_ = v; }
    double tagMarginVertical() const { return tagMarginVertical_; }
    void setTagMarginVertical(double v) { tagMarginVertical_ = v; }
    double tagButtonMargin() const { return tagButtonMargin_; }
    void setTagButtonMargin(double v) { tagButtonMargin_ = v; }
    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double v) { borderWidth_ = v; }
    const Color& borderColor() const { return borderColor_; }
    void setBorderColor(const Color& c) { borderColor_ = c; }
    const platform::ui::Font& tagFont() const { return tagFont_; }
    void setTagFont(const platform::ui::Font& f) { tagFont_ = f; }
    long limitRows() const { return limitRows_; }
    void setLimitRows(long v) { limitRows_ = v; }
    long currentRow() const { return currentRow_; }
    void setCurrentRow(long v) { currentRow_ = v; }
    bool isBeyondLimitRows() const { return isBeyondLimitRows_; }
    void setIsBeyondLimitRows(bool v) { isBeyondLimitRows_ = v; }
    const std::vector<std::string>& tagArray() const { return tagArray_; }
    std::vector<std::shared_ptr<platform::ui::Button>>& tagButtons() { return tagButtons_; }
    const std::vector<std::shared_ptr<platform::ui::Button>>& tagButtons() const {
        return tagButtons_;
    }
    void setTagButtons(std::vector<std::shared_ptr<platform::ui::Button>> b) {
        tagButtons_ = std::move(b);
    }
    std::shared_ptr<platform::ui::Button> preSelectButton() const { return preSelectButton_; }
    void setPreSelectButton(std::shared_ptr<platform::ui::Button> b) {
        preSelectButton_ = std::move(b);
    }
    const std::optional<std::string>& selectTag() const { return selectTag_; }
    void setSelectTag(std::optional<std::string> t) { selectTag_ = std::move(t); }
    const ClickBlock& clickTagEventBlock() const { return clickTagEventBlock_; }
    void setClickTagEventBlock(ClickBlock b) { clickTagEventBlock_ = std::move(b); }
    const ClickExtendBlock& clickTagExtendEventBlock() const { return clickTagExtendEventBlock_; }
    void setClickTagExtendEventBlock(ClickExtendBlock b) {
        clickTagExtendEventBlock_ = std::move(b);
    }

  private:
    void applyNormalLook(platform::ui::Button& button);

    double tagMargin_ = 10;
    double tagMarginVertical_ = 15;
    double tagButtonMargin_ = 10;
    double borderWidth_ = 0.5;
    Color borderColor_ = Color::fromARGB(0xFFC8A556);
    platform::ui::Font tagFont_ = platform::ui::Font::systemFont(13);
    long limitRows_ = 0;
    long currentRow_ = 1;
    bool isBeyondLimitRows_ = false;
    std::vector<std::string> tagArray_;
    std::vector<std::shared_ptr<platform::ui::Button>> tagButtons_;
    std::shared_ptr<platform::ui::Button> preSelectButton_;
    std::optional<std::string> selectTag_;
    ClickBlock clickTagEventBlock_;
    ClickExtendBlock clickTagExtendEventBlock_;
};
