/*
 * Gives feature code static calls for reporting a user action, at levels that differ in who
 * receives it. With a module shortcut the function chosen fixes the module id, so the caller
 * passes just the event id and, in the wider form, a content; moduleEvent does the same job with
 * the module id passed in. buriedPointEvent and the appAnalytics calls each reach a single
 * receiver. QV_BURIED_POINT_MODULES lists the modules that have a pair of shortcuts, in the order
 * of the declarations below, so a module added to one place has to be added to the other.
 */
#pragma once
// What features call to record a user action: an event id under a module id.
//
// buriedPointEvent records with the service's own collector only. The module shortcuts
// (<module>ModuleBuriedPointEvent) first send the event id to the app-analytics kit (with
// the content as its label when one is given) and then record it with the collector under
// their module; the kit gets the event even when the collector's module gate drops it.
//
// Main thread. Nothing is returned and no failure reaches the caller.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

// The modules whose shortcuts exist in both kinds (event id; event id and content).
// clang-format off
#define QV_BURIED_POINT_MODULES(X) \
    X(open) X(exit) X(register) X(account) X(changeCard) X(buy) X(redeem) X(regular) \
    X(invite) X(homepage01) X(homepage02) X(discovery) X(mine) X(details01) X(details02) \
    X(plan) X(dream01) X(assets) X(match) X(current) X(regular02) X(dream02) X(records) \
    X(card01) X(card02) X(card03) X(gold) X(about) X(set) X(changePassword) \
    X(findPassword) X(changeNumber) X(share) X(salary01) X(salary02) X(salary03) \
    X(house01) X(house02) X(house03) X(house04) X(house05) X(fingerprint)
// clang-format on

class QVBuriedPointTool {
  public:
    // The collector only.
    static void buriedPointEvent(const std::optional<std::string>& module,
                                 const std::optional<std::string>& eventId);
    // Module and event id are optionals here, so a caller may hand on a value it does not have;
    // the plain strings of the shortcuts do not allow that. String literals convert implicitly:
    // the buy page calls buriedPointEvent("buy", "buy000"), which picks the two-argument form and
    // leaves the app-analytics kit out. As contents, std::nullopt and an optional holding an empty
    // string are different values.
    static void buriedPointEvent(const std::optional<std::string>& module,
                                 const std::optional<std::string>& eventId,
                                 const std::optional<std::string>& content);

    // <module>ModuleBuriedPointEvent, for the modules of QV_BURIED_POINT_MODULES.
    static void openModuleBuriedPointEvent(const std::string& eventId);
    // Pass std::nullopt for no content. A null char pointer does not mean the same, since a
    // std::string may not be built from one. This form suits a caller whose content may or may not
    // exist, as it need not choose between the overloads. The same holds for the other content
    // overloads below.
    static void openModuleBuriedPointEvent(const std::string& eventId,
                                           const std::optional<std::string>& content);
    static void exitModuleBuriedPointEvent(const std::string& eventId);
    static void exitModuleBuriedPointEvent(const std::string& eventId,
                                           const std::optional<std::string>& content);
    // register is a C++ keyword, which does no harm inside this longer name or in the module list,
    // where the preprocessor treats it like any other word. A macro passed to the list has to
    // paste it (register##ModuleBuriedPointEvent) or quote it; one that puts the bare word into
    // code as a name does not compile.
    static void registerModuleBuriedPointEvent(const std::string& eventId);
    static void registerModuleBuriedPointEvent(const std::string& eventId,
                                               const std::optional<std::string>& content);
    static void accountModuleBuriedPointEvent(const std::string& eventId);
    static void accountModuleBuriedPointEvent(const std::string& eventId,
                                              const std::optional<std::string>& content);
    static void changeCardModuleBuriedPointEvent(const std::string& eventId);
    static void changeCardModuleBuriedPointEvent(const std::string& eventId,
                                                 const std::optional<std::string>& content);
    static void buyModuleBuriedPointEvent(const std::string& eventId);
    static void buyModuleBuriedPointEvent(const std::string& eventId,
                                          const std::optional<std::string>& content);
    static void redeemModuleBuriedPointEvent(const std::string& eventId);
    static void redeemModuleBuriedPointEvent(const std::string& eventId,
                                             const std::optional<std::string>& content);
    static void regularModuleBuriedPointEvent(const std::string& eventId);
    static void regularModuleBuriedPointEvent(const std::string& eventId,
                                              const std::optional<std::string>& content);
    static void inviteModuleBuriedPointEvent(const std::string& eventId);
    static void inviteModuleBuriedPointEvent(const std::string& eventId,
                                             const std::optional<std::string>& content);
    // The digits are part of the module name and not an argument, so homepage01 and homepage02 are
    // two modules with a pair of functions each. A screen chooses the module by choosing the
    // function; the event id does not select it.
    static void homepage01ModuleBuriedPointEvent(const std::string& eventId);
    static void homepage01ModuleBuriedPointEvent(const std::string& eventId,
                                                 const std::optional<std::string>& content);
    static void homepage02ModuleBuriedPointEvent(const std::string& eventId);
    static void homepage02ModuleBuriedPointEvent(const std::string& eventId,
                                                 const std::optional<std::string>& content);
    static void discoveryModuleBuriedPointEvent(const std::string& eventId);
    static void discoveryModuleBuriedPointEvent(const std::string& eventId,
                                                const std::optional<std::string>& content);
    static void mineModuleBuriedPointEvent(const std::string& eventId);
    static void mineModuleBuriedPointEvent(const std::string& eventId,
                                           const std::optional<std::string>& content);
    static void details01ModuleBuriedPointEvent(const std::string& eventId);
    static void details01ModuleBuriedPointEvent(const std::string& eventId,
                                                const std::optional<std::string>& content);
    static void details02ModuleBuriedPointEvent(const std::string& eventId);
    static void details02ModuleBuriedPointEvent(const std::string& eventId,
                                                const std::optional<std::string>& content);
    static void planModuleBuriedPointEvent(const std::string& eventId);
    static void planModuleBuriedPointEvent(const std::string& eventId,
                                           const std::optional<std::string>& content);
    static void dream01ModuleBuriedPointEvent(const std::string& eventId);
    static void dream01ModuleBuriedPointEvent(const std::string& eventId,
                                              const std::optional<std::string>& content);
    static void assetsModuleBuriedPointEvent(const std::string& eventId);
    static void assetsModuleBuriedPointEvent(const std::string& eventId,
                                             const std::optional<std::string>& content);
    static void matchModuleBuriedPointEvent(const std::string& eventId);
    static void matchModuleBuriedPointEvent(const std::string& eventId,
                                            const std::optional<std::string>& content);
    static void currentModuleBuriedPointEvent(const std::string& eventId);
    static void currentModuleBuriedPointEvent(const std::string& eventId,
                                              const std::optional<std::string>& content);
    // regular02 stands next to regular and does not replace it, and the list has no regular01.
    // Calling the one in place of the other compiles without complaint and files the event under
    // the wrong module.
    static void regular02ModuleBuriedPointEvent(const std::string& eventId);
    static void regular02ModuleBuriedPointEvent(const std::string& eventId,
                                                const std::optional<std::string>& content);
    static void dream02ModuleBuriedPointEvent(const std::string& eventId);
    static void dream02ModuleBuriedPointEvent(const std::string& eventId,
                                              const std::optional<std::string>& content);
    static void recordsModuleBuriedPointEvent(const std::string& eventId);
    static void recordsModuleBuriedPointEvent(const std::string& eventId,
                                              const std::optional<std::string>& content);
    static void card01ModuleBuriedPointEvent(const std::string& eventId);
    static void card01ModuleBuriedPointEvent(const std::string& eventId,
                                             const std::optional<std::string>& content);
    static void card02ModuleBuriedPointEvent(const std::string& eventId);
    static void card02ModuleBuriedPointEvent(const std::string& eventId,
                                             const std::optional<std::string>& content);
    static void card03ModuleBuriedPointEvent(const std::string& eventId);
    static void card03ModuleBuriedPointEvent(const std::string& eventId,
                                             const std::optional<std::string>& content);
    static void goldModuleBuriedPointEvent(const std::string& eventId);
    static void goldModuleBuriedPointEvent(const std::string& eventId,
                                           const std::optional<std::string>& content);
    static void aboutModuleBuriedPointEvent(const std::string& eventId);
    static void aboutModuleBuriedPointEvent(const std::string& eventId,
                                            const std::optional<std::string>& content);
    static void setModuleBuriedPointEvent(const std::string& eventId);
    static void setModuleBuriedPointEvent(const std::string& eventId,
                                          const std::optional<std::string>& content);
    // The content goes out by two routes, as the kit's label and with the collector's record. For
    // this pair and the two after it, findPassword and changeNumber, pass a fixed word for the
    // step or outcome and not what the user typed.
    static void changePasswordModuleBuriedPointEvent(const std::string& eventId);
    static void changePasswordModuleBuriedPointEvent(const std::string& eventId,
                                                     const std::optional<std::string>& content);
    static void findPasswordModuleBuriedPointEvent(const std::string& eventId);
    static void findPasswordModuleBuriedPointEvent(const std::string& eventId,
                                                   const std::optional<std::string>& content);
    static void changeNumberModuleBuriedPointEvent(const std::string& eventId);
    static void changeNumberModuleBuriedPointEvent(const std::string& eventId,
                                                   const std::optional<std::string>& content);
    static void shareModuleBuriedPointEvent(const std::string& eventId);
    static void shareModuleBuriedPointEvent(const std::string& eventId,
                                            const std::optional<std::string>& content);
    static void salary01ModuleBuriedPointEvent(const std::string& eventId);
    static void salary01ModuleBuriedPointEvent(const std::string& eventId,
                                               const std::optional<std::string>& content);
    static void salary02ModuleBuriedPointEvent(const std::string& eventId);
    static void salary02ModuleBuriedPointEvent(const std::string& eventId,
                                               const std::optional<std::string>& content);
    static void salary03ModuleBuriedPointEvent(const std::string& eventId);
    static void salary03ModuleBuriedPointEvent(const std::string& eventId,
                                               const std::optional<std::string>& content);
    static void house01ModuleBuriedPointEvent(const std::string& eventId);
    static void house01ModuleBuriedPointEvent(const std::string& eventId,
                                              const std::optional<std::string>& content);
    static void house02ModuleBuriedPointEvent(const std::string& eventId);
    static void house02ModuleBuriedPointEvent(const std::string& eventId,
                                              const std::optional<std::string>& content);
    static void house03ModuleBuriedPointEvent(const std::string& eventId);
    static void house03ModuleBuriedPointEvent(const std::string& eventId,
                                              const std::optional<std::string>& content);
    static void house04ModuleBuriedPointEvent(const std::string& eventId);
    static void house04ModuleBuriedPointEvent(const std::string& eventId,
                                              const std::optional<std::string>& content);
    static void house05ModuleBuriedPointEvent(const std::string& eventId);
    static void house05ModuleBuriedPointEvent(const std::string& eventId,
                                              const std::optional<std::string>& content);
    // The last of the 42 pairs that the list covers. A new module takes three edits in this
    // header: its X(...) entry and two declarations. Their signatures must match the other pairs,
    // so that one macro body can serve them all.
    static void fingerprintModuleBuriedPointEvent(const std::string& eventId);
    static void fingerprintModuleBuriedPointEvent(const std::string& eventId,
                                                  const std::optional<std::string>& content);

    // Shortcuts named otherwise, in one kind only.
    static void sevenDaysPlanDetailInfoModuleBuriedPointEvent(
        const std::string& eventId);  // "seven01"
    // The names of these four cannot be pasted together from their module ids, so the list cannot
    // produce them. They take no content; a caller that has one can reach the same module with
    // moduleEvent("seven02", eventId, content).
    static void sevenDaysPlanPurchaseInfoModuleBuriedPointEvent(
        const std::string& eventId);  // "seven02"
    static void sevenDaysPlanWithdrawInfoModuleBuriedPointEvent(
        const std::string& eventId);  // "seven03"
    static void sevenDaysPlanUserAccountModuleBuriedPointEvent(
        const std::string& eventId);                                               // "seven04"
    // The id is written all in lower case, unlike the function name, and its number goes by
    // function: bind is 01, repayment 02, bill 03. Use the id and not the name when calling
    // moduleEvent for the same module.
    static void creditCardBindModuleBuriedPointEvent(const std::string& eventId);  // "creditcard01"
    static void creditCardRepaymentModuleBuriedPointEvent(
        const std::string& eventId);                                               // "creditcard02"
    static void creditCardBillModuleBuriedPointEvent(const std::string& eventId);  // "creditcard03"
    static void screenShotModuleBuriedPointEvent(const std::string& eventId);      // "screenshot"
    // This one exists in the content form alone, so the second argument must be written even when
    // there is nothing to add: pass std::nullopt.
    static void lauchShowModuleBuriedPointEvent(
        const std::string& eventId,
        const std::optional<std::string>& content);  // "startupscreen"

    // The app-analytics kit alone.
    static void appAnalyticsEvent(const std::string& eventId);
    // The label is a plain string, so std::nullopt does not compile here; a caller without a label
    // uses the overload above. No module id is passed, as these calls do not go through the
    // collector.
    static void appAnalyticsEvent(const std::string& eventId, const std::string& label);
    // The braces decide what kind of JSON arrives: {{"from", "home"}} makes an object with the key
    // from, while {"from", "home"} makes an array of two strings without keys. Named parameters
    // need the first shape.
    static void appAnalyticsEvent(const std::string& eventId, const std::string& label,
                                  const nlohmann::json& parameters);
    // No handle is returned, so the page name is all that ties an end to its begin. Give both
    // calls exactly the same text, best from one constant.
    static void appAnalyticsPageBegin(const std::string& pageName);
    static void appAnalyticsPageEnd(const std::string& pageName);

    // The kit first, then the collector under the module.
    static void moduleEvent(const std::string& module, const std::string& eventId);
    // Module id and event id are both strings, so swapping them compiles; the module comes first,
    // as in buriedPointEvent. For example, moduleEvent("buy", "buy000", std::nullopt) sends buy000
    // to the kit without a label and then records it under buy.
    static void moduleEvent(const std::string& module, const std::string& eventId,
                            const std::optional<std::string>& content);
};
