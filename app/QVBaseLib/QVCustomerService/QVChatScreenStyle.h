#pragma once
// The app's look for the customer-service chat screen that a web page opens (the bridge's
// feedback command): the chat kit's style object with the app's colours of the bar, the
// bubbles, the texts and the input area, its message fonts and bubble images — the same
// look as every other chat entry of the app. Made with no arguments; a plain value handed
// to the chat kit. Any thread.

#include "QVBaseLib/QVCustomerService/QVChatStyle.h"

class QVChatScreenStyle : public QVChatStyle {
  public:
    QVChatScreenStyle() = default;
};
