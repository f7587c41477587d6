#pragma once
// Loads a bank logo or banner into an image view through the image cache. The last URL
// asked of a view wins: a picture of an earlier URL that arrives later is not shown.
// Main thread only.

#include <memory>
#include <string>

#include "platform/ui/ImageView.h"

namespace QVBindCardImageLoader {

// An empty URL leaves the view as it is; a placeholder name is shown until the picture
// arrives (none: the view keeps its picture meanwhile).
void loadImage(const std::shared_ptr<platform::ui::ImageView>& imageView, const std::string& url,
               const std::string& placeholderName = {});

}  // namespace QVBindCardImageLoader
