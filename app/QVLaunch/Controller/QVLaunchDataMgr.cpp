/*
 * Keeps the launch adverts in step with the server and picks the cover from what is already
 * stored. A refresh parses the reply, completes the picture addresses, deletes stored adverts the
 * reply no longer names, and downloads a few new ones, whose rows are written after their files.
 * The choice never waits for that refresh: it tries the birthday record, then the day and month
 * tables, then a shipped picture. Choosing also sets the countdown and skip status, so callers
 * must ask for the picture before they read those values.
 */
#include "QVLaunch/Controller/QVLaunchDataMgr.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVDate.h"
#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/HttpClient.h"
#include "platform/foundation/ProcessState.h"
#include "platform/foundation/Sandbox.h"

namespace {

bool isScreenType5() { return static_cast<long>(QVDeviceInfo::deviceScreenSizeType()) == 5; }

// A shipped WebP picture of the app bundle.
std::string shippedWebPPath(const std::string& name) {
    return platform::FileUtil::join(platform::Sandbox::resourcesPath(), name + ".webp");
}

// No path gives a null picture; otherwise the file is decoded on the calling thread.
platform::media::ImagePtr decodedLaunchPicture(const std::optional<std::string>& path) {
    return path ? platform::media::Image::imageWithContentsOfFile(*path) : nullptr;
}

}  // namespace

std::shared_ptr<QVLaunchDataMgr> QVLaunchDataMgr::sharedInstance() {
    // The constructor is private, so the factory uses new instead of make_shared. The object has
    // to be owned by a shared_ptr because the refresh calls shared_from_this.
    return platform::sharedInstance<QVLaunchDataMgr>(
        "QVLaunchDataMgr", [] { return std::shared_ptr<QVLaunchDataMgr>(new QVLaunchDataMgr()); });
}

bool QVLaunchDataMgr::isPlainLaunchId(const std::string& launchId) {
    if (launchId.empty() || launchId == "." || launchId == "..") return false;
    // The explicit length of 3 puts the NUL into the set; without it the string would end after
    // the backslash. So "ad7" passes and "a/b" does not.
    return launchId.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

namespace {

// Creates whichever of the three tables is missing, so a first launch and a later one take the
// same path. The result is null when the database can't be opened, and callers have to check for
// that.
std::shared_ptr<platform::KeyValueStore> openLaunchStore(const std::string& documents) {
    auto store =
        platform::KeyValueStore::open(platform::FileUtil::join(documents, "database.sqlite"));
    if (store) {
        for (const char* table :
             {kQVLaunchDayDataTable, kQVLaunchMonthDataTable, kQVLaunchBirthdayDataTable})
            if (!store->tableExists(table)) store->createTable(table);
    }
    return store;
}

}  // namespace

void QVLaunchDataMgr::prepareStore() {
    // Does nothing when the store is open or an opening is still waiting to be collected, so the
    // database isn't opened twice.
    if (store_ || preparedStore_.valid()) return;
    // The future is kept in a field because the destructor of a discarded std::async future waits
    // for its task, which would block the caller here. The Documents path is worked out on the
    // calling thread, before the task starts.
    preparedStore_ =
        std::async(std::launch::async, openLaunchStore, platform::Sandbox::documentsPath());
}

std::shared_ptr<platform::KeyValueStore> QVLaunchDataMgr::keyValueStoreMgr() {
    if (!store_) {
        // get() blocks until the early opening ends and leaves the future invalid, so it is called
        // once. If that opening gave null, the next call opens the store again on the calling
        // thread.
        store_ = preparedStore_.valid() ? preparedStore_.get()
                                        : openLaunchStore(platform::Sandbox::documentsPath());
    }
    return store_;
}

// ---- Refresh

void QVLaunchDataMgr::launchDataRequest() {
    auto request = std::make_shared<QVLaunchReqeuest>();
    auto self = shared_from_this();
    // The request keeps itself alive while it runs; holding it here too would tie it to its
    // own completion for good when no reply ever comes.
    request->startRequestWithCompletionBlock([self](bool failed,
                                                    std::shared_ptr<QVBaseResponse> response,
                                                    std::optional<QVRequestError>) {
        if (failed || !response) return;
        // The server time is handed on first, since the date checks of the choice rest on the
        // server-adjusted clock.
        QVPortMgr::sharedPortMgr().handleUpdateServerTime(response->hostServerTime());
        self->handleResponse(
            QVLaunchModel::fromJson(response->data().value_or(nlohmann::json::object())));
    });
}

void QVLaunchDataMgr::handleResponse(const QVLaunchModel& model) {
    launchModel_ = model;
    // The record is stamped with the current account's id, which later serves as its row key;
    // todayIsUserBirthday looks it up by the same id.
    if (launchModel_->birthdayInfo)
        launchModel_->birthdayInfo->userId = QVUserAccount::sharedUserAccount().userId();
    handleServiceData();
}

// Changes the addresses in launchModel_ in place, so it must run once per model: a second run
// would append the format again. The addresses are completed before handleData copies items for
// download.
void QVLaunchDataMgr::handleServiceData() {
    if (!launchModel_) return;
    const std::string query = QVLaunchListItem::getImageUrlFormat();
    for (auto& item : launchModel_->dayLaunchList) item.imageUrl += query;
    for (auto& item : launchModel_->monthLaunchList) item.imageUrl += query;
    auto store = keyValueStoreMgr();
    if (!store) return;
    handleData(store->getAllItems(kQVLaunchDayDataTable), true);
    handleData(store->getAllItems(kQVLaunchMonthDataTable), false);
    const auto& birthday = launchModel_->birthdayInfo;
    // Without a login or a user id there is no key to store the record under, so it is left out.
    if (QVUserAccount::sharedUserAccount().isLoginned() && birthday && !birthday->userId.empty())
        store->putObject(kQVLaunchBirthdayDataTable, birthday->userId, birthday->toJson());
}

// Compares the stored rows with the reply by id. With A and B stored and a reply of B, C, C and
// "x/y", the accepted ids are B and C: A is deleted, B stays as it is, C is fetched once and "x/y"
// is ignored.
void QVLaunchDataMgr::handleData(const std::vector<platform::KeyValueItem>& rows, bool isDay) {
    const std::string table = isDay ? kQVLaunchDayDataTable : kQVLaunchMonthDataTable;
    const auto& list = isDay ? launchModel_->dayLaunchList : launchModel_->monthLaunchList;

    std::vector<QVLaunchListItem> stored;
    std::set<std::string> storedIds;
    for (const auto& row : rows) {
        auto item = QVLaunchListItem::fromJson(row.value);
        // A row whose value lacks an id takes its key instead, so every stored item has an id and
        // the dereferences below hold.
        if (!item.launchId) item.launchId = row.id;
        storedIds.insert(*item.launchId);
        stored.push_back(std::move(item));
    }
    std::set<std::string> replyIds;
    for (const auto& item : list)
        if (item.launchId && isPlainLaunchId(*item.launchId)) replyIds.insert(*item.launchId);

    for (const auto& item : stored)
        if (!replyIds.count(*item.launchId)) deleteLaunchData(item, table);

    std::vector<QVLaunchListItem> fresh;
    std::set<std::string> taken;
    for (const auto& item : list) {
        if (!item.launchId || !replyIds.count(*item.launchId)) continue;
        // An id already stored is skipped, so its row and picture stay as first saved. The insert
        // into taken fails for a repeated id, which drops duplicates within the reply.
        if (storedIds.count(*item.launchId) || !taken.insert(*item.launchId).second) continue;
        fresh.push_back(item);
    }
    saveLaunchListData(fresh, isDay);
}

// Fetches at most two day adverts or one month advert per refresh. Of three new day adverts the
// third is left out; it has no row, so the next refresh that still lists it counts it as new
// again.
void QVLaunchDataMgr::saveLaunchListData(const std::vector<QVLaunchListItem>& items, bool isDay) {
    const std::size_t limit = isDay ? 2 : 1;
    const std::string table = isDay ? kQVLaunchDayDataTable : kQVLaunchMonthDataTable;
    auto self = shared_from_this();
    for (std::size_t i = 0; i < items.size() && i < limit; ++i) {
        // The reply arrives after this loop has gone, so the callbacks carry their own copy of the
        // item.
        const QVLaunchListItem item = items[i];
        platform::HttpRequest request;
        request.url = item.imageUrl;
        platform::HttpClient::shared().send(
            std::move(request), [self, item, table](platform::HttpResponse response) {
                // Integer division accepts 200 to 299: 204 / 100 is 2, while 304 / 100 is 3. An
                // empty body is dropped because it would leave an advert without a picture.
                if (response.failed() || response.statusCode / 100 != 2 || response.body.empty())
                    return;
                // The body sits behind a shared pointer so that copying the closure doesn't copy
                // the picture's bytes.
                auto bytes = std::make_shared<std::vector<std::uint8_t>>(std::move(response.body));
                platform::DispatchQueue::globalQueue()->async([self, item, table, bytes] {
                    auto path = self->createImagePatch(*item.launchId);
                    // When the write fails no row is added, so the advert stays new and is tried
                    // again by a later refresh.
                    if (!path || !platform::FileUtil::writeAtomically(
                                     *path, std::span<const std::uint8_t>(*bytes)))
                        return;
                    self->insertLaunchData(item, table);
                });
            });
    }
}

void QVLaunchDataMgr::insertLaunchData(const QVLaunchListItem& item, const std::string& talbe) {
    if (!item.launchId) return;
    if (auto store = keyValueStoreMgr()) store->putObject(talbe, *item.launchId, item.toJson());
}

void QVLaunchDataMgr::deleteLaunchData(const QVLaunchListItem& item, const std::string& talbe) {
    if (!item.launchId) return;
    // The row goes before the file, so the choice can't find a row whose picture has just been
    // removed.
    if (auto store = keyValueStoreMgr()) store->deleteId(talbe, *item.launchId);
    auto path = createImagePatch(*item.launchId);
    if (path && platform::FileUtil::exists(*path)) {
        // A removal that reports failure is tried once more; a second failure is ignored and
        // leaves a file without a row.
        if (!platform::FileUtil::removeItem(*path)) platform::FileUtil::removeItem(*path);
    }
}

std::optional<std::string> QVLaunchDataMgr::createImagePatch(const std::string& launchId) {
    // This check keeps the path inside Documents, as the id becomes part of the file name: "ad7"
    // gives "ad7launch.jpg".
    if (!isPlainLaunchId(launchId)) return std::nullopt;
    auto path =
        platform::FileUtil::join(platform::Sandbox::documentsPath(), launchId + "launch.jpg");
    QVBaseLibCommon::addSkipBackupAttributeToItemAtPath(path);
    return path;
}

// ---- Choice

platform::media::ImagePtr QVLaunchDataMgr::getLaunchImage() {
    return decodedLaunchPicture(getLaunchImagePath());
}

std::optional<std::string> QVLaunchDataMgr::getLaunchImagePath() {
    if (!QVUserAccount::sharedUserAccount().isLoginned()) {
        isBirthday_ = false;
        return getOtherThemeLaunchImagePath();
    }
    isBirthday_ = todayIsUserBirthday();
    // A birthday comes before any stored advert, even one whose dates include today.
    if (isBirthday_) return getBirthdayLaunchImagePath();
    return getOtherThemeLaunchImagePath();
}

bool QVLaunchDataMgr::todayIsUserBirthday() {
    auto store = keyValueStoreMgr();
    if (!store) return false;
    auto row =
        store->getObject(kQVLaunchBirthdayDataTable, QVUserAccount::sharedUserAccount().userId());
    if (!row) return false;
    const auto item = QVLaunchBirthdayInfoItem::fromJson(*row);
    if (item.birthdayDate.empty()) return false;
    birthdayLaunchDesc_ = item.birthdayLaunchDesc;
    duration_ = item.duration;
    jumpOverStatus_ = item.jumpOverStatus;
    const double now = QVPortMgr::serverTimeWithTimeDifference();
    const std::string today = QVDate::dateWithTime(now, "yyyyMMdd");
    // The stored date has to be month and day as MMdd, since the current server year is put in
    // front: "0315" in 2024 becomes "20240315". A difference of 0 or 1 day counts as the birthday.
    const std::string birthday = QVDate::dateWithTime(now, "yyyy") + item.birthdayDate;
    const long days = QVDate::dateDifferenceDaysFromDate(today, birthday, "yyyyMMdd");
    return days == 0 || days == 1;
}

bool QVLaunchDataMgr::isDuringStartDate(std::int64_t startDate, std::int64_t endDate) const {
    const auto now = static_cast<std::int64_t>(QVPortMgr::serverTimeWithTimeDifference());
    // Both ends are included, and the clock's fraction is cut off first: with an end of 200, a
    // time of 200.9 still counts.
    return startDate <= now && now <= endDate;
}

platform::media::ImagePtr QVLaunchDataMgr::getBirthdayLaunchImage() {
    return decodedLaunchPicture(getBirthdayLaunchImagePath());
}

platform::media::ImagePtr QVLaunchDataMgr::getOtherThemeLaunchImage() {
    return decodedLaunchPicture(getOtherThemeLaunchImagePath());
}

platform::media::ImagePtr QVLaunchDataMgr::getDefaultLaunchImage() {
    return decodedLaunchPicture(getDefaultLaunchImagePath());
}

std::optional<std::string> QVLaunchDataMgr::getBirthdayLaunchImagePath() {
    return shippedWebPPath(isScreenType5() ? "launch_birthday1125x2343"
                                           : "launch_birthday750x1334");
}

// Day adverts are searched before month adverts, and the first row whose dates include now wins.
// Finding one sets the skip status and countdown and reports a show event, so each call that finds
// an advert reports again.
std::optional<std::string> QVLaunchDataMgr::getOtherThemeLaunchImagePath() {
    auto store = keyValueStoreMgr();
    if (store) {
        for (const char* table : {kQVLaunchDayDataTable, kQVLaunchMonthDataTable}) {
            for (const auto& row : store->getAllItems(table)) {
                auto item = QVLaunchListItem::fromJson(row.value);
                if (!item.launchId) item.launchId = row.id;
                if (!isDuringStartDate(item.startDate, item.endDate)) continue;
                jumpOverStatus_ = item.jumpOverStatus;
                duration_ = item.duration;
                QVBuriedPointTool::lauchShowModuleBuriedPointEvent("startupscreen001",
                                                                   *item.launchId);
                // An id that isn't a plain name gives nullopt here, which means no picture; the
                // default is not used in its place.
                return createImagePatch(*item.launchId);
            }
        }
    }
    // Reached when the store couldn't be opened or no stored advert is running now.
    return getDefaultLaunchImagePath();
}

std::optional<std::string> QVLaunchDataMgr::getDefaultLaunchImagePath() {
    return shippedWebPPath(isScreenType5() ? "loading1125x2343" : "loading750x1334");
}
