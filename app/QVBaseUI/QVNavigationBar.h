#pragma once
// The top bar every screen shows: a plain view (the platform's bar stays hidden) with the
// status-bar area and a 44-point row below it holding, from left to right, the left
// (back) item, an optional close item, the centred title (text or image) and a right
// item (image or text-only) with an optional red-dot badge.
//
// Guarantees:
//  - Main thread only.
//  - The bar does not set its own height or position; screens give it
//    navigationBarHeight() (88 on screen-size type 5, else 64).
//  - Its subviews are placed by constraints relative to the bar; settle with
//    layoutIfNeeded. Each item holds at most one target/action, the target weakly.
//  - Each right-item setter replaces the right item, the close-item setter the close
//    item (the earlier button leaves the bar with its action). Afterwards the title is
//    placed again so it stays centred between the items.
//  - The write-through setters (title colour and shadow, right-item colours and font)
//    act on the present label or button and keep no copy; the close item's colour is
//    kept for items created later.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "QVBaseUI/QVTargetAction.h"
#include "platform/ui/Button.h"
#include "platform/ui/Gestures.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/View.h"

class QVNavigationBar : public platform::ui::View {
  public:
    using OptString = std::optional<std::string>;

    QVNavigationBar();
    explicit QVNavigationBar(const platform::ui::Rect& frame);
    void init() override;

    // 88 when the device screen-size type is 5, else 64.
    static double navigationBarHeight();

    // ---- Left item
    void setLeftBarItemText(OptString text, OptString normalImageName, OptString highLightImageName,
                            QVTargetAction action);
    void setLeftBarItemText(OptString text, QVTargetAction action);
    // The usual back item: default back images, the action on tap.
    void setLeftBarItemTarget(QVTargetAction action);
    template <class T, class C>
    void setLeftBarItemTarget(const std::shared_ptr<T>& target, void (C::*action)(QVSender)) {
        setLeftBarItemTarget(QVTargetAction::make(target, action));
    }
    void resetLeftBarItem();

    // ---- Right item
    void setRightBarItemText(OptString text, OptString normalImageName,
                             OptString highLightImageName, QVTargetAction action);
    void setRightBarItemText(OptString text, QVTargetAction action);
    void setRightBarItemTarget(QVTargetAction action);
    template <class T, class C>
    void setRightBarItemTarget(const std::shared_ptr<T>& target, void (C::*action)(QVSender)) {
        setRightBarItemTarget(QVTargetAction::make(target, action));
    }
    void setRightBarItemOnlyText(const std::string& text, QVTargetAction action, long type);
    void resetRightBarItem();
    bool isRightBarItemShow() const { return isRightBarItemShow_; }
    void setIsRightBarItemShow(bool show);
    bool isRightBadgeShow() const { return isRightBadgeShow_; }
    void setIsRightBadgeShow(bool show);
    // Badge top = statusBarHeight + (offset - 20); the offset is measured for a 20-point
    // status bar.
    void updateRightBadgeImageViewTopConstraint(double offset);

    // ---- Close item
    void setCloseBarItemText(OptString text, OptString normalImageName,
                             OptString highLightImageName, QVTargetAction action);
    void setCloseBarItemTarget(QVTargetAction action);

    // ---- Title and appearance
    const std::string& barTitle() const { return barTitle_; }
    void setBarTitle(const std::string& title);
    void setTitleImageViewWithImage(platform::ui::ImagePtr image);
    double titleFontSize() const { return titleFontSize_; }
    void setTitleFontSize(double size);
    void setTitleColor(const platform::ui::Color& color);
    // The platform label draws no shadow; the bar keeps what was asked for the title.
    void setTitleShadowColor(const platform::ui::Color& color);
    void clearTitleShadowColor();
    platform::ui::Color titleShadowColor() const { return titleShadowColor_; }
    platform::ui::Size titleShadowOffset() const { return titleShadowOffset_; }
    // The right item's colours and font as they are now (none without a right item).
    std::optional<platform::ui::Color> rightBarTitleColor() const;
    std::optional<platform::ui::Color> rightBarTitleHighlightColor() const;
    std::optional<double> rightBarIitleFontSize() const;
    void setRightBarTitleColor(const platform::ui::Color& color);
    void setRightBarTitleHighlightColor(const platform::ui::Color& color);
    void setRightBarIitleFontSize(double size);
    const platform::ui::Color& closeButtonTitleColor() const { return closeButtonTitleColor_; }
    void setCloseButtonTitleColor(const platform::ui::Color& color);
    void setLeftNormalImageName(OptString name);
    void setLeftHighLightImageName(OptString name);
    void setRightNormalImageName(OptString name);
    void setRightHighLightImageName(OptString name);
    const OptString& leftNormalImageName() const { return leftNormalImageName_; }
    const OptString& leftHighLightImageName() const { return leftHighLightImageName_; }
    const OptString& rightNormalImageName() const { return rightNormalImageName_; }
    const OptString& rightHighLightImageName() const { return rightHighLightImageName_; }
    long navigationUIType() const { return navigationUIType_; }
    // Only 1 (light) changes the bar, at the moment of the call; the value is kept anyway.
    void setNavigationUIType(long type);

    // ---- Parts
    std::shared_ptr<platform::ui::ImageView> titleImageView() const { return titleImageView_; }
    std::shared_ptr<platform::ui::Label> barTitleLabel() const { return barTitleLabel_; }
    std::shared_ptr<platform::ui::Button> leftBarItem() const { return leftBarItem_; }
    std::shared_ptr<platform::ui::Button> rightBarItem() const { return rightBarItem_; }
    std::shared_ptr<platform::ui::Button> closeBarItem() const { return closeBarItem_; }
    std::shared_ptr<platform::ui::ImageView> rightBadgeImageView() const {
        return rightBadgeImageView_;
    }
    std::shared_ptr<platform::ui::TapGestureRecognizer> tapGestureRecognizer() const {
        return tapGestureRecognizer_;
    }
    platform::ui::LayoutConstraintPtr leftBarItemWidthConstraint() const {
        return leftBarItemWidthConstraint_;
    }
    const std::vector<platform::ui::LayoutConstraintPtr>& barTitleLabelHorizonConstraints() const {
        return barTitleLabelHorizonConstraints_;
    }
    const std::vector<platform::ui::LayoutConstraintPtr>& rightBadgeImageViewVerticalConstraint()
        const {
        return rightBadgeImageViewVerticalConstraint_;
    }
    double statusBarHeight() const { return statusBarHeight_; }
    // Each item's target (while it lives) and action.
    std::shared_ptr<const void> leftBarItemTarget() const { return leftAction_.action.target(); }
    std::shared_ptr<const void> rightBarItemTarget() const { return rightAction_.action.target(); }
    std::shared_ptr<const void> closeBarItemTarget() const { return closeAction_.action.target(); }
    const QVTargetAction& leftBarItemAction() const { return leftAction_.action; }
    const QVTargetAction& rightBarItemAction() const { return rightAction_.action; }
    const QVTargetAction& closeBarItemAction() const { return closeAction_.action; }
    bool hasLeftBarItemAction() const { return static_cast<bool>(leftAction_.action); }

  private:
    struct ItemAction {
        QVTargetAction action;
        platform::ui::Control::TargetId id = 0;
    };
    void buildBar();
    void attach(const std::shared_ptr<platform::ui::Button>& button, ItemAction& slot,
                QVTargetAction action);
    void detach(const std::shared_ptr<platform::ui::Button>& button, ItemAction& slot);
    std::shared_ptr<platform::ui::Button> makeItemButton();
    void pinRow(const std::shared_ptr<platform::ui::View>& item);
    void placeTitle();
    void removeItem(std::shared_ptr<platform::ui::Button>& item, ItemAction& slot);

    std::string barTitle_;
    double titleFontSize_ = 19;
    platform::ui::Color titleShadowColor_ = platform::ui::Color::clear();
    platform::ui::Size titleShadowOffset_{0, -1};
    platform::ui::Color closeButtonTitleColor_;
    OptString leftNormalImageName_, leftHighLightImageName_;
    OptString rightNormalImageName_, rightHighLightImageName_;
    long navigationUIType_ = 0;
    bool isRightBadgeShow_ = false;
    bool isRightBarItemShow_ = true;
    double statusBarHeight_ = 20;

    std::shared_ptr<platform::ui::ImageView> titleImageView_;
    std::shared_ptr<platform::ui::Label> barTitleLabel_;
    std::shared_ptr<platform::ui::Button> leftBarItem_;
    std::shared_ptr<platform::ui::Button> rightBarItem_;
    std::shared_ptr<platform::ui::Button> closeBarItem_;
    std::shared_ptr<platform::ui::ImageView> rightBadgeImageView_;
    std::shared_ptr<platform::ui::TapGestureRecognizer> tapGestureRecognizer_;
    ItemAction leftAction_, rightAction_, closeAction_;

    platform::ui::LayoutConstraintPtr leftBarItemWidthConstraint_;
    std::vector<platform::ui::LayoutConstraintPtr> barTitleLabelHorizonConstraints_;
    std::vector<platform::ui::LayoutConstraintPtr> rightBadgeImageViewVerticalConstraint_;
    std::vector<platform::ui::LayoutConstraintPtr> titleImageConstraints_;
};
