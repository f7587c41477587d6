#pragma once
// QVAddRateInfoInterface
// What the add-rate buy page offers the companions that hold it weakly under this name
// (its presenter and its actions object). Every call is optional (does nothing unless
// overridden). Main thread only.

class QVAddRateInfoInterface {
  public:
    virtual ~QVAddRateInfoInterface() = default;
    // Redraws the rows (after a coupon was taken into them).
    virtual void reloadTableView() {}
    // Switches the swipe-back gesture of the root navigation stack.
    virtual void handleSetInteractivePopGestureRecognizerEnable(bool enable) { (void)enable; }
};
