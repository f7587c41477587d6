#pragma once
// A row of page dots. A tap on the left or right half moves one page back or forward and
// sends ControlEventValueChanged; setCurrentPage (the app's change) sends nothing.
//
// Guarantees: main thread only; currentPage stays within [0, numberOfPages - 1].

#include <optional>

#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"

namespace platform::ui {

class PageControl : public Control {
  public:
    PageControl();
    explicit PageControl(const Rect& frame);

    long numberOfPages() const { return pages_; }
    void setNumberOfPages(long n);
    long currentPage() const { return current_; }
    void setCurrentPage(long p);
    bool hidesForSinglePage() const { return hidesForSinglePage_; }
    void setHidesForSinglePage(bool v) { hidesForSinglePage_ = v; }
    bool defersCurrentPageDisplay() const { return defers_; }
    void setDefersCurrentPageDisplay(bool v) { defers_ = v; }
    std::optional<Color> pageIndicatorTintColor() const { return tint_; }
    void setPageIndicatorTintColor(std::optional<Color> c) { tint_ = c; }
    std::optional<Color> currentPageIndicatorTintColor() const { return currentTint_; }
    void setCurrentPageIndicatorTintColor(std::optional<Color> c) { currentTint_ = c; }

    // Whether the dots are drawn (not when hidesForSinglePage and at most one page).
    bool showsDots() const { return !(hidesForSinglePage_ && pages_ <= 1); }
    Size sizeForNumberOfPages(long pages) const;
    Size sizeThatFits(Size) const override { return sizeForNumberOfPages(pages_); }
    Size intrinsicContentSize() const override { return sizeForNumberOfPages(pages_); }
    std::string stateDescription() const override;

  protected:
    void endTracking(Point location) override;

  private:
    long pages_ = 0;
    long current_ = 0;
    bool hidesForSinglePage_ = false;
    bool defers_ = false;
    std::optional<Color> tint_, currentTint_;
};

}  // namespace platform::ui
