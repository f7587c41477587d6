#pragma once
// The shared audio session of the app. Nothing is heard on this platform; the session only
// records whether the app holds the audio and whether, when it let go, it told other apps
// they may resume theirs.
//
// Thread-safe.

#include <atomic>
#include <cstdint>

namespace platform::media {

class AudioSession {
  public:
    static AudioSession& sharedInstance();

    // Deactivating with notifyOthersOnDeactivation tells other apps they may resume.
    // Always succeeds here.
    bool setActive(bool active, bool notifyOthersOnDeactivation = false);
    bool isActive() const { return active_; }
    // How often the session was let go with the resume notice (tests).
    std::uint64_t deactivationsNotifyingOthers() const { return notifyingDeactivations_; }

    // Back to the initial state (tests, simulator relaunch).
    void reset();

  private:
    AudioSession() = default;
    std::atomic<bool> active_{false};
    std::atomic<std::uint64_t> notifyingDeactivations_{0};
};

}  // namespace platform::media
