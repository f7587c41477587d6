#include "platform/ui/View.h"

namespace platform::ui {

// Placeholder until the constraint engine lands: frames stay as set.
void solveConstraintsInTree(View& root) { (void)root; }

}  // namespace platform::ui
