#pragma once
// The input of the first-purchase SMS layer and what the payment manager needs of that
// layer. The layer itself belongs to the purchase flow, a feature above this one: the
// manager makes it by class name (QVAppRoutes::makeScreen with the class name below and no
// parameters) and talks to it through QVFirstBuyWithSmsLayer, which the layer's screen
// class implements.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "QVBaseLib/QVNetWork/QVRequestError.h"

namespace platform::ui {
class ViewController;
}  // namespace platform::ui

inline constexpr const char KQVFirstBuyWithSmsLayerClassName[] =
    "QVFirstBuyWithSmsLayerViewController";
// The layer's title over the seven-days join page.
inline constexpr const char KQVFirstBuyWithSmsSevenDaysTitle[] = "本次加入需要短信确认";

// Which payment the layer confirms: 1 and 5 submit the purchase themselves, 2, 3 and 4
// only verify the code and hand back a pay token.
enum QVFirstBuyBusinessType : std::uint64_t {
    QVFirstBuyBusinessTypeBuy = 1,
    QVFirstBuyBusinessTypeAddRate = 2,
    QVFirstBuyBusinessTypeAutoTurnIn = 3,
    QVFirstBuyBusinessTypeSalaryPlan = 4,
    QVFirstBuyBusinessTypeSevenDays = 5,
};

// What a cancel of the layer reaches the error completion with (no server sends it), so
// the paying page always hears how the confirmation ended.
inline constexpr long KQVFirstBuyWithSmsCancelCode = -90001;

// The purchase the layer confirms; the manager reads only buyToken.
struct QVFirstBuyParameterItem {
    virtual ~QVFirstBuyParameterItem() = default;
    std::string amount;  // the amount text, passed on unchanged
    std::string experienceGoldId;
    QVFirstBuyBusinessType businessType = QVFirstBuyBusinessTypeBuy;
    std::string date;         // the plan's date text (business types 3 and 4)
    std::string phoneNumber;  // Base64 of the phone number text
    std::string buyToken;
};

class QVFirstBuyWithSmsLayer {
  public:
    // The pay token of a verified code.
    using CompletionBlock = std::function<void(const std::string& payToken)>;
    // The reply data of a purchase the layer submitted itself.
    using FirstBuyCompletionBlock = std::function<void(const nlohmann::json& data)>;
    using ErrorCompletionBlock = std::function<void(const QVRequestError& error)>;

    virtual ~QVFirstBuyWithSmsLayer() = default;

    virtual void setBuyFirstParameterItem(std::shared_ptr<QVFirstBuyParameterItem> item) = 0;
    // Replaces the layer's own title.
    virtual void setTitleText(const std::string& title) = 0;
    virtual void setCompletionBlock(CompletionBlock block) = 0;
    virtual void setFirstBuyCompletionBlock(FirstBuyCompletionBlock block) = 0;
    virtual void setErrorCompletionBlock(ErrorCompletionBlock block) = 0;
    // Adds the layer as a child covering the screen's view.
    virtual void showInViewController(
        const std::shared_ptr<platform::ui::ViewController>& viewController) = 0;
};
