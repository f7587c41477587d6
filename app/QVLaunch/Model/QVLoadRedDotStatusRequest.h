#pragma once
// The red-dot status request ("v3/loadRedDotStatus", older protocol, connection type 322):
// the newest id of the discovery events, the plan list, the announcements and the user's
// experience gold. Builder and parser are reused per class through QVCacheMgr.
//
// Main thread only. The parser keeps its four items for the process: a reply key that is
// missing or not an object leaves its item with the value of an earlier reply.

#include <memory>
#include <optional>
#include <string>

#include "QVBaseLib/QVJsonProtocol/QVJsonBuilder.h"
#include "QVBaseLib/QVJsonProtocol/QVJsonParser.h"
#include "QVBaseLib/QVNetworkLib/QVNetworkDefines.h"

inline constexpr QVConnectionType KQVLoadRedDotStatusConnectionType = 322;

struct QVAccountEventItem {
    std::optional<std::string> experienceGoldId;
};
struct QVDiscoveryEventItem {
    std::optional<std::string> eventId;
};
struct QVQVAnnouncementEventItem {
    std::optional<std::string> announcementId;
};
struct QVPlanListEventItem {
    std::optional<std::string> updateTagId;
};

class QVLoadRedDotStatusBuilder : public QVJsonBuilder {
  public:
    QVLoadRedDotStatusBuilder();
    static std::shared_ptr<QVLoadRedDotStatusBuilder> jsonBuilderWithSelfClass() {
        return jsonBuilderWithClass<QVLoadRedDotStatusBuilder>();
    }
    // "<session>&imageType=<n>&<statistics>&packageName=<bundle id>".
    void buildPostData() override;
    // The image type of the screen-size class: 1-4 as they are, 5 → 6, others → 3.
    static long imageTypeForScreenSizeType(long screenSizeType);
};

class QVLoadRedDotStatusParser : public QVJsonParser {
  public:
    static std::shared_ptr<QVLoadRedDotStatusParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVLoadRedDotStatusParser>();
    }
    void parseData(const nlohmann::json& data) override;

    const std::shared_ptr<QVAccountEventItem>& accountEventItem() const { return account_; }
    const std::shared_ptr<QVDiscoveryEventItem>& discoveryEventItem() const { return discovery_; }
    const std::shared_ptr<QVQVAnnouncementEventItem>& announcementEventItem() const {
        return announcement_;
    }
    const std::shared_ptr<QVPlanListEventItem>& planListEventItem() const { return planList_; }

  private:
    std::shared_ptr<QVAccountEventItem> account_ = std::make_shared<QVAccountEventItem>();
    std::shared_ptr<QVDiscoveryEventItem> discovery_ = std::make_shared<QVDiscoveryEventItem>();
    std::shared_ptr<QVQVAnnouncementEventItem> announcement_ =
        std::make_shared<QVQVAnnouncementEventItem>();
    std::shared_ptr<QVPlanListEventItem> planList_ = std::make_shared<QVPlanListEventItem>();
};
