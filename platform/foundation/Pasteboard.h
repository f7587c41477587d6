#pragma once
// The general pasteboard: one string shared by everything in the process.
//
// Guarantees: thread-safe; string() returns what the last setString() put there, none
// before the first one or after clear().

#include <mutex>
#include <optional>
#include <string>

namespace platform {

class Pasteboard {
  public:
    static Pasteboard& generalPasteboard();

    std::optional<std::string> string() const;
    void setString(const std::string& text);
    // Tests and the simulator's relaunch.
    void clear();

  private:
    mutable std::mutex mutex_;
    std::optional<std::string> string_;
};

}  // namespace platform
