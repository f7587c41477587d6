/*
 * Supplies the parameters for listing background templates and for setting one, and reads the
 * template list into items.
 */
#include "QVDreamPlan/Model/QVDreamPlanPhotoTemplateRequests.h"

#include "QVBaseLib/QVCommon/QVSafety.h"
#include "platform/ui/Screen.h"

using namespace QVSafety;

long QVLoadDreamPlanPhotoTemplateRequest::imageTypeForScale(double scale) {
    // The cast drops any fraction: a scale of 2.0 gives 3, and 2.6 also gives 3.
    return static_cast<long>(scale + 1);
}

std::optional<nlohmann::json> QVLoadDreamPlanPhotoTemplateRequest::requestParameters() const {
    return nlohmann::json{
        {"startIndex", startIndex_},
        {"count", KQVDreamPlanTemplateListCount},
        {"imageType", imageTypeForScale(platform::ui::Screen::mainScreen().scale())}};
}

std::optional<nlohmann::json> QVDreamPlanBgImageUpdateRequest::requestParameters() const {
    return nlohmann::json{{"dreamPlanId", dreamPlanId_}, {"templatePicId", templatePicId_}};
}

void QVPhotosTemplateListParser::parseData(const std::optional<nlohmann::json>& data) {
    // The check comes before the clearing, so a reply without an object keeps the old templates,
    // while an object without the array empties them.
    if (!data || !data->is_object()) return;
    itemList_.clear();
    const auto list = arrayValueForKey(*data, "templateImageList");
    if (!list) return;
    for (const auto& element : *list) {
        if (!element.is_object()) continue;
        // The values fill the struct by position. All three are strings, so reordering the
        // struct's fields would mix them up without a compile error.
        itemList_.push_back({stringValueForKey(element, "thumbImageUrl", ""),
                             stringValueForKey(element, "imageUrl", ""),
                             stringValueForKey(element, "templatePicId", "")});
    }
}
