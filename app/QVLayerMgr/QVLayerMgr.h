#pragma once
// The queue of the server-driven pop-up layers over the home tab. One older-protocol
// request ("v3/loadLayerInfo", type 323) feeds every kind; each check puts up at most one
// layer: the first due kind in a fixed order (logged-in: version update, birthday,
// open-notifications prompt, notification, rate-app; guest: version update, prompt,
// notification). A layer hands the turn back with setIsShow(false) and, as a rule, runs
// checkShowLayerInfo() again, so due layers come one after another, never two at once.
//
// Two holds: the screen hold (launch cover, first-run guide, lock screens) stops the pass at
// a due birthday, prompt or notification; the new-user hold stops every check.
//
// Main thread only; one instance for the process.

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "QVBaseLib/QVNetworkLib/QVConnectionItem.h"

// The kinds the queue still considers (bit mask).
enum QVLayerDealingType : std::uint64_t {
    QVLayerDealingTypeVersionUpdate = 0x01,
    QVLayerDealingTypeBirthday = 0x04,
    QVLayerDealingTypeOpenNotice = 0x08,
    QVLayerDealingTypeNotification = 0x10,
    QVLayerDealingTypeGiveMePraise = 0x20,
    QVLayerDealingTypeAll = 0x3D,
};

// The add-rate turn-in replies' key whose value those replies' readers hand to
// QVLayerMgr::setTaskStatus.
inline constexpr const char KQVNewUserTaskFirstCompletedKey[] = "isNewUserTaskFirstCompleted";

class QVLayerMgr : public QVConnectionItemDelegate,
                   public std::enable_shared_from_this<QVLayerMgr> {
  public:
    static QVLayerMgr& shareInstance();

    // Resets the layer data, sets the mask to all kinds and sends the request (a newer
    // request replaces a running one).
    void loadLayerInfoRequest();
    // Puts up the next due layer, if any.
    void checkShowLayerInfo();

    bool isShow() const { return isShow_; }
    void setIsShow(bool isShow) { isShow_ = isShow; }
    bool isHaveHomeNetData() const { return isHaveHomeNetData_; }
    void setIsHaveHomeNetData(bool value) { isHaveHomeNetData_ = value; }
    // The screen hold. Setting NO runs checkShowLayerInfo at once; YES only stores.
    bool isPreventedBirthdayLayerShow() const { return isPreventedBirthdayLayerShow_; }
    void setIsPreventedBirthdayLayerShow(bool value);
    // The new-user hold; setting it only stores.
    bool isPreventedNewUserTransformShow() const { return isPreventedNewUserTransformShow_; }
    void setIsPreventedNewUserTransformShow(bool value) {
        isPreventedNewUserTransformShow_ = value;
    }
    QVLayerDealingType layerDealingType() const { return layerDealingType_; }
    void setLayerDealingType(QVLayerDealingType type) { layerDealingType_ = type; }
    // The rate-app task flag (1: the new-user task was just completed for the first time).
    std::uint64_t taskStatus() const { return taskStatus_; }
    void setTaskStatus(std::uint64_t status) { taskStatus_ = status; }

    // The birthday kind is owned by its own manager, which plugs in here; while unset the
    // kind is never due.
    struct BirthdayKind {
        std::function<bool()> isShowBirthdayView;
        std::function<void()> showBirthdayViewController;
        // The reply's "birthdayInfo" (an object, or null before each request).
        std::function<void(const nlohmann::json& birthdayInfo)> setBirthdayModel;
    };
    static void setBirthdayKind(BirthdayKind kind);

    // The two orders, first due kind wins.
    void handleLoginLayerEvent();
    void handleUnloginLayerEvent();
    // Each sets isShow and calls the kind's show operation.
    void handleShowVersionUpdateEvent();
    void handleShowBirthdayEvent();
    void handleShowOpenNoticeEvent();
    void handleShowNotificationEvent();
    void handleShowGiveMePraiseEvent();
    // The layer records of every kind become none.
    void resetData();

    // Reply path.
    void qvConnectionItem(const std::shared_ptr<QVConnectionItem>& item,
                          const std::optional<QVNetworkError>& error) override;
    void handleConnectionSuccess(const std::shared_ptr<QVConnectionItem>& item);
    // Applies a reply dictionary (the older protocol's envelope).
    void handleLayerInfoData(const nlohmann::json& response);

  private:
    QVLayerMgr() = default;

    bool isShow_ = false;
    bool isHaveHomeNetData_ = false;
    bool isPreventedBirthdayLayerShow_ = false;
    bool isPreventedNewUserTransformShow_ = false;
    QVLayerDealingType layerDealingType_{};
    std::uint64_t taskStatus_ = 0;
};
