#pragma once
// The one way into the app's bottom sheets: the app's own action sheet
// (QVActionSheetViewController) and the system photo-source sheet ("拍照",
// "从手机相册选择", "取消").
//
// Main thread only (the single instance itself is made once even under concurrent first
// use). The manager points weakly at the own sheet shown last (the host screen owns it),
// so a removed sheet is forgotten by itself; it holds the photo-source sheet strongly from
// its showing until dismissActionSheetView or the next photo-source sheet.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "QVBaseUI/QVActionSheetView/QVActionSheetItem.h"
#include "QVBaseUI/QVActionSheetView/QVActionSheetViewController.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/ViewController.h"

// What a screen answers to hear the photo-source sheet's choice (the platform's action
// sheet delegate): index 0 "拍照", 1 "从手机相册选择", 2 "取消".
class QVActionSheetDelegate {
  public:
    virtual ~QVActionSheetDelegate() = default;
    // actionSheet:clickedButtonAtIndex:
    virtual void actionSheet(platform::ui::AlertController& actionSheet, long buttonIndex) = 0;
};

class QVActionSheetViewMgr {
  public:
    static constexpr const char* kTakePhotoTitle = "拍照";
    static constexpr const char* kPhotoLibraryTitle = "从手机相册选择";
    static constexpr const char* kCancelTitle = "取消";

    static QVActionSheetViewMgr& sharedInstance();

    // One item per title, in order, each with newIdentifierShowType 2.
    static QVActionSheetItemArray configActionSheetItemArray(
        const std::vector<std::string>& titles);
    // Shows a new sheet over the host; the block hears the chosen row's index.
    static void showActionSheetViewInViewController(
        const std::shared_ptr<platform::ui::ViewController>& host,
        const QVActionSheetItemArray& actionSheetItemArray,
        std::function<void(long index)> clickButtonAtIndexBlock);
    // Slides the last shown sheet away, removes it, then runs the block. Without a sheet
    // left it does nothing (the block does not run).
    static void hiddenActionSheetViewControllerCompletion(std::function<void()> completion);
    // The photo-source sheet, shown in the window of the screen's view; the screen must
    // also be a QVActionSheetDelegate to hear the choice (held weakly).
    static void showActionSheetViewOfTakePhoto(
        const std::shared_ptr<platform::ui::ViewController>& delegate);
    // Dismisses a held photo-source sheet without animation, as if cancelled, and forgets it.
    static void dismissActionSheetView();

    std::shared_ptr<QVActionSheetViewController> actionSheetViewController() const {
        return actionSheetViewController_.lock();
    }
    std::shared_ptr<platform::ui::AlertController> actionSheet() const { return actionSheet_; }

  private:
    QVActionSheetViewMgr() = default;

    std::weak_ptr<QVActionSheetViewController> actionSheetViewController_;
    std::shared_ptr<platform::ui::AlertController> actionSheet_;
};
