#pragma once
// The current-assets filter's data: the category tags (GET "v1/account/assets/categorys"),
// the filter record the filter pages share, and the filtered records (GET
// "v1/account/currentAssets/records/byCategory") with their reply model.
//
// Dates are seconds since 1970 (QVDateValue); the range travels as "yyyy/MM/dd" texts.
// Amounts and balances are the server's texts as sent. Both parsers are the reused
// instances of the per-class cache and keep their model until a reply with a "data" object
// replaces it. Main thread only.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "QVBaseLib/QVCommon/QVDate.h"
#include "QVBaseLib/QVNetWork/QVBaseParser.h"
#include "QVBaseLib/QVNetWork/QVBaseRequest.h"
#include "QVBaseUI/QVTagView/QVTagItem.h"

inline constexpr const char KQVAssetsCategoryTagsPath[] = "v1/account/assets/categorys";
inline constexpr const char KQVAssetsRecordsPath[] = "v1/account/currentAssets/records/byCategory";

// One category; the tag shows its description.
struct QVCurrentDayAssetsChooseTagItem : QVTagItem {
    std::string categoryId;

    const std::string& categoryDesc() const { return categoryDesc_; }
    // Also the tag's title.
    void setCategoryDesc(std::string desc) {
        categoryDesc_ = std::move(desc);
        title = categoryDesc_;
    }

  private:
    std::string categoryDesc_;
};

using QVCurrentDayAssetsChooseTagList =
    std::vector<std::shared_ptr<QVCurrentDayAssetsChooseTagItem>>;

// The filter record: one per category reply, shared by the filter page, its result page and
// the result page's sheets.
struct QVCurrentDayAssetsChooseModel {
    QVCurrentDayAssetsChooseTagList categoryList;
    // Today by the server's clock.
    QVDateValue todayDate = 0;
    // The chosen range; none while no range applies.
    std::optional<QVDateValue> startDate;
    std::optional<QVDateValue> endDate;
    // The start (true) or the end tab is being edited.
    bool isSelectedStartPart = true;
    // The date block is open, which is also whether a range applies.
    bool isShowDatePickerView = false;
    std::shared_ptr<QVCurrentDayAssetsChooseTagItem> selectedTagItem;

    // Midnight of the day three calendar months before today (a month step keeps the day,
    // clamped to the month's length): the earliest day a range may start.
    static QVDateValue minimumDateForToday(QVDateValue todayDate);
    // Midnight of the day one calendar month before today: the start a range opens with.
    static QVDateValue defaultStartDateForToday(QVDateValue todayDate);
};

// GET "v1/account/assets/categorys" without parameters.
class QVAssetsCategoryTagsRequest : public QVBaseRequest {
  public:
    std::string requestUrl() const override;
};

class QVCurrentDayAssetsChooseParser : public QVBaseParser {
  public:
    static std::shared_ptr<QVCurrentDayAssetsChooseParser> jsonParserWithSelfClass();
    // A "data" object makes a new model ("categoryList" objects become tags); anything else
    // keeps the previous one.
    void parseData(const std::optional<nlohmann::json>& data) override;
    std::shared_ptr<QVCurrentDayAssetsChooseModel> currentDayAssetsChooseModel() const {
        return currentDayAssetsChooseModel_;
    }

  private:
    std::shared_ptr<QVCurrentDayAssetsChooseModel> currentDayAssetsChooseModel_;
};

// GET "v1/account/currentAssets/records/byCategory"; a missing value leaves its key out.
class QVAssetsRecordsRequest : public QVBaseRequest {
  public:
    QVAssetsRecordsRequest(std::optional<std::string> categoryId,
                           std::optional<std::string> startDate, std::optional<std::string> endDate,
                           std::int64_t startIndex, std::int64_t count);
    static std::shared_ptr<QVAssetsRecordsRequest> initWithCategoryId(
        std::optional<std::string> categoryId, std::optional<std::string> startDate,
        std::optional<std::string> endDate, std::int64_t startIndex, std::int64_t count);

    std::string requestUrl() const override;
    std::optional<nlohmann::json> requestParameters() const override;

    const std::optional<std::string>& categoryId() const { return categoryId_; }
    const std::optional<std::string>& startDate() const { return startDate_; }
    const std::optional<std::string>& endDate() const { return endDate_; }
    std::int64_t startIndex() const { return startIndex_; }
    std::int64_t count() const { return count_; }

  private:
    std::optional<std::string> categoryId_;
    std::optional<std::string> startDate_;
    std::optional<std::string> endDate_;
    std::int64_t startIndex_;
    std::int64_t count_;
};

// One filtered record.
struct QVCurrentDayAssetsChooseResultListItem {
    std::int64_t startIndex = 0;
    std::string currentAssetsTitle;
    std::string currentAssetsDate;
    // Signed, as displayed; may carry "元".
    std::string currentAssetsAmount;
    std::string balance;
};

struct QVCurrentDayAssetsChooseResultModel {
    std::string totalBalance;
    std::string loadAllDataTip;
    std::vector<std::shared_ptr<QVCurrentDayAssetsChooseResultListItem>> assetsList;
    // "assetsList" was in the reply.
    bool hasAssetsList = false;
};

class QVCurrentDayAssetsChooseResultParser : public QVBaseParser {
  public:
    static std::shared_ptr<QVCurrentDayAssetsChooseResultParser> jsonParserWithSelfClass();
    // A "data" object makes a new model; anything else keeps the previous one. A cursor
    // given as a text ("40") is read as its number.
    void parseData(const std::optional<nlohmann::json>& data) override;
    std::shared_ptr<QVCurrentDayAssetsChooseResultModel> chooseResultModel() const {
        return chooseResultModel_;
    }

  private:
    std::shared_ptr<QVCurrentDayAssetsChooseResultModel> chooseResultModel_;
};
