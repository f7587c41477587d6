/*
 * Keeps the active flag and the count of notifying deactivations in one process-wide object, and
 * registers a reset step that clears both.
 */
#include "platform/media/AudioSession.h"

#include "platform/foundation/ProcessState.h"

namespace platform::media {

AudioSession& AudioSession::sharedInstance() {
    static AudioSession session;
    return session;
}

bool AudioSession::setActive(bool active, bool notifyOthersOnDeactivation) {
    active_ = active;
    // The earlier state is not consulted, so deactivating an already inactive session counts too.
    if (!active && notifyOthersOnDeactivation) ++notifyingDeactivations_;
    return true;
}

void AudioSession::reset() {
    active_ = false;
    notifyingDeactivations_ = 0;
}

namespace {
[[maybe_unused]] const bool kAudioSessionStateRegistered = platform::ProcessState::addResetStep(
    platform::ProcessState::Stage::Last, "platform::media::AudioSession",
    [] { AudioSession::sharedInstance().reset(); });
}  // namespace

}  // namespace platform::media
