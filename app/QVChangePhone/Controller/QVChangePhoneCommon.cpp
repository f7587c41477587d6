/*
 * Helpers for text, countdown, reply and navigation that keep no state of their own; whatever
 * lasts between calls, such as the resend timer, belongs to the calling screen. A screen calls
 * showCountdown on each tick and stopCountdown once that returns false.
 */
#include "QVChangePhone/Controller/QVChangePhoneCommon.h"

#include <cmath>

#include "platform/foundation/TextUtil.h"
#include "platform/ui/NavigationController.h"

namespace QVChangePhoneCommon {

std::string removeSpaces(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c != ' ') out.push_back(c);
    }
    return out;
}

bool isPhoneNumberLike(const std::string& digits) {
    // The size test comes first, so digits[0] is never read from an empty string. There is no
    // upper limit.
    return digits.size() >= 11 && digits[0] == '1';
}

std::size_t textLength(const std::string& text) { return platform::utf16Length(text); }

std::string cutToLength(const std::string& text, std::size_t limit) {
    if (textLength(text) <= limit) return text;
    // Whole user-perceived characters until the first `limit` units are covered.
    std::string out;
    std::size_t units = 0;
    for (const auto& sequence : platform::composedCharacterSequences(text)) {
        // The check precedes the append, so the last sequence may run past the limit: "ab😀c" cut
        // to 3 gives "ab😀", which is 4 units.
        if (units >= limit) break;
        out += sequence;
        units += textLength(sequence);
    }
    return out;
}

std::string countdownTitle(double elapsed, int seconds) {
    // Single precision swallows timer noise: 0.9999999999 elapsed becomes 1, so 30 seconds show
    // "29秒", where double would round up to 30.
    const float remaining = static_cast<float>(seconds) - static_cast<float>(elapsed);
    return std::to_string(static_cast<long>(std::ceil(remaining))) + "秒";
}

bool showCountdown(platform::ui::Button& button, double elapsed, int seconds) {
    if (elapsed > seconds) return false;
    button.setEnabled(false);
    button.setTitle(countdownTitle(elapsed, seconds), platform::ui::ControlStateDisabled);
    return true;
}

void stopCountdown(std::shared_ptr<QVCountTimeTimer>& timer, platform::ui::Button& button) {
    if (timer) timer->setIsOpen(false);
    timer.reset();
    button.setEnabled(true);
    button.setTitle("重新发送", platform::ui::ControlStateNormal);
}

QVRequestError errorOf(const std::optional<QVRequestError>& error) {
    return error ? *error : QVRequestError::errorWithNSError(std::nullopt);
}

nlohmann::json dataOf(const std::shared_ptr<QVBaseResponse>& response) {
    return response && response->data() ? *response->data() : nlohmann::json::object();
}

void replaceTopViewController(platform::ui::ViewController& screen,
                              const std::shared_ptr<platform::ui::ViewController>& next) {
    auto nav = screen.navigationController();
    if (!nav) return;
    auto stack = nav->viewControllers();
    if (stack.empty()) return;
    // The top entry is replaced whether or not it is `screen`.
    stack.back() = next;
    nav->setViewControllers(std::move(stack), true);
}

}  // namespace QVChangePhoneCommon
