#pragma once
// The bound-card list: the new protocol's GET "v1/user/bankCards" (the cards page) and its
// older twin "profile/v3/loadMyBankCardList" (the binding page's prefill), one reply format.
//
// Both parsers are reused per class through QVCacheMgr, and every parse yields the records
// of that reply alone: hint, cards and certification start empty each time; a "data" that is
// not an object leaves them empty; "cardList" elements that are not objects are skipped.
// Main thread only.

#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "QVBaseLib/QVJsonProtocol/QVJsonBuilder.h"
#include "QVBaseLib/QVJsonProtocol/QVJsonParser.h"
#include "QVBaseLib/QVNetWork/QVBaseParser.h"
#include "QVBaseLib/QVNetWork/QVBaseRequest.h"
#include "QVBaseLib/QVNetworkLib/QVNetworkDefines.h"
#include "QVBindCards/Model/QVMyBankCardInfo.h"

// The older request's connection type (its one sender, the binding page).
inline constexpr QVConnectionType KQVLoadMyBankCardListConnectionType = 158;

// What both parsers read of one reply's "data".
struct QVMyBankCardListRecords {
    std::string hint;
    std::vector<std::shared_ptr<QVMyBankCardInfo>> listData;
    std::shared_ptr<QVMyBankAuthenticationInfo> authenticationInfo =
        std::make_shared<QVMyBankAuthenticationInfo>();

    // Starts from empty records and fills them from data (see the guarantees above).
    void parse(const nlohmann::json* data);
    // Back to empty records (a reused parser handed out again).
    void clearData() { parse(nullptr); }
};

class QVBankCardLoadListRequest : public QVBaseRequest {
  public:
    explicit QVBankCardLoadListRequest(long dataType) : dataType_(dataType) {}
    // initBankCardLoadListWithDataType: (the cards page sends 1).
    static std::shared_ptr<QVBankCardLoadListRequest> initBankCardLoadListWithDataType(
        long dataType) {
        return std::make_shared<QVBankCardLoadListRequest>(dataType);
    }

    std::string requestUrl() const override;
    QVRequestMethod requestMethod() const override;
    std::optional<nlohmann::json> requestParameters() const override;

    long dataType() const { return dataType_; }

  private:
    long dataType_ = 0;
};

class QVBankCardLoadListParser : public QVBaseParser {
  public:
    static std::shared_ptr<QVBankCardLoadListParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVBankCardLoadListParser>();
    }
    void parseData(const std::optional<nlohmann::json>& data) override;
    void clearData() { records_.clearData(); }

    const std::string& hint() const { return records_.hint; }
    std::vector<std::shared_ptr<QVMyBankCardInfo>>& listData() { return records_.listData; }
    std::shared_ptr<QVMyBankAuthenticationInfo> authenticationInfo() const {
        return records_.authenticationInfo;
    }

  private:
    QVMyBankCardListRecords records_;
};

class QVLoadMyBankCardListBuilder : public QVJsonBuilder {
  public:
    QVLoadMyBankCardListBuilder();
    static std::shared_ptr<QVLoadMyBankCardListBuilder> jsonBuilderWithSelfClass() {
        return jsonBuilderWithClass<QVLoadMyBankCardListBuilder>();
    }
    using QVJsonBuilder::buildPostData;
    // "<user fragment>&dataType=<n>&<statistics>&packageName=<bundle id>".
    void buildPostData(long dataType);
};

class QVLoadMyBankCardListParser : public QVJsonParser {
  public:
    static std::shared_ptr<QVLoadMyBankCardListParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVLoadMyBankCardListParser>();
    }
    void parseData(const nlohmann::json& data) override;
    void clearData() { records_.clearData(); }

    const std::string& hint() const { return records_.hint; }
    std::vector<std::shared_ptr<QVMyBankCardInfo>>& listData() { return records_.listData; }
    std::shared_ptr<QVMyBankAuthenticationInfo> authenticationInfo() const {
        return records_.authenticationInfo;
    }

  private:
    QVMyBankCardListRecords records_;
};
