#pragma once
// The hidden field behind the code boxes: refuses paste, select and select-all and leaves
// every other edit-menu action to the text field. Main thread only.

#include <string>

#include "platform/ui/TextField.h"

class QVLoginPasswordTextField : public platform::ui::TextField {
  public:
    using platform::ui::TextField::TextField;

    // Edit-menu actions by the phone's names: "paste:", "select:", "selectAll:", "copy:",
    // "cut:", ... Whether the menu may offer it.
    virtual bool canPerformAction(const std::string& action) const;
};
