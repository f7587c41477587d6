#pragma once
// What a login was asked for; decides the after-login jump (values outside make none).
// The session manager remembers it; the layers below the login feature (the web bridge)
// name it when they ask the routes for a login
// (QVAppRoutes::handlePresentUserLoginViewControllerWithLoginTypeEvent).

enum QVLoginEnterType : long {
    QVLoginEnterTypeDefault = 0,  // add-rate plan page, financial examination
    QVLoginEnterTypeRelogin = 1,  // a lock screen's way back to a login
    QVLoginEnterTypeHomeBanner = 2,
    QVLoginEnterTypeHomeBuyNow = 3,
    QVLoginEnterTypeCurrentBaby = 4,
    QVLoginEnterTypeAddRate = 5,     // web page: add-rate buy page
    QVLoginEnterTypeDreamPlan = 6,   // web page: dream-plan jump
    QVLoginEnterTypeSalaryPlan = 7,  // web page: salary-plan jump
    QVLoginEnterTypeRentOrMortgagePlan = 8,
    QVLoginEnterTypeDiscovery = 9,
    QVLoginEnterTypeAccount = 10,
    QVLoginEnterTypeSetting = 11,         // opens settings
    QVLoginEnterTypeTradeRecords = 12,    // opens trade records
    QVLoginEnterTypeBanks = 13,           // opens bank cards
    QVLoginEnterTypeExperienceGold = 14,  // opens experience gold
    QVLoginEnterTypeInvite = 15,          // opens invite friends
    QVLoginEnterTypeLoginOnly = 16,       // web page's default login
    QVLoginEnterTypeWebPage = 17,         // open web pages reload
    QVLoginEnterTypeSevenDaysPlan = 18,
    QVLoginEnterTypeCreditCard = 19,  // web page: credit-card jump
};
