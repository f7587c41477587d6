/*
 * Dresses a table page in the grey look and titles the card pages have in common, and hangs a tap
 * recogniser on a view.
 */
#include "QVCreditCardPayment/Controller/QVCreditCardPageSetUp.h"

#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVNavigationBar.h"
#include "platform/ui/Gestures.h"

void QVCreditCardSetUpTablePage(QVTableViewController& page, const std::string& title,
                                const std::string& tableIdentifier) {
    page.setTitle(title);
    page.navigationBar()->setBarTitle(title);
    page.view()->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    page.tableView()->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    page.tableView()->setAccessibilityIdentifier(tableIdentifier);
}

void QVCreditCardAddBackgroundTap(const std::shared_ptr<platform::ui::View>& view,
                                  std::function<void()> onTap) {
    auto tap = std::make_shared<platform::ui::TapGestureRecognizer>(
        [onTap = std::move(onTap)](platform::ui::GestureRecognizer&) { onTap(); });
    // If a recognised tap cancelled touches, a button or row under the finger would lose its
    // press; with this off, both run.
    tap->setCancelsTouchesInView(false);
    view->addGestureRecognizer(tap);
}
