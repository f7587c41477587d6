#pragma once
// The current-assets list of the new protocol: GET "v1/account/assets" with "startIndex" and
// "count" in the query, its reply reader and the records it fills. Amounts and dates are the
// server's texts as sent.
//
// The parser is the reused instance of the per-class cache; its title record is made once
// and refilled in place, and clearData (run each time the cache hands it out) empties the
// entry list, so the list holds one reply's entries only. Main thread only.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "QVBaseLib/QVNetWork/QVBaseParser.h"
#include "QVHome/Model/QVHomePageRequest.h"
#include "QVHome/Model/QVHomeRecords.h"

inline constexpr const char KQVLoadTotalAssetsCurrentPath[] = "v1/account/assets";

// The title row: the current total as sent.
struct QVHomeTotalAssetsTitleItem : QVBaseItem {
    std::string amountTitle;
    // Kept from the reply; nothing on the list opens it.
    std::string linkUrl;
};

// What an entry row shows (the list's rows may be other records).
class QVHomeTotalAssetsCurrentItemProtocol {
  public:
    virtual ~QVHomeTotalAssetsCurrentItemProtocol() = default;
};

// One movement of the current product; indexId is the cursor of the page after it.
struct QVHomeTotalAssetsCurrentItem : QVBaseItem, QVHomeTotalAssetsCurrentItemProtocol {
    std::string indexId;
    std::string currentAssetsId;
    std::string currentAssetsTitle;
    std::string currentAssetsDate;
    // Signed, as displayed; may carry "元".
    std::string currentAssetsAmount;
    std::string investProtocolUrl;
    // 1: the entry has an agreement to show; anything else: none.
    long investmentAgreementType = 0;
};

class QVHomeLoadTotalAssetsCurrentRequest : public QVHomePageRequest {
  public:
    using QVHomePageRequest::QVHomePageRequest;
    static std::shared_ptr<QVHomeLoadTotalAssetsCurrentRequest> initWithStartIndex(
        std::int64_t startIndex, std::int64_t count);

    std::string requestUrl() const override;
};

class QVHomeLoadTotalAssetsCurrentParser : public QVBaseParser {
  public:
    QVHomeLoadTotalAssetsCurrentParser();
    static std::shared_ptr<QVHomeLoadTotalAssetsCurrentParser> jsonParserWithSelfClass();

    // Texts that come as another kind count as missing, except the cursor, which may also
    // be a whole number.
    void parseData(const std::optional<nlohmann::json>& data) override;
    // Empties the entry list.
    void clearData();

    std::shared_ptr<QVHomeTotalAssetsTitleItem> homeTotalAssetsTitleItem() const {
        return homeTotalAssetsTitleItem_;
    }
    const std::vector<std::shared_ptr<QVHomeTotalAssetsCurrentItem>>&
    homeTotalAssetsCurrentItemList() const {
        return homeTotalAssetsCurrentItemList_;
    }
    const std::string& loadAllDataTip() const { return loadAllDataTip_; }
    // 1 shows the list's filter item.
    unsigned long chooseStatus() const { return chooseStatus_; }

  private:
    std::shared_ptr<QVHomeTotalAssetsTitleItem> homeTotalAssetsTitleItem_;
    std::vector<std::shared_ptr<QVHomeTotalAssetsCurrentItem>> homeTotalAssetsCurrentItemList_;
    std::string loadAllDataTip_;
    unsigned long chooseStatus_ = 0;
};
