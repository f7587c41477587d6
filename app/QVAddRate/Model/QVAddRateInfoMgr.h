#pragma once
// QVAddRateInfoMgr
// The data manager of the add-rate buy page. It loads the page data ("v2/regular/info"),
// turns it into the page's rows (banner, period and amount picker, coupon row when coupons
// are offered, join button, tips), keeps the buyer's choices (amount, period, coupon) and
// the purchase state the buy actions work on, and sends the further requests of a
// purchase: the reservation, the pay-way list, the routing check and the three submits.
// Everything it learns reaches the page as a QVAddRateInfoEventCode with a context object
// through its one callback block (the codes and contexts: QVAddRateInfoEventCode.h).
//
// Gates and outcomes:
//  - Logged out: the page data, the reservation, the pay-way list and the new submit send
//    nothing and raise nothing; the routing check and the older submits are sent.
//  - 0 just before the page data, reservation, pay-way list, routing check and the new
//    submit go out; 1 first on every reply.
//  - A network failure: 2. A server failure of the page data or routing check: 3 with its
//    message, nothing when the code logs the user out (the log-out handling takes over);
//    routing code -10502: nothing now, the page data are loaded again 1.5 s later.
//  - An older submit (types 443, 445) that fails in transport or brings a body that is no
//    JSON object gives 22: the money may have moved, the page tells so and asks again.
//  - Older replies: a transport failure other than the network gives 3 with its text; a
//    body that is no JSON object gives nothing more; the reservation and pay-way replies
//    of another type give 4; a refused pay-way list gives 4 (the server's text is not
//    shown); a refused reservation gives 3 with its message unless kicked offline; a
//    reservation accepted gives 15, a non-empty pay-way list 16; the older submits give 14
//    with the reply, which the page hands back to handleTurnInAddRateSuccess (18 for
//    types 443 and 445, else 21).
//  - The new submit's answer, whatever it is, goes to the page as 19.
//
// The rows are rebuilt from scratch on each page-data reply (then 5). Amounts stay the
// server's texts; every amount comparison uses QVMoney (whole fen).
//
// Main thread only. Completions and the delayed reload hold the manager weakly; going away
// drops every pending older request whose delegate it is.

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "QVAddRate/Model/QVAddRateInfoEventCode.h"
#include "QVAddRate/Model/QVAddRateInfoRecords.h"
#include "QVBaseLib/QVNetworkLib/QVConnectionItem.h"
#include "QVBuy/Model/QVBuyRecords.h"

class QVAddRateInfoViewController;
class QVAddRateTurnInWayViewController;
class QVPaymentMessageValidationViewController;

// A row of the buy page: shared_ptr of QVAddRateInfoBannerItem, QVAddRateInfoPickerItem,
// QVAddRateInfoExperienceGoldItem, QVAddRateInfoJoinBtnItem or QVAddRateInfoTipsItem.
using QVAddRateInfoRow = std::any;
using QVAddRateInfoRowList = std::vector<QVAddRateInfoRow>;

// fromWhichViewController of the page: how it was opened.
inline constexpr long KQVAddRateFromNormal = 0;
inline constexpr long KQVAddRateFromExperienceGold = 1;  // a web page's coupon link
inline constexpr long KQVAddRateFromLimitedOffer = 2;    // a web page's limited-offer link

// addRatePaymentVerifiType: how the current purchase is paid.
inline constexpr std::int64_t KQVAddRatePaymentVerifiTypeBalance = 1;

// The routing answer that asks for the page data again.
inline constexpr long KQVAddRateRoutingReloadCode = -10502;
inline constexpr double KQVAddRateRoutingReloadDelay = 1.5;

class QVAddRateInfoMgr : public QVConnectionItemDelegate,
                         public std::enable_shared_from_this<QVAddRateInfoMgr> {
  public:
    using AddRateInfoEventCallBackBlock =
        std::function<void(std::uint64_t code, const std::any& contextObject)>;

    QVAddRateInfoMgr();
    ~QVAddRateInfoMgr() override;

    // ---- The page
    std::weak_ptr<QVAddRateInfoViewController> addrateViewController() const {
        return addrateViewController_;
    }
    void setAddrateViewController(std::weak_ptr<QVAddRateInfoViewController> page) {
        addrateViewController_ = std::move(page);
    }
    const AddRateInfoEventCallBackBlock& addRateInfoEventCallBackBlock() const {
        return addRateInfoEventCallBackBlock_;
    }
    void setAddRateInfoEventCallBackBlock(AddRateInfoEventCallBackBlock block) {
        addRateInfoEventCallBackBlock_ = std::move(block);
    }
    // The rows in display order; the list object stays the same for the manager's life.
    const std::shared_ptr<QVAddRateInfoRowList>& itemList() const { return itemList_; }

    // ---- The buyer's choices
    const std::string& selectAmount() const { return selectAmount_; }
    void setSelectAmount(std::string v) { selectAmount_ = std::move(v); }
    std::shared_ptr<QVAddRateInfoPickerInfo> selectPickerInfo() const { return selectPickerInfo_; }
    void setSelectPickerInfo(std::shared_ptr<QVAddRateInfoPickerInfo> v) {
        selectPickerInfo_ = std::move(v);
    }
    const QVAddRateExperienceGoldList& experienceGoldList() const { return experienceGoldList_; }
    void setExperienceGoldList(QVAddRateExperienceGoldList v) {
        experienceGoldList_ = std::move(v);
    }
    const std::string& oldExperienceGoldId() const { return oldExperienceGoldId_; }
    void setOldExperienceGoldId(std::string v) { oldExperienceGoldId_ = std::move(v); }
    const std::string& nowExperienceGoldId() const { return nowExperienceGoldId_; }
    void setNowExperienceGoldId(std::string v) { nowExperienceGoldId_ = std::move(v); }
    bool isShowExperienceGoldCell() const { return isShowExperienceGoldCell_; }
    void setIsShowExperienceGoldCell(bool v) { isShowExperienceGoldCell_ = v; }
    bool isShowExperienceGoldCellDefaut() const { return isShowExperienceGoldCellDefaut_; }
    void setIsShowExperienceGoldCellDefaut(bool v) { isShowExperienceGoldCellDefaut_ = v; }
    bool isReloadPickerView() const { return isReloadPickerView_; }
    void setIsReloadPickerView(bool v) { isReloadPickerView_ = v; }
    // The wheel reported the amount and period it shows since the last page data: only then
    // is there something to join (the presets of the page data are not on the wheel).
    bool hasWheelChoice() const { return hasWheelChoice_; }
    void setWheelChoice(std::string amount, std::shared_ptr<QVAddRateInfoPickerInfo> info);

    // ---- What the last page data said
    std::int64_t addRateBuyStatus() const { return addRateBuyStatus_; }
    void setAddRateBuyStatus(std::int64_t v) { addRateBuyStatus_ = v; }
    std::shared_ptr<QVAddRateInfoOperationItem> operationItem() const { return operationItem_; }
    void setOperationItem(std::shared_ptr<QVAddRateInfoOperationItem> v) {
        operationItem_ = std::move(v);
    }
    const std::string& addRateAssetsString() const { return addRateAssetsString_; }
    void setAddRateAssetsString(std::string v) { addRateAssetsString_ = std::move(v); }
    std::shared_ptr<QVComplianceLayerItem> layerItem() const { return layerItem_; }
    void setLayerItem(std::shared_ptr<QVComplianceLayerItem> v) { layerItem_ = std::move(v); }
    std::int64_t layerShowStatus() const { return layerShowStatus_; }
    void setLayerShowStatus(std::int64_t v) { layerShowStatus_ = v; }
    const std::string& buyTokenString() const { return buyTokenString_; }
    void setBuyTokenString(std::string v) { buyTokenString_ = std::move(v); }

    // ---- Stored for the buy actions and the page (the manager never reads them)
    bool isBackExperienceGold() const { return isBackExperienceGold_; }
    void setIsBackExperienceGold(bool v) { isBackExperienceGold_ = v; }
    std::int64_t addRatePaymentVerifiType() const { return addRatePaymentVerifiType_; }
    void setAddRatePaymentVerifiType(std::int64_t v) { addRatePaymentVerifiType_ = v; }
    const std::string& phoneNumberString() const { return phoneNumberString_; }
    void setPhoneNumberString(std::string v) { phoneNumberString_ = std::move(v); }
    const std::string& smsCodeString() const { return smsCodeString_; }
    void setSmsCodeString(std::string v) { smsCodeString_ = std::move(v); }
    const std::string& orderNoString() const { return orderNoString_; }
    void setOrderNoString(std::string v) { orderNoString_ = std::move(v); }
    std::shared_ptr<QVPaymentMessageValidationViewController>
    paymentMessageValidationViewController() const {
        return paymentMessageValidationViewController_;
    }
    void setPaymentMessageValidationViewController(
        std::shared_ptr<QVPaymentMessageValidationViewController> v) {
        paymentMessageValidationViewController_ = std::move(v);
    }
    std::shared_ptr<QVAddRateTurnInWayViewController> addRateTurnInWayViewController() const {
        return addRateTurnInWayViewController_;
    }
    void setAddRateTurnInWayViewController(std::shared_ptr<QVAddRateTurnInWayViewController> v) {
        addRateTurnInWayViewController_ = std::move(v);
    }

    // ---- Requests
    void listDataNetRequest();
    void loadOrderAddRateRequest();
    void loadAddRateTurnInWayRequest();
    void loadAddRateRoutingStatusRequest();
    // Keys: KQVAddRate...Key of QVAddRateInfoEventCode.h (quick: holdingPeriodId, money,
    // experienceGoldId, payToken, buyToken, phoneNumber, phoneNumberType, smsCode, orderNo,
    // quickCode, sign; balance: holdingPeriodId, money, experienceGoldId, payToken,
    // passwordType). A missing text is sent empty.
    void loadAddRateTurnInByQuickRequest(const nlohmann::json& dictionary);
    void loadTurnInAddRateByBalanceRequest(const nlohmann::json& dictionary);
    // passwordType: 0 payment password or first-purchase SMS, 1 biometrics.
    void turnInAddRateNetRequestWithAmount(const std::string& amount, const std::string& periodId,
                                           const std::string& payToken, std::uint64_t passwordType);

    // ---- Reply handlers (also called from outside)
    // The "data" of "v2/regular/info".
    void handleUpdateList(const std::optional<nlohmann::json>& data);
    // A decoded older-protocol reply.
    void handleOrderAddRateSuccess(const nlohmann::json& reply);
    void handleAddRateTurnInWaySuccess(const nlohmann::json& reply);
    void handleTurnInAddRateSuccess(const nlohmann::json& reply);
    // The "data" of the routing check.
    void handleAddRateRoutingStatusStatusSuccess(const std::optional<nlohmann::json>& data);

    // ---- QVConnectionItemDelegate
    void qvConnectionItem(const std::shared_ptr<QVConnectionItem>& item,
                          const std::optional<QVNetworkError>& error) override;

  private:
    void send(std::uint64_t code, const std::any& context = {}) const;
    void addConnectionItem(const std::string& url, const std::string& body, QVConnectionType type,
                           bool limitTime);
    bool presetChoosableCoupon(const std::shared_ptr<QVAddRateInfoExperienceGoldItem>& goldItem,
                               const std::shared_ptr<QVAddRateInfoPickerItem>& pickerItem);
    void applyExperienceGold(const std::shared_ptr<QVAddRateInfoExperienceGoldItem>& goldItem,
                             const std::shared_ptr<QVAddRateInfoPickerItem>& pickerItem);

    std::weak_ptr<QVAddRateInfoViewController> addrateViewController_;
    AddRateInfoEventCallBackBlock addRateInfoEventCallBackBlock_;
    std::shared_ptr<QVAddRateInfoRowList> itemList_;
    std::string selectAmount_;
    std::shared_ptr<QVAddRateInfoPickerInfo> selectPickerInfo_;
    QVAddRateExperienceGoldList experienceGoldList_;
    std::string oldExperienceGoldId_;
    std::string nowExperienceGoldId_;
    bool isShowExperienceGoldCell_ = false;
    bool isShowExperienceGoldCellDefaut_ = false;
    bool isReloadPickerView_ = false;
    bool hasWheelChoice_ = false;
    std::int64_t addRateBuyStatus_ = 0;
    std::shared_ptr<QVAddRateInfoOperationItem> operationItem_;
    std::string addRateAssetsString_;
    std::shared_ptr<QVComplianceLayerItem> layerItem_;
    std::int64_t layerShowStatus_ = 0;
    std::string buyTokenString_;
    bool isBackExperienceGold_ = false;
    std::int64_t addRatePaymentVerifiType_ = 0;
    std::string phoneNumberString_;
    std::string smsCodeString_;
    std::string orderNoString_;
    std::shared_ptr<QVPaymentMessageValidationViewController>
        paymentMessageValidationViewController_;
    std::shared_ptr<QVAddRateTurnInWayViewController> addRateTurnInWayViewController_;
};
