#pragma once
// QVAutoTurnInMgr: the dream plans' automatic turn-in.
//
// An instance is the one way the turn-in screens reach the server: each screen owns one,
// installs one callback block (holding itself weakly), then starts requests; the manager
// reads each reply into its reused parser and reports loading, errors and replies through
// the block by QVAutoTurnInCallBackType. A reply always reports 4 (where the request
// reports loading) before its result or error; a kicked-offline error reports nothing
// more; a reply that arrives after the manager has gone is dropped. No retries, no state
// beyond the block. Instances: main thread only.
//
// The class operations need no instance and serve every dream plan page: the whole-hundred
// rounding that every slid or typed amount goes through, the label lists of a turn-in day,
// and the splitting and colouring of server texts that mark their highlighted pieces with
// "##". Pure functions; any thread.
//
// A turn-in day is one more than its label's position: 1 (Monday) to 7 for a weekly
// turn-in, 1 to 28 for a monthly one.

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/AttributedString.h"

// The codes a manager reports, with the object that comes along (std::any).
enum QVAutoTurnInCallBackType : std::uint64_t {
    QVAutoTurnInCallBackTypeShowLoading = 1,        // nothing
    QVAutoTurnInCallBackTypeShowToast = 2,          // std::string message
    QVAutoTurnInCallBackTypeShowDialog = 3,         // std::string message
    QVAutoTurnInCallBackTypeHideLoading = 4,        // nothing
    QVAutoTurnInCallBackTypeBannerFailed = 6,       // nothing
    QVAutoTurnInCallBackTypeSettingInfo = 7,        // shared_ptr<QVAutoTurnInSettingInfoParser>
    QVAutoTurnInCallBackTypeCompute = 8,            // shared_ptr<QVAutoTurnInComputeParser>
    QVAutoTurnInCallBackTypeAdd = 9,                // shared_ptr<QVBaseResponse>, unparsed
    QVAutoTurnInCallBackTypeModify = 10,            // shared_ptr<QVAutoTurnInUpdateParser>
    QVAutoTurnInCallBackTypeStop = 11,              // shared_ptr<QVAutoTurnInUpdateParser>
    QVAutoTurnInCallBackTypeManage = 12,            // shared_ptr<QVAutoTurnInManageParser>
    QVAutoTurnInCallBackTypeBanner = 13,            // shared_ptr<QVOperationParser>
    QVAutoTurnInCallBackTypeCheckPayPassword = 14,  // shared_ptr<QVCheckBankStatusParser>
    // An add, modify or stop without a readable answer: the server may have acted.
    QVAutoTurnInCallBackTypeOutcomeUnknown = 15,  // nothing
    // The set-up form's own data did not load (any failure but a log-out elsewhere).
    QVAutoTurnInCallBackTypeSettingInfoFailed = 16,  // QVRequestError
    // The form's figures (amount, pay ways) did not load (any failure but a log-out
    // elsewhere).
    QVAutoTurnInCallBackTypeComputeFailed = 17,  // QVRequestError
};

using QVAutoTurnInMgrCallBackBlock =
    std::function<void(QVAutoTurnInCallBackType type, const std::any& object)>;

class QVRequestError;

class QVAutoTurnInMgr : public std::enable_shared_from_this<QVAutoTurnInMgr> {
  public:
    // The modify and stop requests' server codes that are shown in a dialog.
    static constexpr long kDialogErrorCodeA = -30202;
    static constexpr long kDialogErrorCodeB = -30203;

    const QVAutoTurnInMgrCallBackBlock& autoTurnInMgrCallBackBlock() const {
        return autoTurnInMgrCallBackBlock_;
    }
    void setAutoTurnInMgrCallBackBlock(QVAutoTurnInMgrCallBackBlock block) {
        autoTurnInMgrCallBackBlock_ = std::move(block);
    }

    // ---- Requests (each starts at once; the report codes follow in brackets)
    void handleLoadSettingInfoRequest(const std::string& dreamPlanId);  // 7
    void handleLoadComputeRequest(const std::string& dreamPlanId, std::int64_t turnInDate,
                                  std::uint64_t periodsType, std::uint64_t paymentType);  // 8
    void handleAddRequest(const std::string& dreamPlanId, std::int64_t turnInDate,
                          std::uint64_t periodsType, std::uint64_t payType,
                          const std::string& payToken);  // 9
    void handleModifyRequest(const std::string& dreamPlanId, std::int64_t turnInDate,
                             std::uint64_t periodsType, std::uint64_t payType,
                             const std::string& payToken);                                  // 10
    void handleDeleteRequest(const std::string& dreamPlanId, const std::string& payToken);  // 11
    // Loading (1 and 4) is reported only when showToastView is set.
    void handleManageRequest(const std::string& dreamPlanId, bool showToastView);  // 12
    void handleLoadBannerRequest(std::uint64_t bannerType);                        // 13
    void handleCheckPayPasswordRequest();                                          // 14

    // The management request's picture size: the main screen's scale plus 1, fraction
    // dropped.
    static std::int64_t manageImageType();

    // The amount to the nearest whole hundred (halves away from zero), raised to the minimum
    // (its fraction dropped) when that is not below the result; a negative result is kept
    // as it is. Amounts outside the 32-bit range saturate before rounding.
    static std::int32_t handleCalculateIntegerTimesOfHundred(double amount, double minAmount);

    // "每周一" ... "每周日", Monday first.
    static std::vector<std::string> handleLoadWeekArray();
    // "每月1日" ... "每月28日".
    static std::vector<std::string> handleLoadMonthArray();

    // The text without any "##", followed by the highlighted pieces: the non-empty pieces
    // after the first separator other than "元". Empty when there is no such piece.
    static std::vector<std::string> handleGetSpecialArray(const std::string& text,
                                                          const std::string& separatedString);
    // The text with attributes[i] over the first occurrence of pieces[i]; nothing when there
    // are no pieces or fewer attribute sets than pieces. A piece missing from the text is
    // skipped.
    static std::optional<platform::ui::AttributedString> handleGetMutableAttributedString(
        const std::string& text, const std::vector<std::string>& specialStringArray,
        const std::vector<platform::ui::TextAttributes>& attributeArray);

  private:
    void report(QVAutoTurnInCallBackType type, const std::any& object = {}) const;
    // How a failed reply is reported, by the request's kind.
    // Set makes a turn-in, Change modifies or stops one (its dialog codes shown in a dialog):
    // an answer that cannot be read reports 15 instead of a toast.
    enum class FailureKind { Plain, Manage, Banner, Set, Change, SettingInfo, Compute };
    using FailureHandler = std::function<void(
        QVAutoTurnInMgr&, const std::optional<QVRequestError>&, const std::string&)>;
    static FailureHandler failureHandler(FailureKind kind);
    void reportFailure(FailureKind kind, const std::optional<QVRequestError>& error,
                       const std::string& envelopeMessage) const;

    QVAutoTurnInMgrCallBackBlock autoTurnInMgrCallBackBlock_;
};
