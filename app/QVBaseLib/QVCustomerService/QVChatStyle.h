#pragma once
// The app's look for the customer-service chat kit's screens: the kit's defaults with
// the golden-and-dark colours, fonts and images of the app. Made per opening of the chat
// and held by the kit's chat manager. Main thread.

#include <memory>

#include "platform/services/CustomerServiceChat.h"

class QVChatStyle : public platform::services::ChatStyle {
  public:
    QVChatStyle();

    // The chat kit's style factory: a new QVChatStyle whenever the app's style is asked.
    static std::shared_ptr<const platform::services::ChatStyle> appStyle();
};
