/*
 * Keeps one property list file in memory as a JSON object and reads its values with loose type
 * conversion. The typed getters go through objectForKey, which hands out a copy under the lock,
 * and the typed setters through setObject, which marks the object dirty. Changes reach the file
 * when synchronize is called; load replaces the values and drops what was not synchronized. mutex_
 * guards values_, path_ and dirty_, while writeMutex_ orders whole synchronize calls and is taken
 * first.
 */
#include "platform/foundation/UserDefaults.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>

#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Plist.h"
#include "platform/foundation/ProcessState.h"
#include "platform/foundation/Sandbox.h"

namespace platform {

namespace {

using json = nlohmann::json;

// Worked out anew on each call, so a change of home or bundle identifier is noticed by
// standardUserDefaults.
std::string defaultsStandardPath() {
    return FileUtil::join(Sandbox::preferencesPath(), Sandbox::bundleIdentifier() + ".plist");
}

// The leading decimal number of a string after white space, as the phone's string
// number readers take it; 0 when there is none.
double defaultsLeadingNumber(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    std::size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        // The exponent is accepted only if a digit follows, so "1e" and "1e+" both read as 1.
        std::size_t e = i + 1;
        if (e < text.size() && (text[e] == '+' || text[e] == '-')) ++e;
        if (e < text.size() && std::isdigit(static_cast<unsigned char>(text[e]))) {
            i = e;
            while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
        }
    }
    std::string number = text.substr(start, i - start);
    // std::from_chars takes a leading minus but not a plus.
    if (!number.empty() && number.front() == '+') number.erase(0, 1);
    double value = 0;
    auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    (void)ptr;
    // A lone sign, empty text and a number out of double's range such as "1e999" all end as 0.
    return ec == std::errc() ? value : 0.0;
}

// The leading decimal integer of a string after white space; 0 when there is none,
// clamped at the int64 limits.
std::int64_t defaultsLeadingInteger(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::uint64_t magnitude = 0;
    const std::uint64_t limit = negative ? 9223372036854775808u : 9223372036854775807u;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        magnitude = magnitude * 10 + static_cast<std::uint64_t>(text[i] - '0');
        if (magnitude >= limit) {
            magnitude = limit;
            break;
        }
    }
    if (!negative) return static_cast<std::int64_t>(magnitude);
    // The lowest int64 has no positive counterpart, so it is returned directly and not made by
    // negating.
    return magnitude == limit ? std::numeric_limits<std::int64_t>::min()
                              : -static_cast<std::int64_t>(magnitude);
}

// Converting a double outside the target range is undefined in C++, so the limits are tested
// first. The constant is 2^63 as a double, one above the largest int64, hence ">=". Values in
// range lose their fraction towards zero: -2.9 gives -2.
std::int64_t defaultsClampToInt64(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
    if (v <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(v);
}

// Runs the full conversion to XML and drops the text, so the cost grows with the size of the
// value.
bool defaultsHasPlistForm(const json& value) { return Plist::toXML(value).has_value(); }

}  // namespace

// One object serves the whole process and is pointed at another file when the standard path
// changes, so references held by callers stay valid but then show the new file's values.
UserDefaults& UserDefaults::standardUserDefaults() {
    static UserDefaults standard(defaultsStandardPath());
    std::string path = defaultsStandardPath();
    {
        // The lock ends with this block because load takes the same mutex, which a thread cannot
        // lock twice.
        std::lock_guard lock(standard.mutex_);
        if (standard.path_ == path) return standard;
    }
    standard.load(path);
    return standard;
}

void UserDefaults::resetStandardUserDefaults() {
    // The explicit load reads the file even when the path is unchanged, a case in which
    // standardUserDefaults alone would keep the values in memory.
    standardUserDefaults().load(defaultsStandardPath());
}

UserDefaults::UserDefaults(std::string plistPath) { load(plistPath); }

void UserDefaults::load(const std::string& plistPath) {
    // The file is read before the lock is taken, so other threads are not held up by the disk. A
    // missing file or one whose top level is not a dictionary gives an empty object.
    auto stored = Plist::readFile(plistPath);
    std::lock_guard lock(mutex_);
    path_ = plistPath;
    values_ = stored && stored->is_object() ? std::move(*stored) : json::object();
    dirty_ = false;
}

// Returns a copy, so the caller can use the value after the lock is gone and later changes do not
// touch it.
std::optional<json> UserDefaults::objectForKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return *it;
}

bool UserDefaults::setObject(const json& value, const std::string& key) {
    // Null means removal and is handled before the lock, since removeObjectForKey takes it itself.
    if (value.is_null()) {
        removeObjectForKey(key);
        return true;
    }
    // A refused value leaves the old one in place and the object's dirty mark as it was.
    if (!defaultsHasPlistForm(value)) return false;
    std::lock_guard lock(mutex_);
    values_[key] = value;
    dirty_ = true;
    return true;
}

void UserDefaults::removeObjectForKey(const std::string& key) {
    std::lock_guard lock(mutex_);
    // Removing a key that is not there changes nothing and so causes no write.
    if (values_.erase(key) > 0) dirty_ = true;
}

std::optional<std::string> UserDefaults::stringForKey(const std::string& key) const {
    auto value = objectForKey(key);
    if (!value) return std::nullopt;
    if (value->is_string()) return value->get<std::string>();
    // Integers go first so that the next test is left with floating-point numbers, which keep
    // their JSON form: 2.0 becomes "2.0", not "2".
    if (value->is_number_integer()) return std::to_string(value->get<std::int64_t>());
    if (value->is_number()) return value->dump();
    if (value->is_boolean()) return value->get<bool>() ? "1" : "0";
    return std::nullopt;
}

std::int64_t UserDefaults::integerForKey(const std::string& key) const {
    auto value = objectForKey(key);
    if (!value) return 0;
    if (value->is_number_integer()) return value->get<std::int64_t>();
    if (value->is_number_float()) return defaultsClampToInt64(value->get<double>());
    if (value->is_boolean()) return value->get<bool>() ? 1 : 0;
    // Text is read up to the first character that is not a digit, so "42abc" gives 42 and "3.9"
    // gives 3.
    if (value->is_string()) return defaultsLeadingInteger(value->get<std::string>());
    return 0;
}

double UserDefaults::doubleForKey(const std::string& key) const {
    auto value = objectForKey(key);
    if (!value) return 0;
    if (value->is_number()) return value->get<double>();
    if (value->is_boolean()) return value->get<bool>() ? 1 : 0;
    if (value->is_string()) return defaultsLeadingNumber(value->get<std::string>());
    return 0;
}

bool UserDefaults::boolForKey(const std::string& key) const {
    auto value = objectForKey(key);
    if (!value) return false;
    if (value->is_boolean()) return value->get<bool>();
    if (value->is_number_integer()) return value->get<std::int64_t>() != 0;
    if (value->is_number()) return value->get<double>() != 0;
    // Skips blanks, one sign and leading zeros, then judges by the next character alone: " +007"
    // is true through '7', "yes" through 'y', while "no" and "000" are false. "0.5" is false too,
    // as the dot decides, although doubleForKey reads it as 0.5.
    if (value->is_string()) {
        const auto& text = value->get_ref<const std::string&>();
        std::size_t i = 0;
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        while (i < text.size() && text[i] == '0') ++i;
        if (i >= text.size()) return false;
        char c = text[i];
        return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
    }
    return false;
}

std::optional<std::vector<std::uint8_t>> UserDefaults::dataForKey(const std::string& key) const {
    auto value = objectForKey(key);
    // Text is not converted here; a string value gives no data.
    if (!value || !value->is_binary()) return std::nullopt;
    const auto& bytes = value->get_binary();
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

std::optional<json> UserDefaults::arrayForKey(const std::string& key) const {
    auto value = objectForKey(key);
    if (!value || !value->is_array()) return std::nullopt;
    return value;
}

std::optional<json> UserDefaults::dictionaryForKey(const std::string& key) const {
    auto value = objectForKey(key);
    if (!value || !value->is_object()) return std::nullopt;
    return value;
}

void UserDefaults::setBool(bool value, const std::string& key) { setObject(json(value), key); }

void UserDefaults::setInteger(std::int64_t value, const std::string& key) {
    setObject(json(value), key);
}

void UserDefaults::setDouble(double value, const std::string& key) { setObject(json(value), key); }

bool UserDefaults::synchronize() {
    // Held for the whole call, so two threads hand over their snapshots in the order they were
    // taken and an older one cannot replace a newer one.
    std::lock_guard writeLock(writeMutex_);
    json snapshot;
    std::string path;
    {
        std::lock_guard lock(mutex_);
        if (!dirty_) return true;
        snapshot = values_;
        path = path_;
        // Cleared before the write, not after: a change made while the write is being handed over
        // sets it again and is picked up by the next call.
        dirty_ = false;
    }
    // The disk write (and its fsync) happens on the file writer's queue; readers of the
    // file in this process see the new bytes at once. A folder that cannot be made fails
    // here, while the caller can still hear of it.
    if (FileUtil::createDirectories(std::filesystem::path(path).parent_path().string()) &&
        Plist::writeFileLater(path, snapshot, 0600))
        return true;
    std::lock_guard lock(mutex_);
    // Marks the values as unsaved again so that a later call retries, unless load has switched to
    // another file meanwhile; the failed snapshot does not belong to that one.
    if (path == path_) dirty_ = true;
    return false;
}

// The copy includes changes that have not been synchronized yet.
json UserDefaults::dictionaryRepresentation() const {
    std::lock_guard lock(mutex_);
    return values_;
}

std::string UserDefaults::path() const {
    std::lock_guard lock(mutex_);
    return path_;
}

namespace {
// Unsynchronized changes go; the next process reads the file again.
[[maybe_unused]] const bool kUserDefaultsStateRegistered =
    ProcessState::addResetStep(ProcessState::Stage::Last, "platform::UserDefaults",
                               [] { UserDefaults::resetStandardUserDefaults(); });
}  // namespace

}  // namespace platform
