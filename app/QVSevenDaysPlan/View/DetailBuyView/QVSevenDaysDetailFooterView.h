#pragma once
// QVSevenDaysDetailFooterView
// The product page's footer: one wide button (join, reserve, reserved, on sale soon), or for
// a user who may exit the pair "退 出" and join/reserve. It only shows states and reports
// taps as action codes; the page decides what each code does.
//
// Guarantees:
//  - Main thread only.
//  - The main buttons report 1 (join) with buyButtonStatus 1 and 2 (reserve) with 2, and
//    nothing otherwise (3 and 4 also disable them); the exit button always reports 3.
//    Nothing is reported while no block is installed.

#include <cstdint>
#include <functional>
#include <memory>

#include "QVCommonUI/QVCommonButton/QVCommonButton.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

// Action codes of footerBlock.
enum QVSevenDaysDetailFooterAction : std::uint64_t {
    QVSevenDaysDetailFooterActionJoin = 1,
    QVSevenDaysDetailFooterActionReserve = 2,
    QVSevenDaysDetailFooterActionExit = 3,
};

class QVSevenDaysDetailFooterView : public platform::ui::View {
  public:
    using FooterBlock = std::function<void(std::uint64_t action)>;

    QVSevenDaysDetailFooterView();
    void init() override;

    // 80, or 0.24 × the screen width on screens wider than 375.
    static double heightForCurrentBabyFootorView();

    std::uint64_t buyButtonStatus() const { return buyButtonStatus_; }
    void setBuyButtonStatus(std::uint64_t status);
    std::uint64_t sevenDaysPlanStatus() const { return sevenDaysPlanStatus_; }
    // 2 shows the pair, anything else the wide button.
    void setSevenDaysPlanStatus(std::uint64_t status);
    void setFooterBlock(FooterBlock block) { footerBlock_ = std::move(block); }

    void handleCenterButtonRightButtonClickEvent();
    void handleTurnOutButtonClickEvent();

    std::shared_ptr<QVCommonButton> onlyCenterButton() const { return onlyCenterButton_; }
    std::shared_ptr<platform::ui::View> containerView() const { return containerView_; }
    std::shared_ptr<QVCommonButton> turnOutButton() const { return turnOutButton_; }
    std::shared_ptr<QVCommonButton> rightButton() const { return rightButton_; }
    std::shared_ptr<platform::ui::ImageView> radianImageView() const { return radianImageView_; }
    std::shared_ptr<platform::ui::View> bottomView() const { return bottomView_; }

    void layoutSubviews() override;

  private:
    std::uint64_t buyButtonStatus_ = 0;
    std::uint64_t sevenDaysPlanStatus_ = 0;
    FooterBlock footerBlock_;
    std::shared_ptr<QVCommonButton> onlyCenterButton_;
    std::shared_ptr<platform::ui::View> containerView_;
    std::shared_ptr<QVCommonButton> turnOutButton_;
    std::shared_ptr<QVCommonButton> rightButton_;
    std::shared_ptr<platform::ui::ImageView> radianImageView_;
    std::shared_ptr<platform::ui::View> bottomView_;
};
