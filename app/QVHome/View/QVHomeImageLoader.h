#pragma once
// Pictures of the home tab's bars and layers from the server, through the image cache. The
// last address asked of a view wins: a picture of an earlier address that arrives later is
// not shown. Failed addresses may be asked again. Completions run on the main thread and do
// nothing for a view that is gone.
// Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"

namespace QVHomeImageLoader {

// An empty address clears the view (or shows the placeholder); a placeholder name is shown
// until the picture arrives.
void loadImage(const std::shared_ptr<platform::ui::ImageView>& imageView, const std::string& url,
               const std::string& placeholderName = {});

// The picture for the button's normal state, without a placeholder. `completion` gets YES
// when a picture arrived for a non-empty address.
void loadButtonImage(const std::shared_ptr<platform::ui::Button>& button, const std::string& url,
                     std::function<void(bool loaded)> completion = {});

}  // namespace QVHomeImageLoader
