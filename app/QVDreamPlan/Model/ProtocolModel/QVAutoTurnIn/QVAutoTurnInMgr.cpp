/*
 * Rounds amounts, builds schedule labels and highlighted texts, and runs server requests whose
 * outcomes come back through one callback as a type code with an object. A request method names
 * the request, the parser, the success code and a failure handler, and autoTurnInStart does the
 * rest. On a reply it ends the loading state first, then reports the parsed object or lets
 * reportFailure choose a code from the kind of request and the error. The manager has to be owned
 * by a shared_ptr: requests hold it weakly, and a reply that finds it gone is dropped.
 */
#include "QVDreamPlan/Model/ProtocolModel/QVAutoTurnIn/QVAutoTurnInMgr.h"

#include <cmath>
#include <limits>

#include "QVBaseLib/QVNetWork/QVBaseResponse.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseLib/QVNetWork/QVRequestError.h"
#include "QVBaseUI/QVOperationView/QVOperationParser.h"
#include "QVBaseUI/QVOperationView/QVOperationRequest.h"
#include "QVBindCards/Model/QVCheckBankStatusRequest.h"
#include "QVDreamPlan/Model/ProtocolModel/QVAutoTurnIn/QVAutoTurnInRequests.h"
#include "QVTradeResult/Controller/QVTradeOutcomeUnknown.h"
#include "platform/foundation/TextUtil.h"
#include "platform/ui/Screen.h"

namespace {

// A double into the 32-bit range, its fraction dropped; NaN counts as 0.
std::int32_t autoTurnInClampToInt32(double value) {
    // Tested first because NaN compares false with both limits and would reach the cast, where
    // converting it to an integer is undefined.
    if (std::isnan(value)) return 0;
    constexpr double lo = std::numeric_limits<std::int32_t>::min();
    constexpr double hi = std::numeric_limits<std::int32_t>::max();
    // The limits are applied before the cast, since converting a double outside the integer's
    // range is undefined. Both limits are exact as doubles.
    if (value <= lo) return std::numeric_limits<std::int32_t>::min();
    if (value >= hi) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::trunc(value));
}

// The pieces of the text between the occurrences of the separator.
std::vector<std::string> autoTurnInSplit(const std::string& text, const std::string& separator) {
    std::vector<std::string> pieces;
    // An empty separator is found at every position with a length of 0, so the loop below would
    // never move on.
    if (separator.empty()) {
        pieces.push_back(text);
        return pieces;
    }
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        if (at == std::string::npos) break;
        pieces.push_back(text.substr(start, at - start));
        // Neighbouring separators leave an empty piece between them: "a####b" split at "##" gives
        // "a", "" and "b".
        start = at + separator.size();
    }
    // The rest after the last separator is kept even when empty, so n separators give n + 1 pieces
    // and the result has at least one.
    pieces.push_back(text.substr(start));
    return pieces;
}

}  // namespace

std::int32_t QVAutoTurnInMgr::handleCalculateIntegerTimesOfHundred(double amount,
                                                                   double minAmount) {
    // std::round takes halves away from zero; the hundreds are counted in 64 bits so the
    // product cannot wrap before it is brought back into range.
    const double hundreds = std::isnan(amount) ? 0 : std::round(amount / 100.0);
    // The count of hundreds is limited to 32 bits first, so multiplying it by 100 fits easily into
    // 64 bits.
    const std::int64_t n = autoTurnInClampToInt32(hundreds);
    std::int64_t r = n * 100;
    if (r < std::numeric_limits<std::int32_t>::min()) r = std::numeric_limits<std::int32_t>::min();
    if (r > std::numeric_limits<std::int32_t>::max()) r = std::numeric_limits<std::int32_t>::max();
    const auto rounded = static_cast<std::int32_t>(r);
    // A negative amount skips the minimum: -250 gives -300 even when minAmount is 100.
    if (rounded < 0) return rounded;
    // Zero and positive results are raised to the minimum, whose fraction is dropped and which
    // need not be a multiple of 100. So 250 with a minimum of 100 gives 300, while 120 with a
    // minimum of 150.5 is rounded to 100 and then becomes 150. A NaN minimum compares false and
    // has no effect.
    if (minAmount >= rounded) return autoTurnInClampToInt32(minAmount);
    return rounded;
}

// The week starts on Monday: index 0 is Monday and index 6 is Sunday.
std::vector<std::string> QVAutoTurnInMgr::handleLoadWeekArray() {
    return {"每周一", "每周二", "每周三", "每周四", "每周五", "每周六", "每周日"};
}

// Stops at 28, the last day that every month has. The label for a day stands at index day - 1.
std::vector<std::string> QVAutoTurnInMgr::handleLoadMonthArray() {
    std::vector<std::string> labels;
    labels.reserve(28);
    for (int day = 1; day <= 28; ++day) labels.push_back("每月" + std::to_string(day) + "日");
    return labels;
}

// Splits a marked text into its plain form and the pieces to highlight. With the separator "##",
// "每月##100##元" becomes "每月", "100" and "元"; the result is "每月100元" followed by "100".
std::vector<std::string> QVAutoTurnInMgr::handleGetSpecialArray(
    const std::string& text, const std::string& separatedString) {
    const auto pieces = autoTurnInSplit(text, separatedString);
    std::vector<std::string> kept;
    // Starts at 1 because the text before the first separator is never a highlighted piece. A text
    // without a separator has only that piece, so it gives an empty result.
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        if (!pieces[i].empty() && pieces[i] != "元") kept.push_back(pieces[i]);
    }
    if (kept.empty()) return {};
    std::string plain;
    for (const auto& piece : autoTurnInSplit(text, "##")) plain += piece;
    // The plain text is element 0 and the kept pieces follow in their order in the text, so a
    // result that is not empty has at least two elements.
    std::vector<std::string> result{plain};
    result.insert(result.end(), kept.begin(), kept.end());
    return result;
}

std::optional<platform::ui::AttributedString> QVAutoTurnInMgr::handleGetMutableAttributedString(
    const std::string& text, const std::vector<std::string>& specialStringArray,
    const std::vector<platform::ui::TextAttributes>& attributeArray) {
    // Piece i takes attribute set i, so there must be at least as many sets as pieces; surplus
    // sets are ignored. Having no pieces gives no result at all, rather than an unstyled text.
    if (specialStringArray.empty() || specialStringArray.size() > attributeArray.size())
        return std::nullopt;
    platform::ui::AttributedString result(text);
    for (std::size_t i = 0; i < specialStringArray.size(); ++i) {
        const std::string& piece = specialStringArray[i];
        // An empty piece would be found at position 0, so it is treated as not found. A skipped
        // piece still uses up its index, which keeps the later pieces paired with their own
        // attributes.
        const std::size_t at = piece.empty() ? std::string::npos : text.find(piece);
        if (at == std::string::npos) continue;
        // Ranges count UTF-16 units, as the platform's texts do.
        const std::size_t location = platform::utf16Length(text.substr(0, at));
        // Byte offsets from find() would be wrong here. In the UTF-8 text "每月100元" the piece "100"
        // starts at byte 6, after two three-byte characters, but at UTF-16 unit 2; its length is
        // 3.
        const std::size_t length = platform::utf16Length(piece);
        result.addAttributes(attributeArray[i], platform::ui::TextRange{location, length});
    }
    return result;
}

// ---- Instance: requests and reports

void QVAutoTurnInMgr::report(QVAutoTurnInCallBackType type, const std::any& object) const {
    // Without a block the report is dropped; nothing is kept for a block set later.
    if (autoTurnInMgrCallBackBlock_) autoTurnInMgrCallBackBlock_(type, object);
}

// The order of the checks decides the result: an unknown outcome, then a kicked-offline account,
// then the kinds with a failure code of their own, then network errors, and last the server's
// errors by kind.
void QVAutoTurnInMgr::reportFailure(FailureKind kind, const std::optional<QVRequestError>& error,
                                    const std::string& envelopeMessage) const {
    const QVRequestError err = error.value_or(QVRequestError());
    // Set and Change alter data on the server, so an unclear outcome must not be reported as a
    // failure. It is tested before the network branch, which would otherwise turn it into a plain
    // toast.
    if ((kind == FailureKind::Set || kind == FailureKind::Change) &&
        QVTradeOutcomeUnknown::isUnknown(err)) {
        report(QVAutoTurnInCallBackTypeOutcomeUnknown);
        return;
    }
    // Logged out elsewhere: the app-wide log-out answers it.
    if (!err.isNetError() && QVPortMgr::isKickedOffline(err.code())) return;
    // This kind and Compute hand over the whole error object, network errors included, so both
    // have to be handled before the network branch below.
    if (kind == FailureKind::SettingInfo) {
        report(QVAutoTurnInCallBackTypeSettingInfoFailed, err);
        return;
    }
    if (kind == FailureKind::Compute) {
        report(QVAutoTurnInCallBackTypeComputeFailed, err);
        return;
    }
    // For the remaining kinds a network error is a toast. A banner request therefore reports its
    // own failure code only for errors that are not network errors.
    if (err.isNetError()) {
        report(QVAutoTurnInCallBackTypeShowToast, err.messageForError());
        return;
    }
    // The two codes matter only for Change; with any other kind they lead to the same report as
    // other server errors.
    const bool dialogCode = err.code() == kDialogErrorCodeA || err.code() == kDialogErrorCodeB;
    switch (kind) {
        case FailureKind::Banner:
            report(QVAutoTurnInCallBackTypeBannerFailed);
            return;
        case FailureKind::Change:
            report(
                dialogCode ? QVAutoTurnInCallBackTypeShowDialog : QVAutoTurnInCallBackTypeShowToast,
                err.messageForError());
            return;
        case FailureKind::Manage:
            // The message from the reply itself goes first, and the error's own text fills in when
            // the reply had none.
            report(QVAutoTurnInCallBackTypeShowToast,
                   envelopeMessage.empty() ? err.messageForError() : envelopeMessage);
            return;
        // SettingInfo and Compute have already returned above; they are listed so that the switch
        // names them too.
        case FailureKind::Plain:
        case FailureKind::Set:
        case FailureKind::SettingInfo:
        case FailureKind::Compute:
            report(QVAutoTurnInCallBackTypeShowToast, err.messageForError());
            return;
    }
}

namespace {

// Starts a request whose reply is reported through the manager, if it still exists: 4 first
// (when loading is reported), then the parser's code or the failure.
template <class Parser>
void autoTurnInStart(
    const std::shared_ptr<QVBaseRequest>& request, std::weak_ptr<QVAutoTurnInMgr> weak,
    bool reportsLoading, QVAutoTurnInCallBackType successType,
    std::function<void(QVAutoTurnInMgr&, const std::optional<QVRequestError>&, const std::string&)>
        onFailure) {
    // The block takes everything it needs by value, because it runs after the starting method has
    // returned.
    request->startRequestWithCompletionBlock([weak, reportsLoading, successType,
                                              onFailure = std::move(onFailure)](
                                                 bool failed,
                                                 std::shared_ptr<QVBaseResponse> response,
                                                 std::optional<QVRequestError> error) {
        // The locked pointer keeps the manager alive until the reports are done, even if the
        // receiver lets go of it inside the callback.
        auto self = weak.lock();
        if (!self) return;
        const auto& block = self->autoTurnInMgrCallBackBlock();
        // The end of loading is reported before either outcome, so a toast or dialog comes after
        // it. It answers the ShowLoading that the calling method reports, so reportsLoading has to
        // match what the caller did.
        if (reportsLoading && block) block(QVAutoTurnInCallBackTypeHideLoading, {});
        if (failed) {
            // An absent reply or message is passed as an empty string, which reportFailure takes
            // as a sign to use the error's text.
            onFailure(*self, error, response && response->message() ? *response->message() : "");
            return;
        }
        std::any object;
        // With QVBaseResponse as the parser type nothing is parsed and the object is the response
        // pointer itself. Otherwise it is a shared_ptr to the parser. The receiver has to any_cast
        // to exactly that type.
        if constexpr (std::is_same_v<Parser, QVBaseResponse>) {
            object = response;
        } else {
            auto parser = Parser::jsonParserWithSelfClass();
            parser->setDataDictionary(response ? response->data() : std::nullopt);
            // The check is made at compile time because buyStatus() need not exist in the other
            // parsers.
            if constexpr (std::is_same_v<Parser, QVCheckBankStatusParser>) {
                // A buyer the server refuses goes no further: its reason, as at a purchase.
                if (parser->buyStatus() == 1) {
                    // The refusal arrives as a successful reply, so it is reported here and not
                    // through onFailure. The return keeps the success code from following it.
                    if (const auto& now = self->autoTurnInMgrCallBackBlock())
                        now(QVAutoTurnInCallBackTypeShowToast,
                            response && response->message() ? *response->message() : std::string());
                    return;
                }
            }
            object = parser;
        }
        // The block may have been replaced while the request ran: the one in place now
        // gets the report.
        if (const auto& now = self->autoTurnInMgrCallBackBlock()) now(successType, object);
    });
}

}  // namespace

// The value is the screen scale plus one without its fraction: a 2x screen gives 3 and a 3x screen
// gives 4.
std::int64_t QVAutoTurnInMgr::manageImageType() {
    return static_cast<std::int64_t>(std::trunc(platform::ui::Screen::mainScreen().scale() + 1.0));
}

// ShowLoading is reported before the request starts, so it precedes the HideLoading of any reply.
// The other request methods keep the same order.
void QVAutoTurnInMgr::handleLoadSettingInfoRequest(const std::string& dreamPlanId) {
    report(QVAutoTurnInCallBackTypeShowLoading);
    autoTurnInStart<QVAutoTurnInSettingInfoParser>(
        QVAutoTurnInSettingRequest::initWithDreamPlanId(dreamPlanId), weak_from_this(), true,
        QVAutoTurnInCallBackTypeSettingInfo, failureHandler(FailureKind::SettingInfo));
}

// A failure reaches the receiver as ComputeFailed with the error object and without a toast, so
// showing a message is left to the receiver.
void QVAutoTurnInMgr::handleLoadComputeRequest(const std::string& dreamPlanId,
                                               std::int64_t turnInDate, std::uint64_t periodsType,
                                               std::uint64_t paymentType) {
    report(QVAutoTurnInCallBackTypeShowLoading);
    autoTurnInStart<QVAutoTurnInComputeParser>(
        QVAutoTurnInComputeRequest::initWithDreamPlanId(dreamPlanId, turnInDate, periodsType,
                                                        paymentType),
        weak_from_this(), true, QVAutoTurnInCallBackTypeCompute,
        failureHandler(FailureKind::Compute));
}

// The receiver gets the unparsed response on success. The kind Set allows for an unknown outcome
// but never asks for a dialog.
void QVAutoTurnInMgr::handleAddRequest(const std::string& dreamPlanId, std::int64_t turnInDate,
                                       std::uint64_t periodsType, std::uint64_t payType,
                                       const std::string& payToken) {
    report(QVAutoTurnInCallBackTypeShowLoading);
    autoTurnInStart<QVBaseResponse>(QVDreamPlanAutoTurnInAddRequest::initWithDreamPlanId(
                                        dreamPlanId, turnInDate, periodsType, payType, payToken),
                                    weak_from_this(), true, QVAutoTurnInCallBackTypeAdd,
                                    failureHandler(FailureKind::Set));
}

// The kind Change can end in an unknown outcome, a dialog or a toast, so a receiver has to be
// ready for each of them besides the success code.
void QVAutoTurnInMgr::handleModifyRequest(const std::string& dreamPlanId, std::int64_t turnInDate,
                                          std::uint64_t periodsType, std::uint64_t payType,
                                          const std::string& payToken) {
    report(QVAutoTurnInCallBackTypeShowLoading);
    autoTurnInStart<QVAutoTurnInUpdateParser>(
        QVAutoTurnInModifyRequest::initWithDreamPlanId(dreamPlanId, turnInDate, periodsType,
                                                       payType, payToken),
        weak_from_this(), true, QVAutoTurnInCallBackTypeModify,
        failureHandler(FailureKind::Change));
}

// Shares the parser and the failure kind with handleModifyRequest; on success only the code tells
// the receiver that this was a stop.
void QVAutoTurnInMgr::handleDeleteRequest(const std::string& dreamPlanId,
                                          const std::string& payToken) {
    report(QVAutoTurnInCallBackTypeShowLoading);
    autoTurnInStart<QVAutoTurnInUpdateParser>(
        QVAutoTurnInDeleteRequest::initWithDreamPlanId(dreamPlanId, payToken), weak_from_this(),
        true, QVAutoTurnInCallBackTypeStop, failureHandler(FailureKind::Change));
}

// With showToastView false neither the start nor the end of loading is reported, so a refresh can
// run without an indicator. The result or the failure is reported either way.
void QVAutoTurnInMgr::handleManageRequest(const std::string& dreamPlanId, bool showToastView) {
    if (showToastView) report(QVAutoTurnInCallBackTypeShowLoading);
    autoTurnInStart<QVAutoTurnInManageParser>(
        QVDreamPlanAutoTurnInRequest::initWithDreamPlanId(dreamPlanId, manageImageType()),
        weak_from_this(), showToastView, QVAutoTurnInCallBackTypeManage,
        failureHandler(FailureKind::Manage));
}

void QVAutoTurnInMgr::handleLoadBannerRequest(std::uint64_t bannerType) {
    report(QVAutoTurnInCallBackTypeShowLoading);
    autoTurnInStart<QVOperationParser>(
        QVOperationRequest::initOperationProjectWithBannerType(bannerType), weak_from_this(), true,
        QVAutoTurnInCallBackTypeBanner, failureHandler(FailureKind::Banner));
}

// Sends "0" for both coordinates, so no real position is given. A success code means that the
// buyer was not refused, since a buyStatus of 1 ends in a toast instead.
void QVAutoTurnInMgr::handleCheckPayPasswordRequest() {
    report(QVAutoTurnInCallBackTypeShowLoading);
    autoTurnInStart<QVCheckBankStatusParser>(
        QVCheckBankStatusRequest::initWithLatitude("0", "0"), weak_from_this(), true,
        QVAutoTurnInCallBackTypeCheckPayPassword, failureHandler(FailureKind::Plain));
}

// The handler captures only the kind and receives the manager when it is called, so storing it in
// a request does not keep the manager alive.
QVAutoTurnInMgr::FailureHandler QVAutoTurnInMgr::failureHandler(FailureKind kind) {
    return [kind](QVAutoTurnInMgr& mgr, const std::optional<QVRequestError>& error,
                  const std::string& message) { mgr.reportFailure(kind, error, message); };
}
