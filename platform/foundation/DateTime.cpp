/*
 * Formats, parses and calculates dates with ICU. The device's locale and zone sit in one shared,
 * mutex-guarded record with a change counter. Formatters and calendars hold optional overrides
 * beside a cached ICU object, which is built at first use and replaced when an override changes
 * or, if they follow the device, when the counter has moved. Results pass through these caches
 * even in const methods, and ICU failures come back as empty, null, zero or unchanged values.
 * Seconds become ICU's milliseconds at the boundary.
 */
#include "platform/foundation/DateTime.h"

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/ucal.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <mutex>

#include "platform/foundation/IcuText.h"

namespace platform {
namespace {

// The mutex guards both texts. The counter is atomic so that a cached object can check for changes
// without locking; setters raise it after storing the text, so whoever sees the new number also
// reads the new text.
struct DeviceSettings {
    std::mutex mutex;
    std::string locale;  // empty: the host's
    std::string zone;    // empty: the host's
    std::atomic<std::uint64_t> generation{1};
};

DeviceSettings& settings() {
    static DeviceSettings instance;
    return instance;
}

using icutext::toUnicode;
using icutext::toUtf8;

// Remembered from the first call, so a later change of ICU's default locale does not show here. It
// runs under the settings mutex and therefore must not call back into the device getters or
// setters.
std::string hostLocale() {
    static const std::string id = icu::Locale::getDefault().getName();
    return id;
}

std::string hostZone() {
    static const std::string id = [] {
        std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::detectHostTimeZone());
        icu::UnicodeString name;
        return zone ? toUtf8(zone->getID(name)) : std::string("UTC");
    }();
    return id;
}

// A zone for the id, nullptr when ICU does not know it.
std::unique_ptr<icu::TimeZone> makeZone(std::string_view id) {
    // For an id it does not know, ICU returns a substitute zone rather than null, so the id of the
    // result has to be compared with the unknown-zone id. An empty id ends as nullptr too, which
    // is why the setters test for "" first.
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(toUnicode(id)));
    icu::UnicodeString name;
    if (!zone || zone->getID(name) == UNICODE_STRING_SIMPLE(UCAL_UNKNOWN_ZONE_ID)) return nullptr;
    return zone;
}

std::unique_ptr<icu::TimeZone> zoneOrDevice(const std::string& overrideId) {
    auto zone = makeZone(overrideId.empty() ? deviceTimeZone() : overrideId);
    // getGMT() hands out ICU's own object, so it is cloned: callers release the result to an ICU
    // object that will delete it.
    if (!zone) zone.reset(icu::TimeZone::getGMT()->clone());
    return zone;
}

icu::Locale localeOrDevice(const std::string& overrideId) {
    return icu::Locale::createCanonical((overrideId.empty() ? deviceLocale() : overrideId).c_str());
}

}  // namespace

// Shared bookkeeping of objects that follow the device settings until overridden; outside
// the anonymous namespace, as DateFormatter::Impl and Calendar::Impl hold one.
struct Follower {
    std::string localeOverride;
    std::string zoneOverride;
    // The counter starts at 1, so 0 matches no real generation.
    std::uint64_t builtGeneration = 0;
    bool dirty = true;

    // With one override still empty the object depends on the device: built at generation 1, it is
    // stale once a setter moves the counter to 2. With both overrides set, device changes are
    // ignored and only dirty counts.
    bool needsRebuild() const {
        if (dirty) return true;
        bool followsDevice = localeOverride.empty() || zoneOverride.empty();
        return followsDevice && builtGeneration != settings().generation.load();
    }
    void built() {
        dirty = false;
        builtGeneration = settings().generation.load();
    }
};

namespace {

constexpr double kMillis = 1000.0;

}  // namespace

// The text is stored unchecked, unlike a zone id. Setting the same locale again still raises the
// counter and makes following objects rebuild.
void setDeviceLocale(std::string_view localeId) {
    auto& s = settings();
    std::lock_guard lock(s.mutex);
    s.locale = std::string(localeId);
    s.generation.fetch_add(1);
}

bool setDeviceTimeZone(std::string_view zoneId) {
    // Checked before the lock is taken, so a refused id changes neither the stored zone nor the
    // counter.
    if (!zoneId.empty() && !makeZone(zoneId)) return false;
    auto& s = settings();
    std::lock_guard lock(s.mutex);
    s.zone = std::string(zoneId);
    s.generation.fetch_add(1);
    return true;
}

std::uint64_t deviceSettingsGeneration() { return settings().generation.load(); }

std::string deviceLocale() {
    auto& s = settings();
    std::lock_guard lock(s.mutex);
    return s.locale.empty() ? hostLocale() : s.locale;
}

std::string deviceTimeZone() {
    auto& s = settings();
    std::lock_guard lock(s.mutex);
    return s.zone.empty() ? hostZone() : s.zone;
}

// ---- DateFormatter

struct DateFormatter::Impl {
    std::string pattern;
    mutable Follower follow;
    mutable std::unique_ptr<icu::SimpleDateFormat> format;

    // Returns the cached formatter or builds a new one; the pointer stays owned by this object and
    // is good until the next rebuild. On failure dirty is not cleared and the cache is emptied, so
    // the next call tries again.
    icu::SimpleDateFormat* get() const {
        if (!follow.needsRebuild() && format) return format.get();
        UErrorCode status = U_ZERO_ERROR;
        auto made = std::make_unique<icu::SimpleDateFormat>(
            toUnicode(pattern), localeOrDevice(follow.localeOverride), status);
        if (U_FAILURE(status)) {
            format.reset();
            return nullptr;
        }
        // ICU takes ownership of the zone, hence release().
        made->adoptTimeZone(zoneOrDevice(follow.zoneOverride).release());
        made->setLenient(false);
        format = std::move(made);
        follow.built();
        return format.get();
    }
};

DateFormatter::DateFormatter(std::string_view pattern) : impl_(std::make_unique<Impl>()) {
    impl_->pattern = std::string(pattern);
}
DateFormatter::~DateFormatter() = default;
// A moved-from formatter has no Impl, so it may only be destroyed or assigned to.
DateFormatter::DateFormatter(DateFormatter&&) noexcept = default;
DateFormatter& DateFormatter::operator=(DateFormatter&&) noexcept = default;

void DateFormatter::setPattern(std::string_view pattern) {
    if (pattern == impl_->pattern) return;
    impl_->pattern = std::string(pattern);
    impl_->follow.dirty = true;
}

const std::string& DateFormatter::pattern() const { return impl_->pattern; }

void DateFormatter::setLocale(std::string_view localeId) {
    impl_->follow.localeOverride = std::string(localeId);
    impl_->follow.dirty = true;
}

bool DateFormatter::setTimeZone(std::string_view zoneId) {
    // Validated first: a refused id leaves the former override and the cached formatter in use.
    if (!zoneId.empty() && !makeZone(zoneId)) return false;
    impl_->follow.zoneOverride = std::string(zoneId);
    impl_->follow.dirty = true;
    return true;
}

std::string DateFormatter::format(double secondsSince1970) const {
    if (impl_->pattern.empty() || !std::isfinite(secondsSince1970)) return {};
    auto* f = impl_->get();
    if (f == nullptr) return {};
    icu::UnicodeString out;
    f->format(secondsSince1970 * kMillis, out);
    return toUtf8(out);
}

std::optional<double> DateFormatter::parse(std::string_view text) const {
    if (impl_->pattern.empty() || text.empty()) return std::nullopt;
    auto* f = impl_->get();
    if (f == nullptr) return std::nullopt;
    icu::UnicodeString input = toUnicode(text);
    icu::ParsePosition position(0);
    UDate when = f->parse(input, position);
    // ICU stops where the pattern ends and reports success, so the end position is compared too:
    // "2024-01-02x" under "yyyy-MM-dd" stops at 10 of 11 and is refused. Both numbers count UTF-16
    // units.
    if (position.getErrorIndex() >= 0 || position.getIndex() != input.length()) return std::nullopt;
    return when / kMillis;
}

// Builds a fresh ICU formatter per call; for many dates, keeping one DateFormatter is cheaper.
std::string formatDate(double secondsSince1970, std::string_view pattern) {
    return DateFormatter(pattern).format(secondsSince1970);
}

std::optional<double> parseDate(std::string_view text, std::string_view pattern) {
    return DateFormatter(pattern).parse(text);
}

// ---- Calendar

struct Calendar::Impl {
    mutable Follower follow;
    mutable std::unique_ptr<icu::Calendar> calendar;

    icu::Calendar* get() const {
        if (!follow.needsRebuild() && calendar) return calendar.get();
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Calendar> made(
            icu::Calendar::createInstance(zoneOrDevice(follow.zoneOverride).release(),
                                          localeOrDevice(follow.localeOverride), status));
        if (U_FAILURE(status) || !made) {
            calendar.reset();
            return nullptr;
        }
        calendar = std::move(made);
        follow.built();
        return calendar.get();
    }

    // The calendar set to the instant, or nullptr.
    icu::Calendar* at(double seconds) const {
        // The calendar is set anew from the given instant on each call, so what an earlier method
        // left in it does not matter. The pointer is the shared cached calendar, and callers go on
        // to change it in place.
        auto* c = get();
        if (c == nullptr || !std::isfinite(seconds)) return nullptr;
        UErrorCode status = U_ZERO_ERROR;
        c->setLenient(true);
        c->setTime(seconds * kMillis, status);
        return U_SUCCESS(status) ? c : nullptr;
    }
};

Calendar::Calendar() : impl_(std::make_unique<Impl>()) {}
Calendar::~Calendar() = default;
Calendar::Calendar(Calendar&&) noexcept = default;
Calendar& Calendar::operator=(Calendar&&) noexcept = default;

void Calendar::setLocale(std::string_view localeId) {
    impl_->follow.localeOverride = std::string(localeId);
    impl_->follow.dirty = true;
}

bool Calendar::setTimeZone(std::string_view zoneId) {
    if (!zoneId.empty() && !makeZone(zoneId)) return false;
    impl_->follow.zoneOverride = std::string(zoneId);
    impl_->follow.dirty = true;
    return true;
}

DateComponents Calendar::components(double secondsSince1970) const {
    DateComponents parts;
    auto* c = impl_->at(secondsSince1970);
    if (c == nullptr) return parts;
    // ICU calls do nothing once status holds a failure, so one check after the last read covers
    // them all.
    UErrorCode status = U_ZERO_ERROR;
    parts.year = c->get(UCAL_YEAR, status);
    // ICU counts months from 0, so January is 0 there and 1 here.
    parts.month = c->get(UCAL_MONTH, status) + 1;
    parts.day = c->get(UCAL_DATE, status);
    parts.hour = c->get(UCAL_HOUR_OF_DAY, status);
    parts.minute = c->get(UCAL_MINUTE, status);
    parts.second = c->get(UCAL_SECOND, status);
    parts.weekday = c->get(UCAL_DAY_OF_WEEK, status);
    if (U_FAILURE(status)) return {};
    return parts;
}

std::optional<double> Calendar::date(const DateComponents& parts) const {
    auto* c = impl_->get();
    if (c == nullptr) return std::nullopt;
    // Drops what the previous call left in the shared calendar, milliseconds included.
    c->clear();
    // Strict mode makes getTime() fail for 30 February instead of rolling into March. Lenient mode
    // is restored before the status check, so a failure cannot leave the calendar strict.
    c->setLenient(false);
    c->set(parts.year, parts.month - 1, parts.day, parts.hour, parts.minute, parts.second);
    UErrorCode status = U_ZERO_ERROR;
    UDate when = c->getTime(status);
    c->setLenient(true);
    if (U_FAILURE(status)) return std::nullopt;
    return when / kMillis;
}

double Calendar::addingDays(double secondsSince1970, long days) const {
    auto* c = impl_->at(secondsSince1970);
    if (c == nullptr) return secondsSince1970;
    UErrorCode status = U_ZERO_ERROR;
    c->add(UCAL_DATE, static_cast<int32_t>(days), status);
    UDate when = c->getTime(status);
    return U_SUCCESS(status) ? when / kMillis : secondsSince1970;
}

// ICU clamps the day, so steps do not add up: 31 January 2024 plus one month is 29 February, and
// one more gives 29 March, whereas adding two at once gives 31 March.
double Calendar::addingMonths(double secondsSince1970, long months) const {
    auto* c = impl_->at(secondsSince1970);
    if (c == nullptr) return secondsSince1970;
    UErrorCode status = U_ZERO_ERROR;
    c->add(UCAL_MONTH, static_cast<int32_t>(months), status);
    UDate when = c->getTime(status);
    return U_SUCCESS(status) ? when / kMillis : secondsSince1970;
}

double Calendar::startOfDay(double secondsSince1970) const {
    auto* c = impl_->at(secondsSince1970);
    if (c == nullptr) return secondsSince1970;
    // All four fields are needed, as setting the hour leaves the smaller ones alone: 13:45:30.250
    // must become 00:00:00.000.
    c->set(UCAL_HOUR_OF_DAY, 0);
    c->set(UCAL_MINUTE, 0);
    c->set(UCAL_SECOND, 0);
    c->set(UCAL_MILLISECOND, 0);
    UErrorCode status = U_ZERO_ERROR;
    UDate when = c->getTime(status);
    return U_SUCCESS(status) ? when / kMillis : secondsSince1970;
}

// Counts full day steps from the first instant, not midnights passed: 23:00 to 01:00 the next day
// is 0, and noon to noon is 1 even when a clock change makes it 23 hours. A failure also gives 0.
long Calendar::daysBetween(double from, double to) const {
    auto* c = impl_->at(from);
    if (c == nullptr || !std::isfinite(to)) return 0;
    UErrorCode status = U_ZERO_ERROR;
    int32_t days = c->fieldDifference(to * kMillis, UCAL_DATE, status);
    return U_SUCCESS(status) ? days : 0;
}

int Calendar::daysInMonth(int year, int month) {
    switch (month) {
        case 1:
        case 3:
        case 5:
        case 7:
        case 8:
        case 10:
        case 12:
            return 31;
        case 4:
        case 6:
        case 9:
        case 11:
            return 30;
        case 2:
            // Century years are leap only when divisible by 400: 2000 has 29 days, 1900 has 28.
            return (year % 4 == 0 && (year % 100 != 0 || year % 400 == 0)) ? 29 : 28;
        default:
            return 0;
    }
}

}  // namespace platform
