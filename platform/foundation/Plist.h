#pragma once
// Property lists (libplist) read into, and written from, nlohmann::json values.
//
// Mapping (the same value model the user defaults use):
//   dict    <-> object          array   <-> array
//   string  <-> string          boolean <-> boolean
//   integer <-> integer (int64)
//   real    <-> floating-point number
//   data    <-> binary (nlohmann::json::binary(bytes))
//   date     -> floating-point seconds since 1970 (read only: written back as a real)
//   uid      -> integer (read only; unsigned above INT64_MAX)
//   null, unsigned values above INT64_MAX, and strings or keys holding a NUL have no
//   plist form: writing them fails (never a silently shortened text).
//
// Guarantees: reads accept XML and binary plists; damaged or truncated input (a
// dictionary key holding a NUL among it) gives std::nullopt, never a crash, an abort or an
// exception. A value parse() returned that toXML() can write reads back with the same
// JSON types. Writes produce XML; writeFile() replaces
// the file atomically (see FileUtil). Thread-safe.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class Plist {
  public:
    static std::optional<nlohmann::json> parse(std::string_view bytes);
    static std::optional<nlohmann::json> readFile(const std::string& path);
    static std::optional<std::string> toXML(const nlohmann::json& value);
    static bool writeFile(const std::string& path, const nlohmann::json& value,
                          unsigned mode = 0644);
    // Serializes now and writes later, off the calling thread (FileUtil::
    // writeAtomicallyLater); false when the value has no plist form.
    static bool writeFileLater(const std::string& path, const nlohmann::json& value,
                               unsigned mode = 0644);
};

}  // namespace platform
