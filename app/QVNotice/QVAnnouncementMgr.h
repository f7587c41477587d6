#pragma once
// The announcements the user has read (notice ids in Documents/"announcements.plist", a
// property list whose root is an array of strings) and the latest announcement id the
// red-dot status reported, which drives the home tab's badge.
//
// Guarantees:
//  - One store for the process, created on first use; the file is read once then.
//  - A recursive lock guards the read list; saveAnnouncements writes it atomically on a
//    background queue, only when it is non-empty.
//  - A file that is not a list leaves the store without a list: nothing is added or saved
//    for the rest of the process.

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class QVAnnouncementMgr {
  public:
    static QVAnnouncementMgr& sharedAnnouncementMgr();

    void addAnnouncementId(const std::string& announcementId);
    bool isAnnouncementIdExist(const std::string& announcementId);
    void saveAnnouncements();
    // Stores latestAnnounceId under "QVHomeAnnouncementBadgeKey" when it is set.
    void saveLatestAnnounceId();

    const std::optional<std::string>& latestAnnounceId() const { return latestAnnounceId_; }
    void setLatestAnnounceId(std::optional<std::string> id) { latestAnnounceId_ = std::move(id); }
    const std::string& fileFullName() const { return fileFullName_; }
    std::optional<std::vector<std::string>> announcementList();

    // Puts the store's calls into the start-up steps (the main frame uses them).
    static void installApplicationSteps();

  private:
    QVAnnouncementMgr();
    std::recursive_mutex announcementListLock_;
    std::optional<std::vector<std::string>> announcementList_;
    std::string fileFullName_;
    std::optional<std::string> latestAnnounceId_;
};
