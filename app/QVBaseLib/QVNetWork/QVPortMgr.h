#pragma once
// The process-wide answerer of the server's protocol error codes and keeper of the
// client's view of the server clock.
//
// - -50301 (service locked for this app version): the one-button upgrade alert on the top
//   screen of the root navigation stack, unless the alert manager already shows an alert.
// - -50302 (client clock off): the envelope's server time becomes the new clock offset.
// - The device sign (MD5 of the device id) and the verification sign (device sign and the
//   server-corrected time, RSA-encrypted) that requests carry. Requests in one millisecond
//   share a cipher text: it is made again whenever the text or the key changes.
//
// Threading: sharedPortMgr() is created once, thread-safely, and observes
// KQVNetworkAbnormalNotification from then on. Notifications, the alert and the
// re-synchronisation run on the main thread. The clock is the main run loop's.
//
// The offset is kept in memory and under "KQVTimeDifferenceKey"; a new process starts
// from the saved offset, so the verification sign after a restart agrees with
// serverTimeWithTimeDifference().

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "QVWireErrorCodes.h"
#include "platform/foundation/Crypto.h"
#include "platform/foundation/NotificationCenter.h"

inline constexpr const char KQVTimeDifferenceKey[] = "KQVTimeDifferenceKey";

// The server's error codes (KQVErrorCodePortLocked, KQVErrorCodeTimeDifference,
// KQVErrorCodeKickedOffline, KQVErrorCodeTokenInvalid) are in QVWireErrorCodes.h.

class QVPortMgr {
  public:
    static QVPortMgr& sharedPortMgr();

    void handleNetworkAbnormalNotification(const platform::Notification& notification);
    void handlePortLockedEvent(const std::optional<std::string>& message);
    // Milliseconds, or seconds when below 10^10.
    void handleUpdateServerTime(double serverTime);

    // Device time in milliseconds plus the saved offset.
    static double serverTimeWithTimeDifference();
    // YES for -101, -20401 and -50301.
    static bool isKickedOffline(long errorCode);
    static std::string deviceSign();
    // Base64 broken into 64-character lines; nullopt when RSA encryption fails.
    static std::optional<std::string> verificationSign();

    std::string deviceSignValue();
    // Server time minus device time, in milliseconds.
    double timeDifference() const;

  private:
    QVPortMgr();
    void setUp();

    mutable std::mutex mutex_;
    double timeDifference_ = 0;
    std::string deviceSign_;
    platform::ObserverToken observer_;

    // The last verification sign and what it was made of.
    struct SignedText {
        std::string text;
        platform::RsaPublicKey key;
        std::string sign;
    };
    std::mutex signMutex_;
    std::optional<SignedText> lastSign_;
};
