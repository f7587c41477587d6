#pragma once
// What the discovery tab's rows share in their layout: the narrower margins of the 320-point
// screens and a row's plain set-up (no selection look, the screen's full width, white).
//
// Main thread only.

#include <memory>

#include "platform/ui/TableViewCell.h"
#include "platform/ui/View.h"

// The 320-point screens, which use narrower margins and their own size formulas.
bool QVDiscoveryIsSmallScreen();

// The rows' side margin: 15 on the 320-point screens, else 20.
double QVDiscoveryMargin();

// Sets the row up at the screen's width and the given height, without a selection look, on
// white; returns its content view for the row's own views.
std::shared_ptr<platform::ui::View> QVDiscoveryRowSetUp(platform::ui::TableViewCell& row,
                                                        double height);
