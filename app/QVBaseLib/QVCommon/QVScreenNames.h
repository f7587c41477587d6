#pragma once
// Names under which the shell registers screens that several features open or return to
// without including their folders (QVAppRoutes::registerScreen / makeScreen).

// The credit-card list: the result pages return to it; the face check, the withdrawal page
// and the discovery tab open it.
inline constexpr const char KQVCreditCardListViewControllerName[] =
    "QVCreditCardListViewController";
