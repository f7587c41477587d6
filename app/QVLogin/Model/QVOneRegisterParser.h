#pragma once
// The reply of the login-and-registration send-code request ("v5/sendAuthCode"), which
// login step one hands to login step two. The parser is reused per class and holds one
// item that every parse refills (a missing key gives the default).
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "QVBaseLib/QVJsonProtocol/QVJsonParser.h"

struct QVOneRegisterItem {
    // "isNew": 1 when the number has no account yet, so the code will register it.
    std::int64_t registerUserType = 0;
    std::string experienceGoldMessage;  // "experienceGoldMessage"
    std::int64_t showOver = 0;          // "showOver": 1 shows showOverMsm as a warning
    std::string showOverMsm;            // "showOverMsm"
    std::string authCodedDescription;   // "description": the new-account row's text
};

class QVOneRegisterParser : public QVJsonParser {
  public:
    static std::shared_ptr<QVOneRegisterParser> jsonParserWithSelfClass();

    void parseData(const nlohmann::json& data) override;

    const std::shared_ptr<QVOneRegisterItem>& oneRegisterItem() const { return item_; }

  private:
    std::shared_ptr<QVOneRegisterItem> item_ = std::make_shared<QVOneRegisterItem>();
};
