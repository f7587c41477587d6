#pragma once
// The experience-gold tip: keeps the newest experience-gold id the server gave in this
// process, asks the red-dot status again after a login, and answers whether the account
// tab and page should show the experience-gold dot, from the list of ids each user has
// seen ("KQVLatestExperienceGoldIDList": one-entry objects {user id: id}, oldest first, at
// most 30, shared by every user of the device).
//
// Main thread only. The id is never stored; the seen list outlives the process. A single
// id stored by earlier versions ("KQVLatestExperienceGoldID") is moved into the list for the
// user logged in when the dot is first asked for.

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "QVBaseLib/QVNetworkLib/QVConnectionItem.h"

inline constexpr const char KQVLatestExperienceGoldIDList[] = "KQVLatestExperienceGoldIDList";
inline constexpr const char KQVLatestExperienceGoldID[] = "KQVLatestExperienceGoldID";
inline constexpr std::size_t KQVLatestExperienceGoldIDListMaxCount = 30;

class QVMyExperienceGoldRedTipMgr
    : public QVConnectionItemDelegate,
      public std::enable_shared_from_this<QVMyExperienceGoldRedTipMgr> {
  public:
    static std::shared_ptr<QVMyExperienceGoldRedTipMgr> sharedInstance();
    ~QVMyExperienceGoldRedTipMgr() override;

    const std::optional<std::string>& experienceGoldId() const { return experienceGoldId_; }
    // Keeps a non-empty id; an empty or absent one changes nothing.
    void handleSetMyExperienceGoldIdEvent(const std::optional<std::string>& experienceGoldId);
    // Sends the red-dot status request with this manager as delegate.
    void handleUpdateMyExperienceGoldIdEvent();
    void qvConnectionItem(const std::shared_ptr<QVConnectionItem>& item,
                          const std::optional<QVNetworkError>& error) override;
    // The reply dictionary of the manager's own request (type 322 only).
    void handleLaunchResponse(const nlohmann::json& response);
    // YES when no dot is needed, NO when the logged-in user has not seen the newest id.
    bool handleCheckMyExperienceGoldRedTipStatus();
    // Marks the newest id as seen by the logged-in user.
    void handleSaveLatestExperienceGoldIdEvent();
    // Moves a single id of earlier versions into the list.
    void checkRedPointWhenVersionUpdate();

  private:
    QVMyExperienceGoldRedTipMgr() = default;
    std::optional<std::string> experienceGoldId_;
};
