#pragma once
// The agreement e-mail flow's requests, replies and records (new protocol):
//  - the stored contract address, GET "v1/user/contract/emailAddress" -> "email", "name"
//    (QVHomeLoadGetEmailRequest and its parser, shared with the payment-password reset,
//    which reads the same reply, and kept with it in QVFindPassword);
//  - the identity check, POST "v1/user/contract/verify/identityCard" ("identityCard")
//    -> "openId";
//  - the sending, POST "v1/user/contract/email" ("investId", "email", "protocolType",
//    "openId"); its reply carries nothing the flow uses.
// Parsers are the reused instances of the per-class cache; each reply refills their record.
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "QVBaseLib/QVNetWork/QVBaseParser.h"
#include "QVBaseLib/QVNetWork/QVBaseRequest.h"
#include "QVFindPassword/Model/QVFindPasswordRequests.h"

inline constexpr const char KQVHomeCheckIdentifyCardPath[] = "v1/user/contract/verify/identityCard";
inline constexpr const char KQVSendInvestmentAgreementPath[] = "v1/user/contract/email";

// The token a passed identity check returns.
struct QVHomeTotalAssetsCheckIdentifyCardItem {
    std::string openId;
};

class QVHomeLoadCheckIdentifyCardRequest : public QVBaseRequest {
  public:
    // The number without spaces.
    static std::shared_ptr<QVHomeLoadCheckIdentifyCardRequest> initProjectForCheckIdentifyCard(
        const std::optional<std::string>& identityCard);
    std::string requestUrl() const override { return KQVHomeCheckIdentifyCardPath; }
    QVRequestMethod requestMethod() const override { return QVRequestMethodPost; }
    std::optional<nlohmann::json> requestParameters() const override;
    const std::string& identityCard() const { return identityCard_; }

  private:
    std::string identityCard_;
};

class QVHomeLoadCheckIdentifyCardParser : public QVBaseParser {
  public:
    QVHomeLoadCheckIdentifyCardParser();
    static std::shared_ptr<QVHomeLoadCheckIdentifyCardParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVHomeLoadCheckIdentifyCardParser>();
    }
    void parseData(const std::optional<nlohmann::json>& data) override;
    std::shared_ptr<QVHomeTotalAssetsCheckIdentifyCardItem> checkIdentifyCardItem() const {
        return checkIdentifyCardItem_;
    }

  private:
    std::shared_ptr<QVHomeTotalAssetsCheckIdentifyCardItem> checkIdentifyCardItem_;
};

class QVSendInvestmentAgreementRequest : public QVBaseRequest {
  public:
    static std::shared_ptr<QVSendInvestmentAgreementRequest> initWithInvestId(
        const std::optional<std::string>& investId, const std::optional<std::string>& email,
        std::int64_t protocolType, const std::optional<std::string>& openId);
    std::string requestUrl() const override { return KQVSendInvestmentAgreementPath; }
    QVRequestMethod requestMethod() const override { return QVRequestMethodPost; }
    std::optional<nlohmann::json> requestParameters() const override;

  private:
    std::string investId_;
    std::string email_;
    std::int64_t protocolType_ = 0;
    std::string openId_;
};

// Reads nothing: a successful send carries no field the flow uses.
class QVHomeLoadSendProtocolParser : public QVBaseParser {
  public:
    static std::shared_ptr<QVHomeLoadSendProtocolParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVHomeLoadSendProtocolParser>();
    }
};

// Whether an ID-card number (grouping spaces removed) is 15 or 18 digits, the last of 18
// possibly "X".
bool QVHomeIsWellFormedIdentityCard(const std::string& number);
