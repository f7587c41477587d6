/*
 * Builds the form body of the layer request and spreads the reply over the parser's fields. The
 * builder joins session, statistics, bundle identifier and image type through a small format
 * routine; the parser takes each section by its key, with a default for a section that is absent.
 * The reply feeds more than the parser itself: a server time found in the envelope goes on to
 * QVPortMgr.
 */
#include "QVLayerMgr/Model/QVLayerRequests.h"

#include <cmath>
#include <initializer_list>
#include <string_view>
#include <variant>

#include "QVBaseLib/QVCommon/QVAppInfo.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVSafety.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "platform/ui/Screen.h"

namespace {

using FormatArgument = std::variant<std::string, long long>;

// Fills a format written the Objective-C way: "%@" takes the next argument as text, "%zd"
// (or "%ld", "%d") the next as an integer, "%%" is a percent sign. A missing argument
// leaves its place empty; any other "%" is copied as it stands.
std::string stringWithFormat(std::string_view format, std::initializer_list<FormatArgument> args) {
    auto next = args.begin();
    auto text = [&]() -> std::string {
        // The cursor moves only when an argument is taken, so values fill the places from left to
        // right whatever the mark says: an integer under "%@" still comes out as its digits.
        if (next == args.end()) return {};
        const FormatArgument& a = *next++;
        if (const auto* s = std::get_if<std::string>(&a)) return *s;
        return std::to_string(std::get<long long>(a));
    };
    std::string out;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%' || i + 1 == format.size()) {
            out += format[i];
            continue;
        }
        const std::string_view rest = format.substr(i + 1);
        if (rest.starts_with('%')) {
            out += '%';
            i += 1;
        } else if (rest.starts_with('@') || rest.starts_with('d')) {
            out += text();
            i += 1;
        } else if (rest.starts_with("zd") || rest.starts_with("ld")) {
            out += text();
            // Two letters follow the percent sign here; the loop's own increment passes the sign
            // itself.
            i += 2;
        } else {
            out += '%';
        }
    }
    return out;
}

}  // namespace

QVLayerBuilder::QVLayerBuilder() { setRequestPath(KQVLoadLayerInfoPath); }

std::shared_ptr<QVLayerBuilder> QVLayerBuilder::jsonBuilderWithSelfClass() {
    return jsonBuilderWithClass<QVLayerBuilder>();
}

void QVLayerBuilder::buildPostData() {
    // The screen scale plus one, rounded down: scale 2 gives 3 and scale 3 gives 4.
    const auto imageType =
        static_cast<long>(std::floor(platform::ui::Screen::mainScreen().scale() + 1));
    // The bundle identifier goes in escaped, like every other form value.
    setPostData(stringWithFormat(
        "%@&%@&packageName=%@&imageType=%zd",
        {QVUserAccount::sharedUserAccount().postDataWithUserInfo(), QVBaseLibCommon::statistics(),
         formValue(QVAppInfo::packageName()), static_cast<long long>(imageType)}));
}

QVLayerParser::QVLayerParser()
    : versionItem_(std::make_shared<QVLayerVersionUpdateItem>()),
      noticeItem_(std::make_shared<QVPopupNotificationInfo>()) {}

std::shared_ptr<QVLayerParser> QVLayerParser::jsonParserWithSelfClass() {
    return jsonParserWithClass<QVLayerParser>();
}

void QVLayerParser::clearData() {
    serverTime_ = 0;
    birthdayModel_ = nullptr;
    giveMePraiseInAppShowStatus_ = 0;
    // These two are emptied rather than replaced, so a caller still holding one sees the same
    // object lose its data.
    versionItem_->resetData();
    noticeItem_->clearData();
}

void QVLayerParser::parseData(const nlohmann::json& data) {
    using namespace QVSafety;
    versionItem_->setData(dictionaryValueForKey(data, "versionUpdateInfo", nlohmann::json()));
    serverTime_ = doubleValueForKey(data, "serverTime", 0);
    // The default is an empty object, so the nested lookup has something to search and an absent
    // section ends as status 0.
    giveMePraiseInAppShowStatus_ = integerValueForKey(
        dictionaryValueForKey(data, "giveMePraiseInfo", nlohmann::json::object()), "reviewStatus",
        0);
    if (const auto& source = sourceData()) {
        const auto control = dictionaryValueForKey(*source, "control", nlohmann::json::object());
        const double serverTime = doubleValueForKey(control, "serverTime", 0);
        // Zero also stands for an absent time, so a reply without a positive one does not reach
        // the port manager.
        if (serverTime > 0) QVPortMgr::sharedPortMgr().handleUpdateServerTime(serverTime);
    }
    birthdayModel_ = dictionaryValueForKey(data, "birthdayInfo", nlohmann::json());
    noticeItem_->setData(dictionaryValueForKey(data, "notificationInfo", nlohmann::json()));
}
