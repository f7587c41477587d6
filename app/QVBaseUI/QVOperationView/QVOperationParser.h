#pragma once
// The reading of the operation-banner reply. One instance for the process (kept in the
// shared parser cache), so callers read its values right after parsing: a reply whose
// data is no object leaves the previous banner's values in place.
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "QVBaseLib/QVNetWork/QVBaseParser.h"

class QVOperationParser : public QVBaseParser {
  public:
    static std::shared_ptr<QVOperationParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVOperationParser>();
    }

    // "imageUrl", "linkUrl" (texts, "" when absent) and "bannerStatus" (integer, 0 when
    // absent; 1 shows the banner).
    void parseData(const std::optional<nlohmann::json>& data) override;

    const std::string& imageUrl() const { return imageUrl_; }
    void setImageUrl(std::string url) { imageUrl_ = std::move(url); }
    const std::string& linkUrl() const { return linkUrl_; }
    void setLinkUrl(std::string url) { linkUrl_ = std::move(url); }
    std::int64_t showType() const { return showType_; }
    void setShowType(std::int64_t type) { showType_ = type; }

  private:
    std::string imageUrl_;
    std::string linkUrl_;
    std::int64_t showType_ = 0;
};
