/*
 * Decides whether the logged-in user still has an unseen experience-gold id. The newest id comes
 * from a setter or a red-dot status reply and is held in one member. The check looks for it,
 * paired with the user id, in a stored list, and the save step adds that pair. Before reading the
 * list, the check folds the older single stored id into it, so an id seen under that format still
 * counts. With no newest id, or with nobody logged in, the check asks for no dot and the save step
 * writes nothing.
 */
#include "QVMain/Controller/QVMyExperienceGoldRedTipMgr.h"

#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVNetworkLib/QVNetInterface.h"
#include "QVLaunch/Model/QVLoadRedDotStatusReply.h"
#include "QVMain/AppDelegate.h"
#include "QVMain/QVMainViewController.h"
#include "platform/foundation/ProcessState.h"

namespace {
bool isEmptyTip(const std::optional<std::string>& text) { return !text || text->empty(); }

// The stored list, or an empty array when none (or something else) is stored.
nlohmann::json storedList(bool* exists = nullptr) {
    // A stored value of another type reads as an empty list. The optional flag lets a caller tell
    // a stored empty array from no array at all.
    auto stored = QVBaseLibCommon::stateObjectForKey(KQVLatestExperienceGoldIDList);
    if (exists) *exists = stored && stored->is_array();
    return stored && stored->is_array() ? *stored : nlohmann::json::array();
}

bool listContains(const nlohmann::json& list, const nlohmann::json& entry) {
    for (const auto& e : list)
        if (e == entry) return true;
    return false;
}
}  // namespace

std::shared_ptr<QVMyExperienceGoldRedTipMgr> QVMyExperienceGoldRedTipMgr::sharedInstance() {
    // The constructor is private, so the instance is made with new inside this lambda;
    // std::make_shared could not reach it.
    return platform::sharedInstance<QVMyExperienceGoldRedTipMgr>("QVMyExperienceGoldRedTipMgr", [] {
        return std::shared_ptr<QVMyExperienceGoldRedTipMgr>(new QVMyExperienceGoldRedTipMgr());
    });
}

QVMyExperienceGoldRedTipMgr::~QVMyExperienceGoldRedTipMgr() {
    QVNetInterface::sharedNetInterface().removeConnectionItem(this);
}

void QVMyExperienceGoldRedTipMgr::handleSetMyExperienceGoldIdEvent(
    const std::optional<std::string>& experienceGoldId) {
    if (isEmptyTip(experienceGoldId)) return;
    experienceGoldId_ = experienceGoldId;
}

void QVMyExperienceGoldRedTipMgr::handleUpdateMyExperienceGoldIdEvent() {
    // The delegate is passed weakly, which works only while a shared_ptr owns this object, as
    // sharedInstance() arranges.
    QVSendLoadRedDotStatusRequest(weak_from_this());
}

void QVMyExperienceGoldRedTipMgr::qvConnectionItem(const std::shared_ptr<QVConnectionItem>& item,
                                                   const std::optional<QVNetworkError>& error) {
    if (auto response = QVLoadRedDotStatusReplyOfItem(item, error)) handleLaunchResponse(*response);
}

void QVMyExperienceGoldRedTipMgr::handleLaunchResponse(const nlohmann::json& response) {
    auto parser = QVLoadRedDotStatusParserOfReply(response);
    if (!parser) return;
    // After a login the id is taken as it came: an absent id clears the tip.
    experienceGoldId_ = parser->accountEventItem()->experienceGoldId;
    // The frame's account case ignores the id passed and calls
    // handleCheckMyExperienceGoldRedTipStatus(), so the member has to be set before this call.
    if (auto main = AppDelegate::mainViewController())
        main->updateEventTipViewWithEventId(std::nullopt, KQVBaseViewTypeAccount);
}

bool QVMyExperienceGoldRedTipMgr::handleCheckMyExperienceGoldRedTipStatus() {
    if (isEmptyTip(experienceGoldId_)) return true;
    auto& account = QVUserAccount::sharedUserAccount();
    if (!account.isLoginned()) return true;
    // Runs before the list is read, so an id moved over by it is found below.
    checkRedPointWhenVersionUpdate();
    // The double braces build an object with one key: user "7" and id "21" give {"7": "21"}. The
    // same id seen by user "8" is a different entry and does not match.
    const nlohmann::json entry = {{account.userId(), *experienceGoldId_}};
    const nlohmann::json list = storedList();
    return !list.empty() && listContains(list, entry);
}

void QVMyExperienceGoldRedTipMgr::checkRedPointWhenVersionUpdate() {
    auto old = QVBaseLibCommon::stateObjectForKey(KQVLatestExperienceGoldID);
    if (!old) return;
    nlohmann::json list = storedList();
    if (old->is_string() || old->is_number()) {
        // A numeric id is turned into its text, 21 into "21", because the newest id is compared as
        // a string.
        const std::string oldId = old->is_string() ? old->get<std::string>() : old->dump();
        const nlohmann::json entry = {{QVUserAccount::sharedUserAccount().userId(), oldId}};
        if (!listContains(list, entry)) list.push_back(entry);
    }
    // With the old key gone, the next call returns at the first check, so the move happens once.
    QVBaseLibCommon::clearStateValueWithKey(KQVLatestExperienceGoldID);
    QVBaseLibCommon::saveStateValue(list, KQVLatestExperienceGoldIDList);
}

void QVMyExperienceGoldRedTipMgr::handleSaveLatestExperienceGoldIdEvent() {
    if (isEmptyTip(experienceGoldId_)) return;
    auto& account = QVUserAccount::sharedUserAccount();
    if (!account.isLoginned()) return;
    const nlohmann::json entry = {{account.userId(), *experienceGoldId_}};
    bool exists = false;
    nlohmann::json list = storedList(&exists);
    if (!exists) {
        QVBaseLibCommon::saveStateValue(nlohmann::json::array({entry}),
                                        KQVLatestExperienceGoldIDList);
        return;
    }
    // An id already listed keeps its place and is not written again.
    if (listContains(list, entry)) return;
    list.push_back(entry);
    // With 30 entries stored, the new one makes 31 and the first, which is the oldest, is dropped.
    if (list.size() > KQVLatestExperienceGoldIDListMaxCount) list.erase(list.begin());
    QVBaseLibCommon::saveStateValue(list, KQVLatestExperienceGoldIDList);
}
