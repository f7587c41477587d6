/*
 * Keeps one process-wide string behind a mutex that each read, write and clear holds; readers get
 * a copy, so later changes don't affect it.
 */
#include "platform/foundation/Pasteboard.h"

namespace platform {

Pasteboard& Pasteboard::generalPasteboard() {
    static Pasteboard pasteboard;
    return pasteboard;
}

std::optional<std::string> Pasteboard::string() const {
    std::lock_guard lock(mutex_);
    return string_;
}

void Pasteboard::setString(const std::string& text) {
    std::lock_guard lock(mutex_);
    string_ = text;
}

void Pasteboard::clear() {
    std::lock_guard lock(mutex_);
    string_.reset();
}

}  // namespace platform
