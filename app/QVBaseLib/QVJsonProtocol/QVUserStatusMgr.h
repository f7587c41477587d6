#pragma once
// The pre-trade user-status checker: sends the pay-status check (or, before the
// withdrawal page, the withdrawal-information request) and turns the answer into calls of
// the blocks the caller set.
//
// Main thread only: checks start there and their completions arrive there. The manager
// lives for the process; its blocks stay set until replaced (a completion calls whatever
// blocks are set when it runs). Checks are neither cancelled nor counted.
//
// Buy-type checks call the event block with (2, none) first on every outcome; a failure
// whose code ends the session (QVPortMgr::isKickedOffline) then stops, any other failure
// gives (1, the error's user message). The withdrawal check sends no event 2.
//
// The shared blocks answer whichever check completes, so of two checks running at once
// the earlier caller may hear the later caller's answer (or none). A caller that needs its
// own answer hands its blocks to the check itself (the CallBackBlocks form).

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

class QVBaseResponse;
struct QVUserStatusInfo;

// The purpose of a buy-type check.
enum QVUserStatusRequestType : std::int64_t {
    QVUserStatusRequestTypeBuy = 0,
    QVUserStatusRequestTypeNone = 1,
    QVUserStatusRequestTypeBindAndPassword = 2,
    QVUserStatusRequestTypeStopPlan = 3,
    QVUserStatusRequestTypeBindAndPassword2 = 4,
};

class QVUserStatusMgr {
  public:
    // (event, message): 2 with none when a buy-type check completes; 1 with a text when
    // buying is refused or a check fails.
    using UserStatusEventCallBackBlock =
        std::function<void(std::uint64_t event, const std::optional<std::string>& message)>;
    // (status, object, always none).
    using UserStatusCallBackBlock =
        std::function<void(std::uint64_t status, const std::optional<std::string>& object)>;
    using TolvStatusCallBackBlock = std::function<void(std::int64_t demandStatus)>;
    using BindAndPasswordStautsCallBackBlock =
        std::function<void(std::int64_t bindCardStatus, std::uint64_t paymentPasswordStatus)>;
    using UserStopPlanStatusCallBackBlock =
        std::function<void(std::int64_t bindCardStatus, std::uint64_t bankCardStatus,
                           std::uint64_t paymentPasswordStatus)>;

    // The blocks one check answers.
    struct CallBackBlocks {
        UserStatusEventCallBackBlock userStatusEventCallBackBlock;
        UserStatusCallBackBlock userStatusCallBackBlock;
        TolvStatusCallBackBlock tolvStatusCallBackBlock;
        BindAndPasswordStautsCallBackBlock bindAndPasswordStautsCallBackBlock;
        UserStopPlanStatusCallBackBlock userStopPlanStatusCallBackBlock;
    };

    static QVUserStatusMgr& sharedInstance();

    // Answers the shared blocks set when the check completes.
    void updateUserStatusNetRequestForBuy(std::int64_t userStatusBuyRequestType);
    // Answers only the given blocks, in the same order and cases; the shared blocks are
    // neither used nor changed.
    void updateUserStatusNetRequestForBuy(std::int64_t userStatusBuyRequestType,
                                          CallBackBlocks blocks);
    void updateUserStatusNetRequestForWithdrawal();

    // The manager's own steps.
    void handleUserStatusResponse(const std::shared_ptr<QVBaseResponse>& response,
                                  std::int64_t userStatusBuyRequestType);
    void handleUserStatusBuyRequestTypeCheck(const QVUserStatusInfo& parser);
    void handleUserStatusResponseForWithdrawal(const std::optional<nlohmann::json>& data);

    const UserStatusEventCallBackBlock& userStatusEventCallBackBlock() const {
        return userStatusEventCallBackBlock_;
    }
    void setUserStatusEventCallBackBlock(UserStatusEventCallBackBlock b) {
        userStatusEventCallBackBlock_ = std::move(b);
    }
    const UserStatusCallBackBlock& userStatusCallBackBlock() const {
        return userStatusCallBackBlock_;
    }
    void setUserStatusCallBackBlock(UserStatusCallBackBlock b) {
        userStatusCallBackBlock_ = std::move(b);
    }
    const TolvStatusCallBackBlock& tolvStatusCallBackBlock() const {
        return tolvStatusCallBackBlock_;
    }
    void setTolvStatusCallBackBlock(TolvStatusCallBackBlock b) {
        tolvStatusCallBackBlock_ = std::move(b);
    }
    const BindAndPasswordStautsCallBackBlock& bindAndPasswordStautsCallBackBlock() const {
        return bindAndPasswordStautsCallBackBlock_;
    }
    void setBindAndPasswordStautsCallBackBlock(BindAndPasswordStautsCallBackBlock b) {
        bindAndPasswordStautsCallBackBlock_ = std::move(b);
    }
    const UserStopPlanStatusCallBackBlock& userStopPlanStatusCallBackBlock() const {
        return userStopPlanStatusCallBackBlock_;
    }
    void setUserStopPlanStatusCallBackBlock(UserStopPlanStatusCallBackBlock b) {
        userStopPlanStatusCallBackBlock_ = std::move(b);
    }

  private:
    QVUserStatusMgr() = default;
    CallBackBlocks sharedBlocks() const;
    void startBuyCheck(std::int64_t userStatusBuyRequestType,
                       std::function<CallBackBlocks()> blocksAtCompletion);
    static void answerBuyCheck(const CallBackBlocks& blocks,
                               const std::shared_ptr<QVBaseResponse>& response,
                               std::int64_t userStatusBuyRequestType);
    static void answerBuyTypeCheck(const CallBackBlocks& blocks, const QVUserStatusInfo& parser);

    UserStatusEventCallBackBlock userStatusEventCallBackBlock_;
    UserStatusCallBackBlock userStatusCallBackBlock_;
    TolvStatusCallBackBlock tolvStatusCallBackBlock_;
    BindAndPasswordStautsCallBackBlock bindAndPasswordStautsCallBackBlock_;
    UserStopPlanStatusCallBackBlock userStopPlanStatusCallBackBlock_;
};
