#pragma once
// How the binding form's pop-ups lay themselves over a host screen and leave it: a child
// screen whose view covers the host's view. Main thread only.

#include <memory>

#include "platform/ui/ViewController.h"

namespace QVBindCardOverlay {

// Attaches the child, adds its view over the host's with the host view's frame and
// completes the move (appearing with the host when the host is on show).
void showInViewController(const std::shared_ptr<platform::ui::ViewController>& child,
                          const std::shared_ptr<platform::ui::ViewController>& host);
// The child's view leaves the tree and the child its parent.
void hide(const std::shared_ptr<platform::ui::ViewController>& child);

}  // namespace QVBindCardOverlay
