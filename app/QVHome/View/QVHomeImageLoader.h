#pragma once
// Pictures of the home tab from the server, through the app's image cache: into an image
// view or onto a button for a state. The last address asked of a view wins: a picture of
// an earlier address that arrives later is not shown. Failed addresses are asked again on
// the next call (nothing is remembered as failed).
//
// A downloaded picture is decoded off the main loop and handed back in the order the
// replies came; whether it is still wanted is decided when it is back.
//
// Main thread only; the completion runs on the main loop (at once for a cached picture or
// an empty address) with whether a picture came for that address.

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"

namespace QVHomeImageLoader {

using Completion = std::function<void(bool success)>;

// The placeholder (none: the view is emptied) shows until the picture arrives; an empty
// address leaves the placeholder and reports failure.
void setImageWithURL(const std::shared_ptr<platform::ui::ImageView>& imageView,
                     const std::string& url, const std::string& placeholderName = {},
                     Completion completion = {});
void setImageWithURL(const std::shared_ptr<platform::ui::Button>& button,
                     platform::ui::ControlState state, const std::string& url,
                     const std::string& placeholderName = {}, Completion completion = {});

}  // namespace QVHomeImageLoader
