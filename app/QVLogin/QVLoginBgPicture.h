#pragma once
// The login background picture (a full-height JPEG behind the login screens). Its size comes
// from the file's header at once, so the screens lay out without waiting; its pixels are
// decoded once per process on a background queue and handed to the main loop, so pushing a
// login screen never decodes on the main loop.
//
// Guarantees: ready callbacks run on the main loop, in the order they were given; a callback
// given after the picture was decoded runs at once. A screen closed before the picture came
// holds its image view weakly and so does nothing.

#include <functional>
#include <optional>

#include "platform/media/Image.h"

class QVLoginBgPicture {
  public:
    using Ready = std::function<void(const platform::media::ImagePtr& picture)>;

    // Upright size in points; none when the picture is missing or its header unreadable.
    static std::optional<platform::media::PointSize> size();
    // The decoded picture, nullptr when it is missing or cannot be decoded.
    static void load(Ready ready);
    // The path of the picture in the app's resources.
    static std::string path();
};
