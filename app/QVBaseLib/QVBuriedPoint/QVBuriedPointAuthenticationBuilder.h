#pragma once
// The collector's authentication request ("report/access"): a form body of the user id,
// the app key, a random request id and the protocol version.
//
// Reused per class (jsonBuilderWithSelfClass); main thread.

#include <cstdint>
#include <memory>
#include <string>

#include "QVBaseLib/QVJsonProtocol/QVJsonBuilder.h"

inline constexpr const char KQVBuriedPointAuthenticationPath[] = "report/access";

class QVBuriedPointAuthenticationBuilder : public QVJsonBuilder {
  public:
    static std::shared_ptr<QVBuriedPointAuthenticationBuilder> jsonBuilderWithSelfClass() {
        return jsonBuilderWithClass<QVBuriedPointAuthenticationBuilder>();
    }

    using QVJsonBuilder::buildPostData;
    // requestURL = rootUrl + "report/access";
    // body "userid=<id>&appKey=<key>&rid=<n>&version=<%f>". The two texts are form-escaped,
    // which leaves the collector's plain ids and keys as they are.
    void buildPostData(const std::string& rootUrl, const std::string& userId,
                       const std::string& appKey, std::int64_t rid, double version);
};
