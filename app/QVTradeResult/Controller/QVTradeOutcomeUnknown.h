#pragma once
// QVTradeOutcomeUnknown
// What a page does when a request that moves money or makes a plan ends without an answer
// it can read: a dropped connection, a time-out, a server failure or bytes that decode to
// nothing. The server may well have acted, so the page neither stays silent nor offers the
// same payment again as if nothing happened: the loading toast goes, an alert says the
// outcome is not known, and its button asks the server what became of the operation (its
// key, QVOperationKey.h: done, failed or never received, which settles it for good), then
// reloads the page's own data (holding, plan or record query) and says briefly what the
// answer was, so the next thing the user sees is what the server holds and will hold. A
// new try after "never received" or a failure is a new operation with a new key.
//
// Main thread only.

#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>

#include "QVBaseLib/QVNetWork/QVRequestError.h"
#include "QVBaseLib/QVNetworkLib/QVNetworkError.h"
#include "platform/ui/ViewController.h"

class QVTradeOutcomeUnknown {
  public:
    static constexpr const char* kTitle = "交易结果未知";
    static constexpr const char* kMessage =
        "网络异常，本次交易可能已经成功，请勿重复操作。我们将为您查询最新结果。";
    static constexpr const char* kButton = "查看最新结果";
    // What the server's answer about the operation was.
    static constexpr const char* kDoneText = "本次交易已成功";
    static constexpr const char* kFailedText = "本次交易未成功，资金未变动";
    static constexpr const char* kNotReceivedText = "本次交易未受理，资金未变动，您可以重新操作";

    // An older-protocol money request's completion whose outcome is unknown: any transport
    // failure, or a reply that does not decode to a dictionary.
    static bool isUnknown(const std::optional<QVNetworkError>& error,
                          const std::optional<nlohmann::json>& reply);
    // A new-protocol money request's failure whose outcome is unknown: every error the
    // server did not report itself (transport, time-out, unreadable bytes).
    static bool isUnknown(const QVRequestError& error);

    // Hides the loading toast and any password pop-up over the page and tells the user; the
    // alert's button asks about the open operation keys and then runs askServer (when the
    // page is still there). A page gone before the alert shows nothing.
    static void show(const std::shared_ptr<platform::ui::ViewController>& page,
                     std::function<void()> askServer);
    // For a set-up page whose page below reloads as it shows again (a plan's list or
    // detail): the button goes back to it; with nothing below, askServer runs instead.
    static void showAndGoBack(const std::shared_ptr<platform::ui::ViewController>& page,
                              std::function<void()> askServer);
    // Once the home is up for a signed-in user, first time in the process for that user (a
    // launch, a sign-in): operations the app ended before their outcome was told are asked
    // about and the answers are told over the screen on show once no launch cover, guide or
    // lock screen is in front. Nothing is asked, and nothing is sent, when the user holds no
    // open key.
    static void askLeftOpen();
};
