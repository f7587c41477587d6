#pragma once
// Reads the config-center reply: the rate-app switch, the advert-strip switch and the web
// domain allow-list. The list is only kept here; the manager hands it on when the reply is
// a success of its own type, so an error reply never replaces the allow-list.
// Main thread only.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "QVBaseLib/QVJsonProtocol/QVJsonParser.h"

struct QVConfigCenterItem {
    std::int64_t showPraiseType = 0;         // "showPraise"
    std::int64_t showAdvertisementType = 0;  // "showAdvertisement"
};

class QVConfigCenterParser : public QVJsonParser {
  public:
    QVConfigCenterParser();

    static std::shared_ptr<QVConfigCenterParser> jsonParserWithSelfClass();

    // Sets both switches (missing or not a number: 0) and keeps "h5DomainNameList" when it
    // is an array.
    void parseData(const nlohmann::json& data) override;
    // Forgets the last reply's list (the cache calls it before reuse).
    void clearData();

    std::shared_ptr<QVConfigCenterItem> configCenterItem() const { return item_; }
    // The last reply's domain list; none when the reply had no array.
    const std::optional<nlohmann::json>& h5DomainNameList() const { return h5DomainNameList_; }

  private:
    std::shared_ptr<QVConfigCenterItem> item_;
    std::optional<nlohmann::json> h5DomainNameList_;
};
