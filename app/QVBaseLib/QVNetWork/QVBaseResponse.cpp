/*
 * Reads a parsed reply into the envelope's fields and broadcasts a non-zero error. Both
 * setSourceData() overloads store the reply and run readEnvelope(), which passes each "control"
 * entry through tolerant readers, so a missing or mistyped entry becomes 0 or none and does not
 * throw. The "data" object is moved, not copied, into its own field; restoreSourceData() puts a
 * copy back when the whole reply is asked for. The broadcast runs inside setSourceData(), so its
 * observers have finished before the caller sees the response.
 */
#include "QVBaseLib/QVNetWork/QVBaseResponse.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/foundation/NotificationCenter.h"

namespace QVResponseEnvelope {

namespace {
// The leading number of a text, as the platform's string-to-number reading does: leading
// blanks skipped, then an optional sign and digits; anything unreadable is 0.
double leadingDouble(const std::string& text) {
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    double value = std::strtod(begin, &end);
    // Text too large for a double ("1e999") reads as infinity and ends as 0, as "nan" does;
    // "12.5abc" gives 12.5.
    if (end == begin || !std::isfinite(value)) return 0;
    return value;
}

std::int64_t leadingInteger(const std::string& text) {
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    long long value = std::strtoll(begin, &end, 10);
    // No digits at all gives 0; "42abc" gives 42 and "3.9" gives 3.
    if (end == begin) return 0;
    return static_cast<std::int64_t>(value);  // strtoll clamps on overflow
}

std::int64_t clampToInteger(double value) {
    if (!std::isfinite(value)) return 0;
    // Converting a double outside the integer range is undefined in C++, so values are cut off a
    // little inside the limit of about 9.223e18. Within it the fraction is dropped: -2.9 gives -2.
    if (value >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
    if (value <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
}
}  // namespace

std::int64_t integerValue(const nlohmann::json* value) {
    if (!value) return 0;
    if (value->is_number_integer()) {
        // is_number_integer() is also true for unsigned values. One above the signed maximum is
        // clamped here; a plain cast would turn it negative.
        if (value->is_number_unsigned()) {
            auto u = value->get<std::uint64_t>();
            return u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                       ? std::numeric_limits<std::int64_t>::max()
                       : static_cast<std::int64_t>(u);
        }
        return value->get<std::int64_t>();
    }
    if (value->is_number_float()) return clampToInteger(value->get<double>());
    if (value->is_boolean()) return value->get<bool>() ? 1 : 0;
    if (value->is_string()) return leadingInteger(value->get<std::string>());
    return 0;
}

double doubleValue(const nlohmann::json* value) {
    if (!value) return 0;
    if (value->is_number()) return value->get<double>();
    if (value->is_boolean()) return value->get<bool>() ? 1 : 0;
    if (value->is_string()) return leadingDouble(value->get<std::string>());
    return 0;
}

std::optional<std::string> stringValue(const nlohmann::json* value) {
    if (value && value->is_string()) return value->get<std::string>();
    return std::nullopt;
}

void postNetworkAbnormalNotification(std::int64_t errorCode,
                                     const std::optional<std::string>& message, double serverTime) {
    nlohmann::json userInfo = {{"errorCode", errorCode}, {"serverTime", serverTime}};
    if (message) userInfo["message"] = *message;
    platform::NotificationCenter::defaultCenter().postNotificationName(
        KQVNetworkAbnormalNotification, {}, std::move(userInfo));
}

}  // namespace QVResponseEnvelope

std::shared_ptr<QVBaseResponse> QVBaseResponse::baseResponseWithSelfClass() {
    return std::make_shared<QVBaseResponse>();
}

void QVBaseResponse::setSourceData(const nlohmann::json& sourceData) {
    // Cleared before the reply is replaced; otherwise a later restoreSourceData() would write the
    // previous reply's "data" into the new one.
    dataMovedOut_ = false;
    sourceData_ = sourceData;
    readEnvelope();
}

void QVBaseResponse::setSourceData(nlohmann::json&& sourceData) {
    dataMovedOut_ = false;
    sourceData_ = std::move(sourceData);
    readEnvelope();
}

void QVBaseResponse::restoreSourceData() const {
    if (!dataMovedOut_) return;
    dataMovedOut_ = false;
    // A copy, so data_ stays usable. setData() calls this before replacing data_, which keeps the
    // server's own "data" in the whole reply.
    if (sourceData_ && sourceData_->is_object() && data_) (*sourceData_)["data"] = *data_;
}

void QVBaseResponse::readEnvelope() {
    using namespace QVResponseEnvelope;
    nlohmann::json& sourceData = *sourceData_;
    if (!sourceData.is_object()) return;
    auto control = sourceData.find("control");
    if (control != sourceData.end() && control->is_object()) {
        // Gives null for an absent entry, which the readers turn into 0 or none.
        auto field = [&](const char* name) -> const nlohmann::json* {
            auto it = control->find(name);
            return it == control->end() ? nullptr : &*it;
        };
        version_ = stringValue(field("version"));
        type_ = integerValue(field("type"));
        error_ = integerValue(field("error"));
        message_ = stringValue(field("message"));
        hostServerTime_ = doubleValue(field("serverTime"));
    }
    auto data = sourceData.find("data");
    if (data != sourceData.end() && data->is_object()) {
        // The "data" key stays in the stored reply with a null value until it is restored, which
        // the flag records.
        data_ = std::move(*data);
        dataMovedOut_ = true;
    }
    if (error_ != 0) postNetworkAbnormalNotification(error_, message_, hostServerTime_);
}
