#pragma once
// The rows of the app's bottom action sheet: full-width rows 50 points high separated by
// 1-point hairlines; the last row (the cancel entry) sits under a 4-point grey band.
// n rows are 51 × n + 3 points high (54 for one row).
//
// Main thread only. configureUIWithWidth is called once per view; a tap hides that row's
// "new" marker, then reports the row's index (from 0, in item order). Dismissing the
// sheet is the sheet screen's business.

#include <functional>
#include <memory>

#include "QVBaseUI/QVActionSheetView/QVActionSheetItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/View.h"

class QVActionSheetView : public platform::ui::View {
  public:
    static constexpr double itemHieghtDefault = 50;
    static constexpr double lineHieghtDefault = 1;
    static constexpr long kRowButtonTagBase = 161008;
    static constexpr long kNewMarkerTagBase = 170828;

    using ClickBlock = std::function<void(unsigned long index)>;

    using platform::ui::View::View;

    double height() const { return height_; }
    void setHeight(double h) { height_ = h; }
    const ClickBlock& clickButtonAtIndexBlock() const { return clickButtonAtIndexBlock_; }
    void setClickButtonAtIndexBlock(ClickBlock block) {
        clickButtonAtIndexBlock_ = std::move(block);
    }

    // Resets height to 0 and builds one row per item across `width`.
    void configureUIWithWidth(double width, const QVActionSheetItemArray& actionSheetItemArray);
    void configureButtonWithItem(const QVActionSheetItem& item, const platform::ui::Rect& rect,
                                 long tag);
    void configureImageViewWithRect(const platform::ui::Rect& rect);
    void handleButtonClickAction(platform::ui::Button& sender);

  private:
    double height_ = 0;
    ClickBlock clickButtonAtIndexBlock_;
};
