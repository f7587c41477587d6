#pragma once
// QVHomePageRequest
// A GET of the new protocol for one page of an account list: "startIndex" (the cursor, 0
// for the first page) and "count" in the query, as numbers. Each list's request names its
// path.
//
// QVHomeReplyText and QVHomeReplyCursor read the values these lists' replies carry.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "QVBaseLib/QVNetWork/QVBaseRequest.h"

class QVHomePageRequest : public QVBaseRequest {
  public:
    QVHomePageRequest(std::int64_t startIndex, std::int64_t count);

    // {"startIndex": n, "count": n} as numbers.
    std::optional<nlohmann::json> requestParameters() const override;

    std::int64_t startIndex() const { return startIndex_; }
    std::int64_t count() const { return count_; }

  private:
    std::int64_t startIndex_;
    std::int64_t count_;
};

// Only a string counts; a value of another kind, or no object at all, is missing ("").
std::string QVHomeReplyText(const nlohmann::json& object, const char* key);
// An entry's "startIndex", which may come as a string or as a whole number; "" otherwise.
std::string QVHomeReplyCursor(const nlohmann::json& object);
