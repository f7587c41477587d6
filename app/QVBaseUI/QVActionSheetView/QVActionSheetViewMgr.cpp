/*
 * Opens and closes two kinds of bottom sheet through static calls that share one instance, which
 * remembers the latest sheet of each kind. The app's own sheet is configured, remembered and
 * attached to a host screen, and later found again through a weak pointer to be hidden. The
 * photo-source sheet is built from three actions that report a fixed index to the delegate screen,
 * and is presented on the top screen of that delegate's window.
 */
#include "QVBaseUI/QVActionSheetView/QVActionSheetViewMgr.h"

#include "platform/foundation/ProcessState.h"
#include "platform/ui/Window.h"

using namespace platform::ui;

QVActionSheetViewMgr& QVActionSheetViewMgr::sharedInstance() {
    return *platform::sharedInstance<QVActionSheetViewMgr>("QVActionSheetViewMgr", [] {
        // The constructor is private, so std::make_shared could not reach it; this lambda can,
        // being inside a member function.
        return std::shared_ptr<QVActionSheetViewMgr>(new QVActionSheetViewMgr());
    });
}

QVActionSheetItemArray QVActionSheetViewMgr::configActionSheetItemArray(
    const std::vector<std::string>& titles) {
    QVActionSheetItemArray items;
    items.reserve(titles.size());
    for (const auto& title : titles) {
        auto item = std::make_shared<QVActionSheetItem>();
        item->title = title;
        item->newIdentifierShowType = 2;
        items.push_back(std::move(item));
    }
    return items;
}

void QVActionSheetViewMgr::showActionSheetViewInViewController(
    const std::shared_ptr<ViewController>& host, const QVActionSheetItemArray& actionSheetItemArray,
    std::function<void(long index)> clickButtonAtIndexBlock) {
    auto sheet = QVActionSheetViewController::fromInterfaceFile();
    // Must precede showInViewController, which loads the view and lays out the rows from this
    // array.
    sheet->setActionSheetItemArray(actionSheetItemArray);
    // A weak pointer: with a null host nothing else keeps the sheet, and it is gone when this
    // function returns.
    sharedInstance().actionSheetViewController_ = sheet;
    sheet->showInViewController(host);
    sheet->setClickButtonAtIndexBlock([block = std::move(clickButtonAtIndexBlock)](long index) {
        if (block) block(index);
    });
}

void QVActionSheetViewMgr::hiddenActionSheetViewControllerCompletion(
    std::function<void()> completion) {
    // The pointer is not reset after hiding; it expires once the host and the closing animation
    // have let go of the sheet.
    auto sheet = sharedInstance().actionSheetViewController_.lock();
    if (!sheet) return;
    sheet->hiddenWithCompletion(std::move(completion));
}

void QVActionSheetViewMgr::showActionSheetViewOfTakePhoto(
    const std::shared_ptr<ViewController>& delegate) {
    auto sheet =
        AlertController::alertControllerWithTitle("", "", AlertControllerStyle::ActionSheet);
    std::weak_ptr<ViewController> weakDelegate = delegate;
    // The sheet owns its actions and they own this closure, so a strong pointer to the sheet would
    // be a cycle.
    std::weak_ptr<AlertController> weakSheet = sheet;
    auto report = [weakDelegate, weakSheet](long index) {
        auto strong = weakDelegate.lock();
        auto s = weakSheet.lock();
        if (!strong || !s) return;
        // The delegate interface is unrelated to ViewController, so this is a cross-cast at run
        // time. A screen that doesn't implement it still gets the sheet, but the choice is
        // dropped.
        if (auto d = std::dynamic_pointer_cast<QVActionSheetDelegate>(strong))
            d->actionSheet(*s, index);
    };
    sheet->addAction(AlertAction::actionWithTitle(kTakePhotoTitle, AlertActionStyle::Default,
                                                  [report](AlertAction&) { report(0); }));
    sheet->addAction(AlertAction::actionWithTitle(kPhotoLibraryTitle, AlertActionStyle::Default,
                                                  [report](AlertAction&) { report(1); }));
    sheet->addAction(AlertAction::actionWithTitle(kCancelTitle, AlertActionStyle::Cancel,
                                                  [report](AlertAction&) { report(2); }));
    sharedInstance().actionSheet_ = sheet;
    // The sheet is already held at this point though it was not shown; dismissActionSheetView then
    // just forgets it.
    if (!delegate) return;

    // Shown in the window of the screen's view, over whatever that window shows on top.
    std::shared_ptr<ViewController> presenter = delegate;
    // Asking isViewLoaded first avoids loading the delegate's view merely to look for a window.
    // With no view, window or top screen, the delegate itself presents.
    if (delegate->isViewLoaded()) {
        if (auto window = delegate->view()->window()) {
            if (auto top = window->topViewController()) presenter = top;
        }
    }
    presenter->presentViewController(sheet, true);
}

void QVActionSheetViewMgr::dismissActionSheetView() {
    auto& mgr = sharedInstance();
    if (!mgr.actionSheet_) return;
    auto sheet = std::move(mgr.actionSheet_);
    mgr.actionSheet_.reset();
    // A choice does not clear the held pointer, so the sheet may have closed already; only one
    // still presented is dismissed.
    if (sheet->presentingViewController()) sheet->dismissViewControllerAnimated(false);
}
