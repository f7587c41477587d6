#pragma once
// Reads the reply of "v5/regLoginAccount" into its one login record. The parser is reused
// per class and so is its record: every later reply refills the same record, and a part a
// later reply lacks keeps the earlier values (QVLoginInfo::setData).
//
// Main thread only.

#include <memory>
#include <nlohmann/json.hpp>

#include "QVBaseLib/QVJsonProtocol/QVJsonParser.h"
#include "QVLogin/Model/QVLoginInfo.h"

class QVLoginParser : public QVJsonParser {
  public:
    static std::shared_ptr<QVLoginParser> jsonParserWithSelfClass();

    void parseData(const nlohmann::json& data) override;

    const std::shared_ptr<QVLoginInfo>& loginInfo() const { return loginInfo_; }

  private:
    std::shared_ptr<QVLoginInfo> loginInfo_ = std::make_shared<QVLoginInfo>();
};
