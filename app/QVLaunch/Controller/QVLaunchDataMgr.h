#pragma once
// The launch-advert store: refreshes the day and month adverts and the logged-in user's
// birthday cover from the server, keeps them in three tables of Documents/database.sqlite
// with one picture file per advert (advert id + "launch.jpg" in Documents), and chooses the
// still cover's picture, countdown and skip status from what an earlier refresh stored.
//
// Guarantees:
//  - Main thread for every call; the choice reads only local tables and files.
//  - Picture downloads start on the main thread and their file write and row insert run on
//    the global background queue; a row is written only after its picture file was.
//  - An advert id names a file, so only plain names are accepted (no "/", "\", ".", "..",
//    NUL, nothing empty): an advert with another id takes no part in the refresh.
//  - A failed refresh leaves tables and files as they were.

#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "QVLaunch/Model/QVLaunchModel.h"
#include "platform/foundation/KeyValueStore.h"
#include "platform/media/Image.h"

inline constexpr const char kQVLaunchDayDataTable[] = "kQVLaunchDayDataTable";
inline constexpr const char kQVLaunchMonthDataTable[] = "kQVLaunchMonthDataTable";
inline constexpr const char kQVLaunchBirthdayDataTable[] = "kQVLaunchBirthdayDataTable";

class QVLaunchDataMgr : public std::enable_shared_from_this<QVLaunchDataMgr> {
  public:
    static std::shared_ptr<QVLaunchDataMgr> sharedInstance();

    // Refreshes the stored adverts and the birthday record.
    void launchDataRequest();
    // Chooses the cover picture; sets isBirthday, birthdayLaunchDesc, duration, jumpOverStatus.
    platform::media::ImagePtr getLaunchImage();
    // The same choice, giving the picture's file instead of decoding it (nullopt: no
    // picture), so the launch can decode it off the main loop.
    std::optional<std::string> getLaunchImagePath();

    bool isBirthday() const { return isBirthday_; }
    const std::string& birthdayLaunchDesc() const { return birthdayLaunchDesc_; }
    std::int64_t duration() const { return duration_; }
    std::int64_t jumpOverStatus() const { return jumpOverStatus_; }
    const std::optional<QVLaunchModel>& launchModel() const { return launchModel_; }

    // ---- Steps
    // Opens the store with its tables on a thread of its own (the app calls it early at
    // launch); keyValueStoreMgr() waits for it only if it has not finished.
    void prepareStore();
    std::shared_ptr<platform::KeyValueStore> keyValueStoreMgr();
    void handleServiceData();
    void handleData(const std::vector<platform::KeyValueItem>& rows, bool isDay);
    void saveLaunchListData(const std::vector<QVLaunchListItem>& items, bool isDay);
    void insertLaunchData(const QVLaunchListItem& item, const std::string& talbe);
    void deleteLaunchData(const QVLaunchListItem& item, const std::string& talbe);
    // Documents/<launch id>launch.jpg; nullopt for an id that is not a plain name.
    std::optional<std::string> createImagePatch(const std::string& launchId);
    bool todayIsUserBirthday();
    bool isDuringStartDate(std::int64_t startDate, std::int64_t endDate) const;
    platform::media::ImagePtr getBirthdayLaunchImage();
    platform::media::ImagePtr getOtherThemeLaunchImage();
    platform::media::ImagePtr getDefaultLaunchImage();
    std::optional<std::string> getBirthdayLaunchImagePath();
    std::optional<std::string> getOtherThemeLaunchImagePath();
    std::optional<std::string> getDefaultLaunchImagePath();

    // A file name stem the store accepts.
    static bool isPlainLaunchId(const std::string& launchId);

  private:
    QVLaunchDataMgr() = default;
    void handleResponse(const QVLaunchModel& model);

    std::shared_ptr<platform::KeyValueStore> store_;
    std::future<std::shared_ptr<platform::KeyValueStore>> preparedStore_;
    std::optional<QVLaunchModel> launchModel_;
    bool isBirthday_ = false;
    std::string birthdayLaunchDesc_;
    std::int64_t duration_ = 0;
    std::int64_t jumpOverStatus_ = 0;
};
