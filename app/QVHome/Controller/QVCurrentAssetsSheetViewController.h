#pragma once
// QVCurrentAssetsSheetViewController
// What the filter result page's sheets share: the dimmed screen whose backdrop is a button,
// the white sheet pinned to the bottom edge, added as a child over the opener's whole view,
// sliding up when it appears and sliding away before it is removed. A sheet builds its own
// content into containedView and says how far below the edge it hides.
//
// Main thread only. The slide-away completion holds the sheet weakly.

#include <memory>
#include <vector>

#include "QVBaseUI/QVBaseViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/LayoutConstraint.h"

class QVCurrentAssetsSheetViewController : public QVBaseViewController {
  public:
    // Slides the sheet up (above the home indicator on notched screens).
    void viewDidAppear(bool animated) override;
    // Adds the sheet as a child of the opener, over the opener's whole view.
    void showInViewController(const std::shared_ptr<platform::ui::ViewController>& controller);

    std::shared_ptr<platform::ui::View> containedView;
    platform::ui::LayoutConstraintPtr containedViewBottomConstraint;

  protected:
    // From loadView: dims the screen, adds the full-screen backdrop (returned, for the
    // closing action) and the empty sheet, whose bottom starts at `bottom` from the edge.
    std::shared_ptr<platform::ui::Button> loadSheetViews(const char* backdropIdentifier,
                                                         const char* sheetIdentifier,
                                                         double bottom);
    // The sheet's bottom and sides, to activate with the content's own constraints.
    std::vector<platform::ui::LayoutConstraintPtr> sheetConstraints();
    // Slides the sheet to `bottom` (below the edge), then removes it from its opener and
    // runs sheetDidSlideAway.
    void slideSheetAway(double bottom);
    virtual void sheetDidSlideAway() {}

  private:
    std::shared_ptr<platform::ui::View> sheetFoot_;
};
