#pragma once
// Base of the new protocol's payload parsers. A caller takes the feature's parser with its
// jsonParserWithSelfClass(), hands it the response's data with setDataDictionary() and
// reads the parser's properties.
//
// A subclass declares
//     static std::shared_ptr<QVFooParser> jsonParserWithSelfClass() {
//         return jsonParserWithClass<QVFooParser>();
//     }
// and so hands out its one reused instance (kept under KQVJsonParserCacheIdentifier);
// the base's own jsonParserWithSelfClass() returns a new plain parser every time.
// Main thread only.

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "QVBaseLib/QVCache/QVCacheMgr.h"

class QVBaseParser {
  public:
    QVBaseParser() = default;
    virtual ~QVBaseParser() = default;

    static std::shared_ptr<QVBaseParser> jsonParserWithSelfClass();

    // The reused instance of T (a subclass) from the parser cache.
    template <class T>
    static std::shared_ptr<T> jsonParserWithClass() {
        return QVCacheMgr::sharedCacheMgr().objectFromCache<T>(KQVJsonParserCacheIdentifier);
    }

    // Stores the payload (none included), then calls parseData with it.
    void setDataDictionary(const std::optional<nlohmann::json>& dataDictionary);
    const std::optional<nlohmann::json>& dataDictionary() const { return dataDictionary_; }

    // The hook; the base does nothing. A value that is not an object is the subclass's
    // concern.
    virtual void parseData(const std::optional<nlohmann::json>& data);

  private:
    std::optional<nlohmann::json> dataDictionary_;
};
