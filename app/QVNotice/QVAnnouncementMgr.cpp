/*
 * Remembers which notices were read. The constructor loads the ids, later additions change memory
 * alone, and saveAnnouncements has to be called to put them on disk. The latest announcement id is
 * separate: it lies outside the lock and goes to the user defaults. installApplicationSteps hands
 * these calls to the start-up code as closures.
 */
#include "QVNotice/QVAnnouncementMgr.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "QVBaseLib/QVApplication/QVApplicationSteps.h"
#include "QVNotice/QVAnnouncementsViewController.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Plist.h"
#include "platform/foundation/ProcessState.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"

namespace {}  // namespace

QVAnnouncementMgr& QVAnnouncementMgr::sharedAnnouncementMgr() {
    return *platform::sharedInstance<QVAnnouncementMgr>("QVAnnouncementMgr", [] {
        // The constructor is private, so make_shared could not reach it; the lambda sits inside a
        // member and can.
        return std::shared_ptr<QVAnnouncementMgr>(new QVAnnouncementMgr());
    });
}

QVAnnouncementMgr::QVAnnouncementMgr()
    : fileFullName_(
          platform::FileUtil::join(platform::Sandbox::documentsPath(), "announcements.plist")) {
    if (!platform::FileUtil::exists(fileFullName_)) {
        // A missing file means nothing was read yet: an empty list accepts ids, while no list at
        // all refuses them.
        announcementList_.emplace();
        return;
    }
    auto root = platform::Plist::readFile(fileFullName_);
    if (!root || !root->is_array()) return;
    std::vector<std::string> ids;
    // Entries that are not strings are dropped: ["a", 5, "b"] loads as a and b, and the next save
    // writes just those two.
    for (const auto& value : *root)
        if (value.is_string()) ids.push_back(value.get<std::string>());
    announcementList_ = std::move(ids);
}

std::optional<std::vector<std::string>> QVAnnouncementMgr::announcementList() {
    std::lock_guard lock(announcementListLock_);
    // Returns a copy, so the caller can walk it without the lock.
    return announcementList_;
}

void QVAnnouncementMgr::addAnnouncementId(const std::string& announcementId) {
    std::lock_guard lock(announcementListLock_);
    if (!announcementList_ || announcementId.empty()) return;
    // A repeated id is ignored, which keeps the saved array from growing each time a notice is
    // opened.
    if (std::find(announcementList_->begin(), announcementList_->end(), announcementId) !=
        announcementList_->end())
        return;
    announcementList_->push_back(announcementId);
}

bool QVAnnouncementMgr::isAnnouncementIdExist(const std::string& announcementId) {
    std::lock_guard lock(announcementListLock_);
    return announcementList_ && std::find(announcementList_->begin(), announcementList_->end(),
                                          announcementId) != announcementList_->end();
}

void QVAnnouncementMgr::saveAnnouncements() {
    QVAnnouncementMgr* self = this;
    // The raw pointer relies on the shared instance living on. The list is read when the block
    // runs, so ids added after the call are written too.
    platform::DispatchQueue::globalQueue()->async([self] {
        std::lock_guard lock(self->announcementListLock_);
        if (!self->announcementList_ || self->announcementList_->empty()) return;
        platform::Plist::writeFile(self->fileFullName_, nlohmann::json(*self->announcementList_));
    });
}

void QVAnnouncementMgr::saveLatestAnnounceId() {
    // Without an id the value stored earlier stays as it is.
    if (!latestAnnounceId_) return;
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    defaults.setObject(*latestAnnounceId_, "QVHomeAnnouncementBadgeKey");
    defaults.synchronize();
}

void QVAnnouncementMgr::installApplicationSteps() {
    auto& steps = QVApplicationSteps::shared();
    // The result is dropped; the call is there to create the store and so read its file early.
    steps.sharedAnnouncementMgr = [] { QVAnnouncementMgr::sharedAnnouncementMgr(); };
    steps.setLatestAnnounceId = [](const std::optional<std::string>& id) {
        QVAnnouncementMgr::sharedAnnouncementMgr().setLatestAnnounceId(id);
    };
    // A notification layer whose jump opens the list pushes it on the root stack.
    steps.showAnnouncementsViewController = [] {
        QVAnnouncementsViewController::showAnnouncementsViewController();
    };
}
