#pragma once
// The system's rating prompt. The app asks; the system decides whether the prompt shows and
// tells the app nothing either way. (The App Store page itself opens through the system's
// URL opening, not through this service.)
//
// Threading: main thread.

#include <cstddef>

#include "platform/services/StandIn.h"

namespace platform::services {

class StoreReview {
  public:
    virtual ~StoreReview() = default;
    // Whether the system offers a rating prompt at all.
    virtual bool isAvailable() = 0;
    virtual void requestReview() = 0;
};

class StoreReviewStandIn : public StandIn, public StoreReview {
  public:
    StoreReviewStandIn();
    bool isAvailable() override;
    void requestReview() override;

    // Available and showing by default. A system that declines (its quota is used up)
    // shows nothing.
    void setAvailable(bool available);
    void setShowsPrompt(bool shows);
    std::size_t promptsShown() const;

  protected:
    void resetState() override;

  private:
    bool available_ = true;
    bool showsPrompt_ = true;
    std::size_t shown_ = 0;
};

}  // namespace platform::services
