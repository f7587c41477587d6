#include "QVBaseUI/QVLoginPasswordView/QVLoginPasswordTextField.h"

bool QVLoginPasswordTextField::canPerformAction(const std::string& action) const {
    if (action == "paste:" || action == "select:" || action == "selectAll:") return false;
    // The text field's own answer: the editing actions it knows.
    return action == "copy:" || action == "cut:" || action == "delete:";
}
