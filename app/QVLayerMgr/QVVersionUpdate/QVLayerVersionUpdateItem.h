#pragma once
// The update offer of the layer reply ("versionUpdateInfo"). The layer queue's parser owns
// one record and refills it in place with each reply; the version layer manager holds the
// very same object. Main thread only.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

struct QVLayerVersionUpdateItem {
    std::string latestVersion;  // "latestVersion": the offered short version
    // "updateType": 0 no update, 2 forced, any other value optional.
    std::uint64_t updateType = 0;
    // "isShowUpdateLayer": 0 or 1 lets the offer show over the home tab.
    std::int64_t isShowUpdateLayer = 0;
    // "updateInfo" split at every "##"; none when the reply carries no text.
    std::optional<std::vector<std::string>> updateTextList;

    // Latest version "", no text lines, update type 0 (isShowUpdateLayer stays).
    void resetData();
    // Fills every field from the "versionUpdateInfo" object (safe getters: a missing or
    // mistyped key gives "", 0 or none; anything but an object gives those defaults).
    void setData(const nlohmann::json& versionUpdateInfo);

    // "a##b##" → {"a", "b", ""}: every piece, empty ones included.
    static std::vector<std::string> splitUpdateInfo(const std::string& updateInfo);
};
