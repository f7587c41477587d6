#pragma once
// The app's one loader of pictures from the network, through the app's image cache: into an
// image view, onto a button for a state, or handed to a block.
//
// Guarantees:
//  - A downloaded picture is decoded off the main loop and handed back on the main loop in
//    the order the replies came; nothing is decoded on the main loop.
//  - Whether a picture is still wanted is decided when it is back. The last address asked of
//    a view wins: a picture of an earlier address is not shown in a view reused meanwhile,
//    and a view that is gone (its screen closed) gets nothing. The picture still goes into
//    the cache for whoever asks next.
//  - A cached picture is shown at once, with no request.
//  - A failure (no reply, a status other than 2xx, bytes that are no picture) leaves the view
//    as it is: its placeholder or its earlier picture. Nothing is remembered as failed: the
//    next call asks again.
//
// Main thread only. A completion runs on the main loop (at once for a cached picture or an
// empty address) with whether a picture came for that address.

#include <functional>
#include <memory>
#include <string>

#include "platform/media/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"

namespace QVImageLoader {

using Completion = std::function<void(bool success)>;
using ImageCompletion = std::function<void(platform::media::ImagePtr image)>;

// The placeholder (none: the view is emptied) shows until the picture arrives; an empty
// address leaves the placeholder and reports failure.
void setImageWithURL(const std::shared_ptr<platform::ui::ImageView>& imageView,
                     const std::string& url, const std::string& placeholderName = {},
                     Completion completion = {});
void setImageWithURL(const std::shared_ptr<platform::ui::Button>& button,
                     platform::ui::ControlState state, const std::string& url,
                     const std::string& placeholderName = {}, Completion completion = {});

// The view keeps what it shows until the picture arrives (and when it fails). An empty
// address changes nothing (a picture on its way for the view still lands) and reports
// failure.
void replaceImageWithURL(const std::shared_ptr<platform::ui::ImageView>& imageView,
                         const std::string& url, Completion completion = {});
void replaceImageWithURL(const std::shared_ptr<platform::ui::Button>& button,
                         platform::ui::ControlState state, const std::string& url,
                         Completion completion = {});

// The picture itself at the scale, for a caller that lays out around it; nullptr when the
// address is empty or fails. `done` always runs later, never inside the call. Not cached
// (the cache holds pictures at scale 1).
void imageWithURL(const std::string& url, double scale, ImageCompletion done);

}  // namespace QVImageLoader
