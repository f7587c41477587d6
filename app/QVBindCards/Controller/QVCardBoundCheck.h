#pragma once
// After a binding whose answer was lost, the server's card status tells whether a card is
// bound now. The page shows its loading animation meanwhile; with still no answer the
// unknown-outcome alert shows again and its button asks again. Main thread only.

#include <functional>
#include <memory>

#include "QVBaseUI/QVBaseViewController.h"

using QVCardBoundBlock = std::function<void(QVBaseViewController& page, bool bound)>;

void QVCheckCardBoundAfterUnknownOutcome(const std::shared_ptr<QVBaseViewController>& page,
                                         QVCardBoundBlock done);
