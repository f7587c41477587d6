#pragma once
// The allow-list of web domains whose pages the web container may load: four fixed
// defaults (build settings) and the server's list from the config center, stored as a
// property-list array in Documents/H5DomainNameList so it holds from the next start on.
//
// Matching is by the URL's host only (platform::hostMatchesDomain): the host equals an
// entry or ends with "." and the entry, without regard to case. A domain that stands in
// the path or query of another host's URL never matches.
//
// Threading: the allow test and the list swap run on the main thread, so a test always
// reads the old or the new list whole; the file is written on a background queue. Only a
// successful config-center reply reaches handleSaveLatestH5DomainNameListEvent (an error
// reply never replaces the stored list).

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

class QVH5DomainNameMgr {
  public:
    static std::shared_ptr<QVH5DomainNameMgr> shareInstancetype();

    // YES when the URL's host is allowed. NO asks the config center for a fresh list (through
    // the handler below); a later navigation is allowed once the new list has arrived.
    bool handleH5WebviewLinkUrlCanJumpEvent(const std::string& url);
    // The same matching against the service's two own web domains only (the pages that get
    // the user's parameters and may send bridge commands).
    bool isOwnDomainUrl(const std::string& url) const;
    // The host matching alone, without asking the config center (no side effects).
    bool isAllowedUrl(const std::string& url) const;

    // The server's list. A non-empty array of strings replaces the list and is written to the
    // file; an empty array empties it and removes the file; anything else changes nothing.
    // Entries that are not strings are skipped; entries given with a scheme or path are
    // reduced to their host.
    void handleSaveLatestH5DomainNameListEvent(const nlohmann::json& list);
    void handleSaveLatestH5DomainNameListEvent(const std::vector<std::string>& list);

    const std::vector<std::string>& domainNameDefaultArray() const { return defaults_; }
    // The server's list (may be empty).
    const std::vector<std::string>& h5DomainNameList() const { return list_; }
    const std::vector<std::string>& domainNameArray() const { return list_; }
    const std::string& domainNameListPath() const { return path_; }

    // Waits until pending file writes are done (tests).
    static void waitForPendingWrites();
    QVH5DomainNameMgr();

  private:
    std::vector<std::string> defaults_;
    std::vector<std::string> list_;
    std::string path_;
};
