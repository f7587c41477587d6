#include "platform/foundation/Plist.h"

#include <plist/plist.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>

#include "platform/foundation/FileUtil.h"

namespace platform {

namespace {

using json = nlohmann::json;

// Seconds between 1970-01-01 and 2001-01-01, the epoch of plist dates.
constexpr double kPlistDateEpochOffset = 978307200.0;
// Deeper documents are refused rather than risking the stack.
constexpr int kPlistMaxDepth = 256;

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
            uint64_t v = 0;
            plist_get_uid_val(node, &v);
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

plist_t plistJsonToNode(const json& value, int depth) {
    if (depth > kPlistMaxDepth) return nullptr;
    switch (value.type()) {
        case json::value_t::object: {
            PlistPtr dict(plist_new_dict());
            for (auto it = value.begin(); it != value.end(); ++it) {
                plist_t item = plistJsonToNode(it.value(), depth + 1);
                if (item == nullptr) return nullptr;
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
        case json::value_t::string:
            return plist_new_string(value.get_ref<const std::string&>().c_str());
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
    if (bytes.empty() || bytes.size() > std::numeric_limits<uint32_t>::max()) return std::nullopt;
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

}  // namespace platform
