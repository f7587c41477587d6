#pragma once
// The share record a page's owner fills from server data and hands to the share route
// (QVAppRoutes::handleShareEvent, which the shell answers with the share manager).
//
// Two ways to fill it, both reading the same keys:
//  - setData(dict): the typed getters with empty text / 0 as defaults; anything that is
//    not a JSON object leaves the record untouched; the dictionary is not kept.
//  - modelWithJSON(dict): the JSON-to-record reading; every field from the key of its own
//    name except the ones modelCustomPropertyMapper() renames ("shareType").
//
// A plain value; any thread.

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

struct QVShareInfo {
    std::string shareTitle;
    // Link shared to QQ, QQ zone and Weibo (and appended to Weibo's text).
    std::string shareLinkUrl;
    std::string shareImageUrl;
    std::string shareDescription;
    // Link shared to a WeChat friend and to WeChat moments.
    std::string wechatShareLinkUrl;
    // 0: no sharing; 1 / 2: the sheet's first / second panel.
    long shareShowType = 0;
    // 1..5: share at once (WeChat friend, moments, Weibo, QQ friend, QQ zone); else sheet.
    long shareActionType = 0;
    // Carried with the record; nothing on the share road reads it.
    long sharePlatformType = 0;
    // Key "shareType". 1: picture; 2: web page; else automatic.
    unsigned long shareContentType = 0;

    void setData(const nlohmann::json& data);

    // Field name -> JSON key for the fields not read from their own name.
    static const std::map<std::string, std::string>& modelCustomPropertyMapper();
    // A new record from the JSON object (fields the data lacks stay empty); nullptr when
    // the value is not an object.
    static std::shared_ptr<QVShareInfo> modelWithJSON(const nlohmann::json& data);
};
