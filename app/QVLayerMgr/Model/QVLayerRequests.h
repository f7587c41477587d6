#pragma once
// The layer request of the older protocol ("v3/loadLayerInfo", connection type 323) and its
// reply reader. Both are reused instances of the per-class cache; the reader's version and
// notice records are made once and refilled in place by every reply (clearData, which the
// cache calls before each reuse, empties them). Main thread only.

#include <memory>
#include <nlohmann/json.hpp>

#include "QVBaseLib/QVJsonProtocol/QVJsonBuilder.h"
#include "QVBaseLib/QVJsonProtocol/QVJsonParser.h"
#include "QVBaseLib/QVNetworkLib/QVNetworkDefines.h"
#include "QVLayerMgr/QVNotification/QVPopupNotificationInfo.h"
#include "QVLayerMgr/QVVersionUpdate/QVLayerVersionUpdateItem.h"

inline constexpr QVConnectionType QVConnectionTypeLoadLayerInfo = 323;
inline constexpr const char KQVLoadLayerInfoPath[] = "v3/loadLayerInfo";

class QVLayerBuilder : public QVJsonBuilder {
  public:
    QVLayerBuilder();
    static std::shared_ptr<QVLayerBuilder> jsonBuilderWithSelfClass();
    // "<session>&<statistics>&packageName=<bundle id>&imageType=<int(scale + 1)>".
    void buildPostData() override;
};

class QVLayerParser : public QVJsonParser {
  public:
    QVLayerParser();
    static std::shared_ptr<QVLayerParser> jsonParserWithSelfClass();

    // Reads the version offer, "serverTime", "giveMePraiseInfo" (then hands the envelope's
    // server time to QVPortMgr), "birthdayInfo" and "notificationInfo", in that order.
    void parseData(const nlohmann::json& data) override;
    void clearData();

    double serverTime() const { return serverTime_; }
    // "birthdayInfo" as sent (null when absent); the birthday kind maps it.
    const nlohmann::json& birthdayModel() const { return birthdayModel_; }
    std::int64_t giveMePraiseInAppShowStatus() const { return giveMePraiseInAppShowStatus_; }
    std::shared_ptr<QVLayerVersionUpdateItem> versionUpdateItem() const { return versionItem_; }
    std::shared_ptr<QVPopupNotificationInfo> popupNotificationInfo() const { return noticeItem_; }

  private:
    double serverTime_ = 0;
    nlohmann::json birthdayModel_;
    std::int64_t giveMePraiseInAppShowStatus_ = 0;
    std::shared_ptr<QVLayerVersionUpdateItem> versionItem_;
    std::shared_ptr<QVPopupNotificationInfo> noticeItem_;
};
