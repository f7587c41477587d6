/*
 * Hands on the title word of QVTouchID and keeps no state.
 */
#include "QVModifyPassword/Controller/QVModifyPasswordController.h"
#include "QVTouchID/QVTouchID.h"

std::string QVModifyPasswordController::touchIDTitleWord() { return QVTouchID::titleWord(); }
