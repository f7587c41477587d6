#pragma once
// The shake reward: GET "v1/operation/shake" (no parameters) and its answer record.
//
// The answer's "yesterdayEarnings" (a number) is kept as display text "<grouped, two
// decimals>元" (12.3 → "12.30元", 1234.5 → "1,234.50元"); without the key the field stays
// empty. Main thread only.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "QVBaseLib/QVNetWork/QVBaseParser.h"
#include "QVBaseLib/QVNetWork/QVBaseRequest.h"

inline constexpr const char KQVShakeRequestPath[] = "v1/operation/shake";

class QVShakeJsonRequest : public QVBaseRequest {
  public:
    std::string requestUrl() const override { return KQVShakeRequestPath; }
};

class QVShakeJasonParser : public QVBaseParser {
  public:
    // A record read from the answer's "data" object.
    static std::shared_ptr<QVShakeJasonParser> parserWithDictionary(const nlohmann::json& data);
    void parseData(const std::optional<nlohmann::json>& data) override;

    // 1: an event is shown.
    std::int64_t eventStatus = 0;
    // 0, 1, 2: "shake<n>.mp3"; anything else: no sound.
    std::int64_t soundType = 0;
    std::string yesterdayIncomeTitle;
    std::string yesterdayEarnings;
    std::string eventTitle;
    std::string eventDescription;
    std::string eventLinkUrl;
    std::string eventImgUrl;
};

// "12.30元" for the answer's number (exact for amounts in whole fen).
std::string QVShakeEarningsText(const nlohmann::json& value);
