#pragma once
// The home reply's parser: reads "data" of "v3/home/info" (type 113) into one fixed set of
// records, made once with the parser and refilled in place by every reply.
//
// The reply has a logged-in and a visitor shape. The shape is the one set with
// setReadsLoginnedShape() for the next parse (the home manager sets the login state of the
// request that asked for the reply); left unset it is the shared account's login state at
// the moment of parsing. A section the reply lacks leaves its record as it was, except
// that the guide record is replaced by every logged-in parse, the banners and security
// entries are rebuilt by every visitor parse, and the experience-gold texts are reset when
// either of their keys is empty. resetRecords() makes every record afresh, so one user's
// values never carry over to the next user or to a visitor.
//
// One instance per class (jsonParserWithSelfClass); it has no clearData(), so the cache
// hands it out with its records as they stand. Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "QVBaseLib/QVJsonProtocol/QVJsonParser.h"
#include "QVHome/Model/QVHomeRecords.h"
#include "QVHome/Model/QVHomeRows.h"

class QVHomeParser : public QVJsonParser {
  public:
    QVHomeParser();

    static std::shared_ptr<QVHomeParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVHomeParser>();
    }

    void parseData(const nlohmann::json& data) override;

    // The shape of the next parse (nullopt: the account's state at parse time).
    void setReadsLoginnedShape(std::optional<bool> loginned) { readsLoginnedShape_ = loginned; }
    const std::optional<bool>& readsLoginnedShape() const { return readsLoginnedShape_; }
    // Every record made afresh, as at creation (recordsOwner becomes none).
    void resetRecords();
    // Whose replies the records hold: none while fresh, "" for a visitor, else the user id.
    const std::optional<std::string>& recordsOwner() const { return recordsOwner_; }
    void setRecordsOwner(std::optional<std::string> owner) { recordsOwner_ = std::move(owner); }

    const std::shared_ptr<QVHomeNoticeItem>& noticeItem() const { return noticeItem_; }
    void setNoticeItem(std::shared_ptr<QVHomeNoticeItem> v) { noticeItem_ = std::move(v); }
    const QVHomeBannerList& banners() const { return banners_; }
    void setBanners(QVHomeBannerList v) { banners_ = std::move(v); }
    const std::shared_ptr<QVHomeEarningsItem>& earningsItem() const { return earningsItem_; }
    void setEarningsItem(std::shared_ptr<QVHomeEarningsItem> v) { earningsItem_ = std::move(v); }
    const std::shared_ptr<QVHomeTradeItem>& tradeItem() const { return tradeItem_; }
    void setTradeItem(std::shared_ptr<QVHomeTradeItem> v) { tradeItem_ = std::move(v); }
    const std::shared_ptr<QVHomeDetailItem>& detailItem() const { return detailItem_; }
    void setDetailItem(std::shared_ptr<QVHomeDetailItem> v) { detailItem_ = std::move(v); }
    const std::shared_ptr<QVHomeSevenDayYieldItem>& sevenDayYieldItem() const {
        return sevenDayYieldItem_;
    }
    void setSevenDayYieldItem(std::shared_ptr<QVHomeSevenDayYieldItem> v) {
        sevenDayYieldItem_ = std::move(v);
    }
    const std::shared_ptr<QVHomeActivityItem>& activityItem() const { return activityItem_; }
    void setActivityItem(std::shared_ptr<QVHomeActivityItem> v) { activityItem_ = std::move(v); }
    const std::shared_ptr<QVHomeSecurityItem>& securityItem() const { return securityItem_; }
    void setSecurityItem(std::shared_ptr<QVHomeSecurityItem> v) { securityItem_ = std::move(v); }
    const std::shared_ptr<QVHomeRestrictionBuyItem>& restrictionBuyItem() const {
        return restrictionBuyItem_;
    }
    void setRestrictionBuyItem(std::shared_ptr<QVHomeRestrictionBuyItem> v) {
        restrictionBuyItem_ = std::move(v);
    }
    const std::shared_ptr<QVHomePlanLayerItem>& planLayerItem() const { return planLayerItem_; }
    void setPlanLayerItem(std::shared_ptr<QVHomePlanLayerItem> v) { planLayerItem_ = std::move(v); }
    const std::shared_ptr<QVHomeNewUserAwardItem>& rookieUserAwardItem() const {
        return rookieUserAwardItem_;
    }
    void setRookieUserAwardItem(std::shared_ptr<QVHomeNewUserAwardItem> v) {
        rookieUserAwardItem_ = std::move(v);
    }
    const std::optional<std::string>& awardSecImageUrl() const { return awardSecImageUrl_; }
    void setAwardSecImageUrl(std::optional<std::string> v) { awardSecImageUrl_ = std::move(v); }
    const std::shared_ptr<QVHomeAddRateItem>& homeAddRateItem() const { return homeAddRateItem_; }
    void setHomeAddRateItem(std::shared_ptr<QVHomeAddRateItem> v) {
        homeAddRateItem_ = std::move(v);
    }
    // None after a logged-in reply without a guide record.
    const std::shared_ptr<QVNewUserTransformInfoItem>& transformInfoItem() const {
        return transformInfoItem_;
    }
    void setTransformInfoItem(std::shared_ptr<QVNewUserTransformInfoItem> v) {
        transformInfoItem_ = std::move(v);
    }

  private:
    void parseLoginnedData(const nlohmann::json& data);
    void parseUnloginData(const nlohmann::json& data);

    std::optional<bool> readsLoginnedShape_;
    std::optional<std::string> recordsOwner_;
    std::shared_ptr<QVHomeNoticeItem> noticeItem_;
    QVHomeBannerList banners_;
    std::shared_ptr<QVHomeEarningsItem> earningsItem_;
    std::shared_ptr<QVHomeTradeItem> tradeItem_;
    std::shared_ptr<QVHomeDetailItem> detailItem_;
    std::shared_ptr<QVHomeSevenDayYieldItem> sevenDayYieldItem_;
    std::shared_ptr<QVHomeActivityItem> activityItem_;
    std::shared_ptr<QVHomeSecurityItem> securityItem_;
    std::shared_ptr<QVHomeRestrictionBuyItem> restrictionBuyItem_;
    std::shared_ptr<QVHomePlanLayerItem> planLayerItem_;
    std::shared_ptr<QVHomeNewUserAwardItem> rookieUserAwardItem_;
    std::optional<std::string> awardSecImageUrl_;
    std::shared_ptr<QVHomeAddRateItem> homeAddRateItem_;
    std::shared_ptr<QVNewUserTransformInfoItem> transformInfoItem_;
};
