#pragma once
// The set-up the card pages share: a grey table page titled on itself and its bar, and a tap on
// the background that closes the keyboard without taking the touch from what lies under it.
//
// Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "QVBaseUI/QVTableViewController.h"
#include "platform/ui/View.h"

// The title on the page and its bar, the grey behind the page and its table, the table's
// accessibility identifier.
void QVCreditCardSetUpTablePage(QVTableViewController& page, const std::string& title,
                                const std::string& tableIdentifier);

// A tap on `view` runs `onTap`; the touch still reaches the view's controls.
void QVCreditCardAddBackgroundTap(const std::shared_ptr<platform::ui::View>& view,
                                  std::function<void()> onTap);
