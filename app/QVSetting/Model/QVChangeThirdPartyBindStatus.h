#pragma once
// The WeChat binding request of the settings page ("changeThirdPartyBindStatus", older
// protocol, connection type 189): its builder, its reply record and parser.
//
// Main thread only (reused per class through QVCacheMgr).

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "QVBaseLib/QVJsonProtocol/QVJsonBuilder.h"
#include "QVBaseLib/QVJsonProtocol/QVJsonParser.h"

inline constexpr const char KQVChangeThirdPartyBindStatusPath[] = "changeThirdPartyBindStatus";

// The binding actions.
enum QVThirdPartyBindActionType : std::int64_t {
    QVThirdPartyBindActionTypeBind = 1,
    QVThirdPartyBindActionTypeUnbind = 2,
    QVThirdPartyBindActionTypeChangeBind = 3,
};

struct QVChangeThirdPartyBindStatusItem {
    std::string bindNickName;
    std::string uniqueBindId;
    std::string changeBindTips;
    // 1 bound; 2 with tips and an id: the server proposes moving the binding here.
    std::int64_t thirdPartyStatus = 0;
};

class QVChangeThirdPartyBindStatusBuilder : public QVJsonBuilder {
  public:
    QVChangeThirdPartyBindStatusBuilder();
    static std::shared_ptr<QVChangeThirdPartyBindStatusBuilder> jsonBuilderWithSelfClass() {
        return jsonBuilderWithClass<QVChangeThirdPartyBindStatusBuilder>();
    }
    using QVJsonBuilder::buildPostData;
    // "<user fields>&packageName=..&<statistics>&tokenCode=..&thirdType=..&actionType=..
    // &uniqueBindId=..", nothing escaped.
    void buildPostData(std::int64_t platformType, std::int64_t actionType,
                       const std::string& tokenCode, const std::string& uniqueBindId);
};

class QVChangeThirdPartyBindStatusParser : public QVJsonParser {
  public:
    QVChangeThirdPartyBindStatusParser();
    static std::shared_ptr<QVChangeThirdPartyBindStatusParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVChangeThirdPartyBindStatusParser>();
    }
    void parseData(const nlohmann::json& data) override;
    std::shared_ptr<QVChangeThirdPartyBindStatusItem> changeThirdPartyBindStatusItem() const {
        return changeThirdPartyBindStatusItem_;
    }

  private:
    std::shared_ptr<QVChangeThirdPartyBindStatusItem> changeThirdPartyBindStatusItem_;
};
