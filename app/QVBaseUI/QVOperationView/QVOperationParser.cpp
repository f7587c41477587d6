/*
 * Copies the banner's picture address, link and status out of the reply, giving each missing field
 * a default.
 */
#include "QVBaseUI/QVOperationView/QVOperationParser.h"

#include "QVBaseLib/QVCommon/QVSafety.h"

void QVOperationParser::parseData(const std::optional<nlohmann::json>& data) {
    // Leaving before the first assignment keeps values of two replies from mixing.
    if (!data || !data->is_object()) return;
    using namespace QVSafety;
    imageUrl_ = stringValueForKey(*data, "imageUrl", "");
    linkUrl_ = stringValueForKey(*data, "linkUrl", "");
    showType_ = integerValueForKey(*data, "bannerStatus", 0);
}
