#pragma once
// QVCreditCardBillStatusPolling
// Follows one server-side bill-import task for the page that started it (the mailbox page
// or an online-bank login page): the status query ("v1/creditCard/bill/status/query")
// under the page's loading message, every 5 s on the main run loop while the task runs,
// the code pop-up when the task asks for a code, and the page's own steps when the bills
// are in or a query fails.
//
// The state is the page's: the task id, the code to send (codeString), its type
// (queryCodeType), the type of the last code the user sent (oldQueryCodeType) and the one
// pop-up. Every 5 s wait empties the code and its type, so no code is ever sent twice, while
// the last type survives and lets a refused answer re-arm the pop-up that is up instead of
// opening a new one.
//
// Guarantees:
//  - One query at a time; a reply or a pending wait of an earlier task (replaced by start
//    or cancelled by cancelPolling) is dropped.
//  - The hooks run only while the page lives: the polling holds it weakly through them.
//  - Codes are handed to the request only; nothing here logs or keeps them beyond the next
//    query.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "QVBaseLib/QVNetWork/QVRequestError.h"
#include "QVCreditCardPayment/Controller/CreditCardBill/QVCreditCardBillVerifyCodeViewController.h"
#include "platform/foundation/RunLoop.h"

class QVCreditCardBillStatusPolling
    : public std::enable_shared_from_this<QVCreditCardBillStatusPolling> {
  public:
    static constexpr double kQueryInterval = 5;

    struct Hooks {
        // The view the loading message covers and the screen the pop-up goes over.
        std::function<std::shared_ptr<platform::ui::View>()> loadingView;
        std::function<std::shared_ptr<platform::ui::ViewController>()> popupHost;
        std::function<void()> endEditing;
        // Phase 1: the bills are in.
        std::function<void()> finished;
        // A failed query, after the loading message went.
        std::function<void(const QVRequestError& error)> failed;
        // The user confirmed the pop-up of this kind (1 to 4); the page records its event
        // and, for kind 4, sends what it must itself.
        std::function<void(long kind)> answered;
        // The user cancelled the pop-up.
        std::function<void()> cancelled;
    };

    QVCreditCardBillStatusPolling(std::string loadingText, std::int32_t useWay,
                                  std::int32_t searchWay, Hooks hooks)
        : loadingText_(std::move(loadingText)),
          useWay_(useWay),
          searchWay_(searchWay),
          hooks_(std::move(hooks)) {}
    ~QVCreditCardBillStatusPolling();

    // A start reply's task: replaces the task and queries it with the code as it stands.
    void startWithTaskId(const std::string& taskId);
    void loadBillQueryStatusRequest();
    void handleBillQueryStatusRequest(const std::optional<nlohmann::json>& data);
    // Opens the pop-up afresh as kind 1 to 4.
    void showVerifyCodeViewController(long kind, const std::string& imageData,
                                      const std::string& title);
    void updateVerifyViewControllerButtonBlock(long kind);
    // Kinds 1 to 3: takes the pop-up's answer without blanks and queries with it.
    void handleVerifyCodeData(long kind);
    // Stops a pending wait and drops the reply of a query under way.
    void cancelPolling();
    void showLoadingMessage();
    static void hideLoadingMessage();
    // A query that got no answer of the server's (no network, a time-out, a dropped
    // connection, an unreadable reply): the task still waits for the code, so the pop-up
    // stays with what was typed and takes the answer again.
    static bool isUnanswered(const QVRequestError& error);

    const std::string& taskId() const { return taskId_; }
    const std::string& codeString() const { return codeString_; }
    long queryCodeType() const { return queryCodeType_; }
    long oldQueryCodeType() const { return oldQueryCodeType_; }
    void setOldQueryCodeType(long type) { oldQueryCodeType_ = type; }
    bool isWaiting() const;
    // Made on first use and kept.
    std::shared_ptr<QVCreditCardBillVerifyCodeViewController> verifyCodeViewController();
    bool hasVerifyCodeViewController() const { return verifyCodeViewController_ != nullptr; }

  private:
    void handleReply(std::uint64_t generation, bool failed,
                     const std::optional<nlohmann::json>& data,
                     const std::optional<QVRequestError>& error);
    void showCodeForPhase(long kind, const std::string& imageData, const std::string& title);

    std::string loadingText_;
    std::int32_t useWay_, searchWay_;
    Hooks hooks_;
    std::string taskId_;
    std::string codeString_;
    long queryCodeType_ = 0;
    long oldQueryCodeType_ = 0;
    std::shared_ptr<QVCreditCardBillVerifyCodeViewController> verifyCodeViewController_;
    std::optional<platform::RunLoop::TaskId> pendingQuery_;
    // Bumped by every start and cancel: older replies and waits are stale.
    std::uint64_t generation_ = 0;
};
