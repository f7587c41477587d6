#pragma once
// The app's only contact with the device-fingerprint client: started once at start-up,
// asked for the device box at every request ("TD_BlackBox" and "X-Device" headers).
//
// Main thread. The box is a device token: never log it.

#include <optional>
#include <string>

class QVFMDeviceMgr {
  public:
    // Starts the client with {"allowd": "allowd", "partner": <partner code>}.
    static void handleFingerprintInit();
    static void handleFMDeviceManagerInit() { handleFingerprintInit(); }
    // The box; nullopt while the client reports "uninit" or when it fails.
    static std::optional<std::string> getBlackBox();
};
