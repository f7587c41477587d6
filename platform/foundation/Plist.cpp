#include "platform/foundation/Plist.h"

#include <plist/plist.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/foundation/FileUtil.h"

namespace platform {

namespace {

using json = nlohmann::json;

// Seconds between 1970-01-01 and 2001-01-01, the epoch of plist dates.
constexpr double kPlistDateEpochOffset = 978307200.0;
// Bigger or deeper documents are refused before libplist builds them: it builds and frees
// its trees by recursion, and a stored file must not be able to take the memory.
constexpr int kPlistMaxDepth = 256;
constexpr uint64_t kPlistMaxNodes = 500'000;
constexpr std::size_t kPlistMaxBytes = 32u * 1024u * 1024u;

struct PlistFree {
    void operator()(void* node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

struct PlistCString {
    char* text = nullptr;
    ~PlistCString() { std::free(text); }
};

std::optional<json> plistNodeToJson(plist_t node, int depth) {
    if (node == nullptr || depth > kPlistMaxDepth) return std::nullopt;
    switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            uint8_t v = 0;
            plist_get_bool_val(node, &v);
            return json(v != 0);
        }
        case PLIST_UINT: {
            // libplist keeps signed integers in this node type too.
            uint64_t v = 0;
            plist_get_uint_val(node, &v);
            return json(static_cast<int64_t>(v));
        }
        case PLIST_UID: {
            // An integer like any other, so that writing it back and reading it again
            // keeps its type; only values beyond int64 stay unsigned (and cannot be written).
            uint64_t v = 0;
            plist_get_uid_val(node, &v);
            if (v <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
                return json(static_cast<int64_t>(v));
            return json(v);
        }
        case PLIST_REAL: {
            double v = 0;
            plist_get_real_val(node, &v);
            return json(v);
        }
        case PLIST_STRING: {
            // The pointer form: the copying getter asserts on strings with a NUL inside.
            uint64_t length = 0;
            const char* text = plist_get_string_ptr(node, &length);
            return json(text ? std::string(text, length) : std::string());
        }
        case PLIST_DATA: {
            uint64_t length = 0;
            const char* data = plist_get_data_ptr(node, &length);
            json::binary_t bytes;
            if (data && length > 0) {
                bytes.assign(reinterpret_cast<const uint8_t*>(data),
                             reinterpret_cast<const uint8_t*>(data) + length);
            }
            return json::binary(std::move(bytes));
        }
        case PLIST_DATE: {
            int32_t sec = 0, usec = 0;
            plist_get_date_val(node, &sec, &usec);
            return json(kPlistDateEpochOffset + sec + usec / 1e6);
        }
        case PLIST_ARRAY: {
            json out = json::array();
            uint32_t count = plist_array_get_size(node);
            for (uint32_t i = 0; i < count; ++i) {
                auto item = plistNodeToJson(plist_array_get_item(node, i), depth + 1);
                if (!item) return std::nullopt;
                out.push_back(std::move(*item));
            }
            return out;
        }
        case PLIST_DICT: {
            json out = json::object();
            plist_dict_iter it = nullptr;
            plist_dict_new_iter(node, &it);
            if (it == nullptr) return out;
            bool ok = true;
            for (;;) {
                PlistCString key;
                plist_t value = nullptr;
                plist_dict_next_item(node, it, &key.text, &value);
                if (value == nullptr) break;
                auto item = plistNodeToJson(value, depth + 1);
                if (!item || key.text == nullptr) {
                    ok = false;
                    break;
                }
                out[key.text] = std::move(*item);
            }
            std::free(it);
            if (!ok) return std::nullopt;
            return out;
        }
        default:
            return std::nullopt;
    }
}

// A big-endian unsigned integer of `size` bytes (1 to 8) at `at`; nullopt past the end.
std::optional<uint64_t> bplistUInt(std::string_view bytes, uint64_t at, uint64_t size) {
    if (size == 0 || size > 8 || at > bytes.size() || size > bytes.size() - at) return std::nullopt;
    uint64_t v = 0;
    for (uint64_t i = 0; i < size; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

// The length of the object whose marker is at `at` (the low nibble, or the integer that
// follows a nibble of 15); `at` moves to the object's content.
std::optional<uint64_t> bplistObjectLength(std::string_view bytes, uint64_t& at) {
    auto marker = bplistUInt(bytes, at, 1);
    if (!marker) return std::nullopt;
    ++at;
    if ((*marker & 0x0F) != 0x0F) return *marker & 0x0F;
    auto intMarker = bplistUInt(bytes, at, 1);
    if (!intMarker || (*intMarker & 0xF0) != 0x10 || (*intMarker & 0x0F) > 3) return std::nullopt;
    const uint64_t size = uint64_t{1} << (*intMarker & 0x0F);
    auto length = bplistUInt(bytes, at + 1, size);
    if (length) at += 1 + size;
    return length;
}

// Where a binary plist keeps its objects, read from its trailer; nullopt when the trailer
// is not sound.
struct BplistLayout {
    std::string_view bytes;
    uint64_t offsetSize = 0;
    uint64_t refSize = 0;
    uint64_t objectCount = 0;
    uint64_t topObject = 0;
    uint64_t tableAt = 0;

    // The offset of the object with this index.
    std::optional<uint64_t> objectAt(uint64_t index) const {
        if (index >= objectCount) return std::nullopt;
        return bplistUInt(bytes, tableAt + index * offsetSize, offsetSize);
    }
    // The reference at `at` (an object index).
    std::optional<uint64_t> refAt(uint64_t at) const { return bplistUInt(bytes, at, refSize); }
};

std::optional<BplistLayout> bplistLayout(std::string_view bytes) {
    constexpr uint64_t kTrailer = 32;
    if (bytes.size() < 8 + kTrailer || bytes.substr(0, 8) != "bplist00") return std::nullopt;
    const uint64_t trailer = bytes.size() - kTrailer;
    const auto offsetSize = bplistUInt(bytes, trailer + 6, 1);
    const auto refSize = bplistUInt(bytes, trailer + 7, 1);
    const auto objectCount = bplistUInt(bytes, trailer + 8, 8);
    const auto topObject = bplistUInt(bytes, trailer + 16, 8);
    const auto tableAt = bplistUInt(bytes, trailer + 24, 8);
    if (!offsetSize || !refSize || !objectCount || !topObject || !tableAt || *offsetSize == 0 ||
        *offsetSize > 8 || *refSize == 0 || *refSize > 8 || *tableAt > trailer ||
        *objectCount > (trailer - *tableAt) / *offsetSize)
        return std::nullopt;
    return BplistLayout{bytes, *offsetSize, *refSize, *objectCount, *topObject, *tableAt};
}

// Whether a binary plist holds a dictionary key with a NUL in it. libplist aborts the
// process when such a key is read and offers no way to learn a key's true length, so
// these documents are refused before it builds them. Structure this walk cannot follow is
// left to libplist, which refuses it.
bool bplistHasKeyWithNul(std::string_view bytes) {
    const auto layout = bplistLayout(bytes);
    if (!layout) return false;
    auto stringHasNul = [&](uint64_t at) {
        auto marker = bplistUInt(bytes, at, 1);
        if (!marker) return false;
        const uint64_t kind = *marker >> 4;
        if (kind != 0x5 && kind != 0x6) return false;
        auto length = bplistObjectLength(bytes, at);
        if (!length) return false;
        const uint64_t unit = kind == 0x5 ? 1 : 2;
        if (*length > (bytes.size() - at) / unit) return false;
        for (uint64_t i = 0; i < *length; ++i) {
            if (*bplistUInt(bytes, at + i * unit, unit) == 0) return true;
        }
        return false;
    };
    for (uint64_t index = 0; index < layout->objectCount; ++index) {
        auto at = layout->objectAt(index);
        if (!at) continue;
        auto marker = bplistUInt(bytes, *at, 1);
        if (!marker || (*marker >> 4) != 0xD) continue;
        uint64_t refsAt = *at;
        auto count = bplistObjectLength(bytes, refsAt);
        if (!count || *count > (bytes.size() - refsAt) / layout->refSize) continue;
        for (uint64_t k = 0; k < *count; ++k) {
            auto keyRef = layout->refAt(refsAt + k * layout->refSize);
            auto keyAt = keyRef ? layout->objectAt(*keyRef) : std::nullopt;
            if (keyAt && stringHasNul(*keyAt)) return true;
        }
    }
    return false;
}

// Whether the tree libplist would build from a binary plist stays within the limits.
// libplist builds a fresh node for every reference, so a few hundred bytes whose arrays
// name the same array twice, level after level, unfold into billions of nodes; and it
// builds, and later frees, a tree by recursion. The walk counts the unfolded tree from the
// top object without building it; a reference cycle, or structure the walk cannot follow,
// is refused.
bool bplistWithinLimits(std::string_view bytes) {
    const auto layout = bplistLayout(bytes);
    if (!layout) return false;
    const uint64_t n = layout->objectCount;
    if (layout->topObject >= n) return false;
    constexpr uint64_t kCap = kPlistMaxNodes + 1;  // saturating node counts
    std::vector<uint64_t> nodes(n, 0);             // 0: not counted yet
    std::vector<uint32_t> depths(n, 0);
    std::vector<bool> open(n, false);
    // The references of a container object: where they start and how many (a dictionary
    // holds its keys' references, then its values').
    auto refsOf = [&](uint64_t index, uint64_t& refsAt, uint64_t& count) -> bool {
        auto at = layout->objectAt(index);
        auto marker = at ? bplistUInt(bytes, *at, 1) : std::nullopt;
        if (!marker) return false;
        const uint64_t kind = *marker >> 4;
        count = 0;
        refsAt = *at;
        if (kind != 0xA && kind != 0xB && kind != 0xC && kind != 0xD) return true;
        auto length = bplistObjectLength(bytes, refsAt);
        if (!length) return false;
        count = kind == 0xD ? *length * 2 : *length;
        if (*length > bytes.size() || count > (bytes.size() - refsAt) / layout->refSize)
            return false;
        return true;
    };
    struct Frame {
        uint64_t index, refsAt, count, next;
    };
    std::vector<Frame> stack;
    auto enter = [&](uint64_t index) -> bool {
        if (stack.size() > static_cast<std::size_t>(kPlistMaxDepth)) return false;
        Frame frame{index, 0, 0, 0};
        if (!refsOf(index, frame.refsAt, frame.count)) return false;
        open[index] = true;
        stack.push_back(frame);
        return true;
    };
    if (!enter(layout->topObject)) return false;
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next < frame.count) {
            auto child = layout->refAt(frame.refsAt + frame.next * layout->refSize);
            ++frame.next;
            if (!child || *child >= n || open[*child]) return false;
            if (nodes[*child] == 0 && !enter(*child)) return false;
            continue;
        }
        // Every child is counted: count this object.
        uint64_t total = 1;
        uint32_t depth = 0;
        for (uint64_t k = 0; k < frame.count; ++k) {
            const uint64_t child = *layout->refAt(frame.refsAt + k * layout->refSize);
            total = std::min(kCap, total + nodes[child]);
            depth = std::max(depth, depths[child] + 1);
        }
        if (total >= kCap || depth > static_cast<uint32_t>(kPlistMaxDepth)) return false;
        nodes[frame.index] = total;
        depths[frame.index] = depth;
        open[frame.index] = false;
        stack.pop_back();
    }
    return true;
}

// Whether an XML plist nests its arrays and dictionaries no deeper than the limit and
// holds no more values than the limit, read from its tags alone. Comments and other
// markup are skipped up to their first '>', so the count can only come out higher than
// libplist's, never lower.
bool xmlPlistWithinLimits(std::string_view bytes) {
    int depth = 0;
    uint64_t values = 0;
    auto isContainer = [](std::string_view name) { return name == "array" || name == "dict"; };
    for (std::size_t at = bytes.find('<'); at != std::string_view::npos;
         at = bytes.find('<', at + 1)) {
        const std::size_t end = bytes.find('>', at);
        if (end == std::string_view::npos) break;
        std::string_view tag = bytes.substr(at + 1, end - at - 1);
        if (tag.empty() || tag.front() == '?' || tag.front() == '!') {
            at = end;
            continue;
        }
        const bool closing = tag.front() == '/';
        if (closing) tag.remove_prefix(1);
        const bool selfClosing = !closing && tag.back() == '/';
        const std::string_view name = tag.substr(0, tag.find_first_of(" \t\r\n/"));
        if (closing) {
            if (isContainer(name) && depth > 0) --depth;
        } else if (name != "key" && name != "plist") {
            if (++values > kPlistMaxNodes) return false;
            if (isContainer(name) && !selfClosing && ++depth > kPlistMaxDepth) return false;
        }
        at = end;
    }
    return true;
}

plist_t plistJsonToNode(const json& value, int depth) {
    if (depth > kPlistMaxDepth) return nullptr;
    switch (value.type()) {
        case json::value_t::object: {
            PlistPtr dict(plist_new_dict());
            for (auto it = value.begin(); it != value.end(); ++it) {
                plist_t item = plistJsonToNode(it.value(), depth + 1);
                // libplist takes C strings: a key with a NUL would be cut short.
                if (item == nullptr || it.key().find('\0') != std::string::npos) {
                    if (item) plist_free(item);
                    return nullptr;
                }
                plist_dict_set_item(dict.get(), it.key().c_str(), item);
            }
            return dict.release();
        }
        case json::value_t::array: {
            PlistPtr array(plist_new_array());
            for (const auto& element : value) {
                plist_t item = plistJsonToNode(element, depth + 1);
                if (item == nullptr) return nullptr;
                plist_array_append_item(array.get(), item);
            }
            return array.release();
        }
        case json::value_t::string: {
            // No cutting short at a NUL: such a string has no plist form (XML cannot hold
            // U+0000 and libplist takes C strings).
            const auto& text = value.get_ref<const std::string&>();
            if (text.find('\0') != std::string::npos) return nullptr;
            return plist_new_string(text.c_str());
        }
        case json::value_t::boolean:
            return plist_new_bool(value.get<bool>() ? 1 : 0);
        case json::value_t::number_integer:
            return plist_new_uint(static_cast<uint64_t>(value.get<int64_t>()));
        case json::value_t::number_unsigned: {
            uint64_t v = value.get<uint64_t>();
            if (v > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return nullptr;
            return plist_new_uint(v);
        }
        case json::value_t::number_float:
            return plist_new_real(value.get<double>());
        case json::value_t::binary: {
            const auto& bytes = value.get_binary();
            return plist_new_data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        }
        default:
            return nullptr;
    }
}

}  // namespace

std::optional<nlohmann::json> Plist::parse(std::string_view bytes) {
    if (bytes.empty() || bytes.size() > kPlistMaxBytes) return std::nullopt;
    if (bytes.starts_with("bplist") ? !bplistWithinLimits(bytes) : !xmlPlistWithinLimits(bytes))
        return std::nullopt;
    if (bplistHasKeyWithNul(bytes)) return std::nullopt;
    plist_t root = nullptr;
    plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
    PlistPtr owner(root);
    if (root == nullptr) return std::nullopt;
    return plistNodeToJson(root, 0);
}

std::optional<nlohmann::json> Plist::readFile(const std::string& path) {
    auto bytes = FileUtil::readFile(path);
    if (!bytes) return std::nullopt;
    return parse(*bytes);
}

std::optional<std::string> Plist::toXML(const nlohmann::json& value) {
    PlistPtr root(plistJsonToNode(value, 0));
    if (!root) return std::nullopt;
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(root.get(), &xml, &length);
    if (xml == nullptr) return std::nullopt;
    std::string out(xml, length);
    std::free(xml);
    return out;
}

bool Plist::writeFile(const std::string& path, const nlohmann::json& value, unsigned mode) {
    auto xml = toXML(value);
    return xml && FileUtil::writeAtomically(path, *xml, mode);
}

bool Plist::writeFileLater(const std::string& path, const nlohmann::json& value, unsigned mode) {
    auto xml = toXML(value);
    return xml && FileUtil::writeAtomicallyLater(path, std::move(*xml), mode);
}

}  // namespace platform
