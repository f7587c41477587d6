#include "QVBaseLib/QVH5DomainNameMgr.h"

#include <algorithm>

#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBuildSettings.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Plist.h"
#include "platform/foundation/ProcessState.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/URL.h"

namespace {

// Writes go one after another, so an empty list followed by a full one ends with the file.
std::shared_ptr<platform::DispatchQueue> fileQueue() {
    static auto queue = platform::DispatchQueue::createSerial("QVH5DomainNameList");
    return queue;
}

// A server entry is a bare domain; one written with a scheme or a path counts by its host.
std::string entryDomain(const std::string& entry) {
    if (entry.find("://") != std::string::npos) {
        if (auto url = platform::URL::parse(entry)) return url->host;
        return {};
    }
    auto cut = entry.find_first_of("/?#");
    return cut == std::string::npos ? entry : entry.substr(0, cut);
}

bool hostOf(const std::string& url, std::string& host) {
    auto parsed = platform::URL::parse(url);
    if (!parsed || parsed->host.empty()) return false;
    host = parsed->host;
    return true;
}

}  // namespace

QVH5DomainNameMgr::QVH5DomainNameMgr()
    : defaults_{KQVWebDomain1, KQVQQWebDomain, KQVPartnerWebDomain, KQVWebDomain2},
      path_(platform::FileUtil::join(platform::Sandbox::documentsPath(), "H5DomainNameList")) {
    // A file that cannot be read, or holds anything but a list, leaves only the defaults.
    if (auto stored = platform::Plist::readFile(path_); stored && stored->is_array()) {
        for (const auto& entry : *stored) {
            if (entry.is_string() && !entry.get<std::string>().empty())
                list_.push_back(entry.get<std::string>());
        }
    }
}

std::shared_ptr<QVH5DomainNameMgr> QVH5DomainNameMgr::shareInstancetype() {
    // A new process reads the file its predecessor finished writing.
    return platform::sharedInstance<QVH5DomainNameMgr>(
        "QVH5DomainNameMgr", [] { return std::make_shared<QVH5DomainNameMgr>(); },
        [](QVH5DomainNameMgr&) { waitForPendingWrites(); });
}

void QVH5DomainNameMgr::waitForPendingWrites() {
    if (platform::BackgroundQueues::isTestMode()) {
        platform::BackgroundQueues::drain();
    } else {
        platform::BackgroundQueues::waitUntilIdle(5.0);
    }
}

bool QVH5DomainNameMgr::isAllowedUrl(const std::string& url) const {
    std::string host;
    if (!hostOf(url, host)) return false;
    for (const auto* list : {&defaults_, &list_}) {
        for (const auto& entry : *list) {
            if (platform::hostMatchesDomain(host, entryDomain(entry))) return true;
        }
    }
    return false;
}

bool QVH5DomainNameMgr::isOwnDomainUrl(const std::string& url) const {
    std::string host;
    if (!hostOf(url, host)) return false;
    return platform::hostMatchesDomain(host, KQVWebDomain1) ||
           platform::hostMatchesDomain(host, KQVWebDomain2);
}

bool QVH5DomainNameMgr::handleH5WebviewLinkUrlCanJumpEvent(const std::string& url) {
    if (isAllowedUrl(url)) return true;
    // The list may be stale: fetch a fresh one for the next navigation.
    QVAppRoutes::shared().requestConfigCenterInfo();
    return false;
}

void QVH5DomainNameMgr::handleSaveLatestH5DomainNameListEvent(const nlohmann::json& list) {
    if (!list.is_array()) return;
    std::vector<std::string> entries;
    for (const auto& entry : list) {
        if (entry.is_string() && !entry.get<std::string>().empty())
            entries.push_back(entry.get<std::string>());
    }
    // An array of nothing usable still counts as the server's (empty) list.
    handleSaveLatestH5DomainNameListEvent(entries);
}

void QVH5DomainNameMgr::handleSaveLatestH5DomainNameListEvent(
    const std::vector<std::string>& list) {
    // The in-memory list is swapped whole on this (main) thread; only the file work moves
    // to the background.
    list_ = list;
    const std::string path = path_;
    if (list.empty()) {
        fileQueue()->async([path] {
            if (platform::FileUtil::exists(path)) platform::FileUtil::removeItem(path);
        });
        return;
    }
    nlohmann::json array = list;
    fileQueue()->async([path, array] {
        // A failed write keeps the in-memory list for this run.
        if (platform::Plist::writeFile(path, array))
            QVBaseLibCommon::addSkipBackupAttributeToItemAtPath(path);
    });
}
