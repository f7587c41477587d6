#include "QVBaseLib/QVBuriedPoint/QVBuriedPoint.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "QVBaseLib/QVNetworkLib/QVNetInterface.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/KeyValueStore.h"
#include "platform/foundation/ProcessState.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UUID.h"

namespace {

// Milliseconds since 1970 on the main loop's clock, rounded down.
std::int64_t nowMilliseconds() {
    return static_cast<std::int64_t>(std::floor(platform::RunLoop::main().now() * 1000.0));
}

std::string orEmpty(const std::optional<std::string>& text) { return text ? *text : std::string(); }

bool isTrue(const nlohmann::json& value) {
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_number()) return value.get<double>() != 0;
    return false;
}

}  // namespace

QVBuriedPoint::QVBuriedPoint() = default;
QVBuriedPoint::~QVBuriedPoint() = default;

std::shared_ptr<QVBuriedPoint> QVBuriedPoint::sharedInstance() {
    // Dropped with its requests and its scheduled look; work in flight may still hold it.
    return platform::sharedInstance<QVBuriedPoint>(
        "QVBuriedPoint", [] { return std::make_shared<QVBuriedPoint>(); },
        [](QVBuriedPoint& client) {
            client.clearInFlight();
            if (client.pollTask_) platform::RunLoop::main().cancel(client.pollTask_);
            client.pollTask_ = 0;
            QVNetInterface::sharedNetInterface().removeConnectionItem(&client);
        });
}

void QVBuriedPoint::setUserId(const std::string& userId) {
    QVBuriedPointConfig::sharedInstance().setUserId(userId);
}

void QVBuriedPoint::setNetType(const std::string& netType) {
    QVBuriedPointConfig::sharedInstance().setNetType(netType);
}

void QVBuriedPoint::setLatitude(double latitude, double longitude) {
    auto& config = QVBuriedPointConfig::sharedInstance();
    config.setLatitude(latitude);
    config.setLongitude(longitude);
}

void QVBuriedPoint::setLocation(const QVLocation& location) {
    setLatitude(location.coordinate.latitude, location.coordinate.longitude);
}

void QVBuriedPoint::event(const std::optional<std::string>& module,
                          const std::optional<std::string>& eventId) {
    event(module, eventId, std::nullopt);
}

void QVBuriedPoint::event(const std::optional<std::string>& module,
                          const std::optional<std::string>& eventId,
                          const std::optional<std::string>& content) {
    if (!module || module->empty() || !eventId || eventId->empty()) return;
    auto client = sharedInstance();
    if (!client->isModuleEnabled(*module)) return;
    client->handleBuriedPointInsertDataEvent(*module, *eventId, orEmpty(content));
}

void QVBuriedPoint::addViewDataToWareHouseOpen(const std::string& pageName,
                                               std::uint64_t withType) {
    sharedInstance()->openViewDataForSaveToWareHouse(pageName, withType);
}

void QVBuriedPoint::addViewDataToWareHouseClose(const std::string& pageName,
                                                std::uint64_t withType) {
    sharedInstance()->closeViewDataForSaveToWareHouse(pageName, withType);
}

std::shared_ptr<platform::KeyValueStore> QVBuriedPoint::keyValueStoreMgr() {
    if (store_) return store_;
    const std::string documents = platform::Sandbox::documentsPath();
    platform::FileUtil::createDirectories(documents);
    auto store = platform::KeyValueStore::open(
        platform::FileUtil::join(documents, KQVBuriedPointDatabaseName));
    if (!store) return nullptr;
    for (const char* table :
         {KQVBuriedPointAuthenticationParameterTable, KQVBuriedPointAuthenticationTable,
          KQVBuriedPointDataUploadTable, KQVBuriedPointViewTable}) {
        store->createTable(table);
    }
    store_ = std::move(store);
    return store_;
}

bool QVBuriedPoint::isModuleEnabled(const std::string& module) {
    auto store = keyValueStoreMgr();
    if (!store) return false;
    auto value = store->getObject(KQVBuriedPointAuthenticationTable, module);
    if (!value) return false;
    if (value->is_array()) return !value->empty() && isTrue(value->front());
    return isTrue(*value);
}

// A number no row of the table holds: one past the largest id seen, never reused while the
// client lives (a reused id could alias a row that an upload in flight will delete).
std::string QVBuriedPoint::nextRowId(const std::string& table) {
    auto found = nextRowIds_.find(table);
    if (found == nextRowIds_.end()) {
        std::int64_t largest = 0;
        if (auto store = keyValueStoreMgr()) {
            for (const auto& item : store->getAllItems(table)) {
                std::int64_t id = 0;
                auto [end, ec] =
                    std::from_chars(item.id.data(), item.id.data() + item.id.size(), id);
                if (ec == std::errc() && end == item.id.data() + item.id.size())
                    largest = std::max(largest, id);
            }
        }
        found = nextRowIds_.emplace(table, largest + 1).first;
    }
    return std::to_string(found->second++);
}

nlohmann::json QVBuriedPoint::eventRecord(const std::string& module, const std::string& eventId,
                                          const std::string& content) {
    auto& config = QVBuriedPointConfig::sharedInstance();
    const std::string advertising = handleGetIdentifierForAdvertising();
    const std::string userId = orEmpty(config.userId());
    const std::string netType = orEmpty(config.netType());
    return {
        {"module", module},
        {"activityType", eventId},
        {"userId", userId.empty() ? advertising : userId},
        {"tempUid", advertising},
        {"occurrenceTime", nowMilliseconds()},
        {"latitude", config.latitude()},
        {"longitude", config.longitude()},
        {"ipAddress", handleGetIPAddress(true)},
        {"appVersion", handleGetAppVersion()},
        {"packageName", handleGetAppPackageName()},
        {"deviceId", advertising},
        {"model", handleGetDeveiceInfoEvent()},
        {"platform", "iOS"},
        {"netType", netType},
        {"openApp", ""},
        {"version", KQVBuriedPointVersion},
        {"channel", "App Store"},
        {"content", content},
        {"operSystem", platform::Device::currentDevice().systemVersion()},
        {"idfa", advertising},
        {"idfv", orEmpty(platform::DeviceIdentifiers::identifierForVendor())},
        {"screen", screenText()},
        {"tranceId", orEmpty(config.tranceId())},
    };
}

void QVBuriedPoint::handleBuriedPointInsertDataEvent(const std::string& module,
                                                     const std::string& eventId,
                                                     const std::string& content) {
    auto store = keyValueStoreMgr();
    if (!store) return;
    store->putObject(KQVBuriedPointDataUploadTable, nextRowId(KQVBuriedPointDataUploadTable),
                     eventRecord(module, eventId, content));
}

std::string QVBuriedPoint::viewTypeText(const std::string& pageName, std::uint64_t type) {
    static const char* const kPopups[] = {
        "QVDialogViewController",        "QVPayPasswordViewController",
        "QVBirthdayViewController",      "QVGiveMePraiseController",
        "QVOpenNoticeViewController",    "QVNotificationViewController",
        "QVVersionUpdateViewController", "UIAlertController",
    };
    if (type == QVBuriedPointViewTypeByName) {
        for (const char* popup : kPopups)
            if (pageName == popup) return "2";
        if (pageName == "QVWKWebViewController") return "3";
        return "1";
    }
    if (type <= QVBuriedPointViewTypeWebPage) return std::to_string(type);
    return "";
}

void QVBuriedPoint::openViewDataForSaveToWareHouse(const std::string& pageName,
                                                   std::uint64_t withType) {
    auto& open = QVBuriedPointConfig::sharedInstance().buriedPointArray();
    for (const auto& record : open)
        if (record.value("pageName", "") == pageName) return;
    const std::string ms = std::to_string(nowMilliseconds());
    nlohmann::json record = {
        {"optionId", handleGetIdentifierForAdvertising() + ms},
        {"pageName", pageName},
        {"type", viewTypeText(pageName, withType)},
        {"openTime", ms},
        {"closeTime", ""},
        {"tranceId", orEmpty(QVBuriedPointConfig::sharedInstance().tranceId())},
    };
    if (auto store = keyValueStoreMgr())
        store->putObject(KQVBuriedPointViewTable, nextRowId(KQVBuriedPointViewTable), record);
    open.push_back(std::move(record));
}

void QVBuriedPoint::closeViewDataForSaveToWareHouse(const std::string& pageName,
                                                    std::uint64_t withType) {
    const std::string ms = std::to_string(nowMilliseconds());
    auto& open = QVBuriedPointConfig::sharedInstance().buriedPointArray();
    auto found = std::find_if(open.begin(), open.end(), [&](const nlohmann::json& record) {
        return record.value("pageName", "") == pageName;
    });
    if (found == open.end()) return;
    const std::string optionId = found->value("optionId", "");
    open.erase(found);
    nlohmann::json record = {
        {"optionId", optionId},
        {"pageName", pageName},
        {"type", viewTypeText(pageName, withType)},
        {"openTime", ""},
        {"closeTime", ms},
        {"tranceId", orEmpty(QVBuriedPointConfig::sharedInstance().tranceId())},
    };
    if (auto store = keyValueStoreMgr())
        store->putObject(KQVBuriedPointViewTable, nextRowId(KQVBuriedPointViewTable), record);
}

nlohmann::json QVBuriedPoint::handleGetPublicDataNSDictionary() {
    auto& config = QVBuriedPointConfig::sharedInstance();
    const std::string userId = orEmpty(config.userId());
    return {
        {"userId", userId.empty() ? handleGetIdentifierForAdvertising() : userId},
        {"tranceId", orEmpty(config.tranceId())},
        {"tempUid", orEmpty(config.tempUid())},
    };
}
