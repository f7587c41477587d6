/*
 * Turns the launch reply into plain records and back, reading each field through helpers that take
 * a fallback, so an incomplete reply still gives a usable model. The model reads two advert lists
 * and an optional birthday record, leaving each record to parse itself. The picture's size query
 * is chosen separately, from the screen type at the time of the call.
 */
#include "QVLaunch/Model/QVLaunchModel.h"

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseLib/QVCommon/QVSafety.h"

using namespace QVSafety;

QVLaunchListItem QVLaunchListItem::fromJson(const nlohmann::json& json) {
    QVLaunchListItem item;
    // The id alone falls back to nullopt, so a record without one stays distinguishable; toJson
    // then leaves the key out instead of writing null.
    item.launchId = stringValueForKey(json, "launchId", std::nullopt);
    item.imageUrl = stringValueForKey(json, "imageUrl");
    item.startDate = longLongValueForKey(json, "startDate", 0);
    item.endDate = longLongValueForKey(json, "endDate", 0);
    item.duration = longLongValueForKey(json, "duration", 0);
    item.jumpOverStatus = longLongValueForKey(json, "jumpOverStatus", 0);
    return item;
}

nlohmann::json QVLaunchListItem::toJson() const {
    nlohmann::json json = {{"imageUrl", imageUrl},
                           {"startDate", startDate},
                           {"endDate", endDate},
                           {"duration", duration},
                           {"jumpOverStatus", jumpOverStatus}};
    if (launchId) json["launchId"] = *launchId;
    return json;
}

std::string QVLaunchListItem::getImageUrlFormat() {
    // Each query begins with "?", so it fits only an address that has no query yet. Type 3 has no
    // case and takes the 750 by 1334 default, as does an unknown type. Type 5 is cropped around
    // the centre before it is resized to 1125 by 2343, while the others are forced to the exact
    // size.
    switch (static_cast<long>(QVDeviceInfo::deviceScreenSizeType())) {
        case 1:
            return "?x-oss-process=image/resize,m_fixed,h_960,w_640";
        case 2:
            return "?x-oss-process=image/resize,m_fixed,h_1136,w_640";
        case 4:
            return "?x-oss-process=image/resize,m_fixed,h_2208,w_1242";
        case 5:
            return "?x-oss-process=image/crop,w_1125,g_center/resize,m_fill,h_2343,w_1125,limit_0";
        default:
            return "?x-oss-process=image/resize,m_fixed,h_1334,w_750";
    }
}

QVLaunchBirthdayInfoItem QVLaunchBirthdayInfoItem::fromJson(const nlohmann::json& json) {
    QVLaunchBirthdayInfoItem item;
    item.userId = stringValueForKey(json, "userId");
    item.birthdayDate = stringValueForKey(json, "birthdayDate");
    item.birthdayLaunchDesc = stringValueForKey(json, "birthdayLaunchDesc");
    item.duration = longLongValueForKey(json, "duration", 0);
    item.jumpOverStatus = longLongValueForKey(json, "jumpOverStatus", 0);
    return item;
}

nlohmann::json QVLaunchBirthdayInfoItem::toJson() const {
    return {{"userId", userId},
            {"birthdayDate", birthdayDate},
            {"birthdayLaunchDesc", birthdayLaunchDesc},
            {"duration", duration},
            {"jumpOverStatus", jumpOverStatus}};
}

QVLaunchModel QVLaunchModel::fromJson(const nlohmann::json& data) {
    QVLaunchModel model;
    for (const char* key : {"dayLaunchList", "monthLaunchList"}) {
        auto& list =
            std::string(key) == "dayLaunchList" ? model.dayLaunchList : model.monthLaunchList;
        // A missing list gives no rows, and an element that is not an object is skipped: [{}, 5]
        // yields one record, filled with fallbacks.
        for (const auto& element : arrayValueForKey(data, key, nlohmann::json::array()))
            if (element.is_object()) list.push_back(QVLaunchListItem::fromJson(element));
    }
    // Without a birthday object the field stays nullopt, which differs from a record with empty
    // fields.
    if (auto birthday = dictionaryValueForKey(data, "birthdayInfo"))
        model.birthdayInfo = QVLaunchBirthdayInfoItem::fromJson(*birthday);
    return model;
}
