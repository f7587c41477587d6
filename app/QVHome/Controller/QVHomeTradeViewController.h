#pragma once
// QVHomeTradeViewController
// The strip of trade buttons under the logged-in home feed (the footer of the section
// whose footer record is a QVHomeTradeItem): buy, withdraw, and an image button for
// buying at once, with the experience-gold award picture and the current product's bottom
// line. It decides nothing: each button calls a block its owner sets.
//
// It also answers the "buy" and "turn out" quick actions: the notification "3dtouchType"
// with the number 1 fires the buy button, 2 the withdraw button, as if tapped.
//
// Guarantees:
//  - Main thread only. Made from its interface file ("QVHomeTradeViewController").
//  - It observes "3dtouchType" from the loading of its view until its release.
//  - An unset block makes its button do nothing.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/ViewController.h"

class QVCommonButton;

// The quick actions' notification; its object is the number 1 (buy) or 2 (turn out).
inline constexpr const char* KQVHomeTradeQuickActionNotification = "3dtouchType";

class QVHomeTradeViewController : public platform::ui::ViewController {
  public:
    static constexpr const char* kNibName = "QVHomeTradeViewController";
    static constexpr const char* kAwardPlaceholderImageName = "home_sendmoney_placeholder";
    using HomeBuyBlock = std::function<void(bool immediately)>;
    using HomeWithdrawBlock = std::function<void()>;

    ~QVHomeTradeViewController() override;
    // Builds the interface file's views.
    void loadView() override;
    void viewDidLoad() override;

    // The footer height: 68 on class 1, 80 on class 2, 140 on class 5, else 100 × uiScale.
    static double viewHeight();

    const std::string& awardImageUrl() const { return awardImageUrl_; }
    // A non-empty address shows the award picture (placeholder until it arrives); an empty
    // one hides it.
    void setAwardImageUrl(const std::string& url);
    std::int64_t experienceGlodUserType() const { return experienceGlodUserType_; }
    void setExperienceGlodUserType(std::int64_t type) { experienceGlodUserType_ = type; }
    const std::string& demandBottomDescription() const { return demandBottomDescription_; }
    // A non-empty text goes to bottomDescriptionLabel; an empty one leaves it.
    void setDemandBottomDescription(const std::string& text);

    HomeBuyBlock homeBuyBlock;
    HomeWithdrawBlock homeWithdrawBlock;

    void handleBuyEvent();
    void handleImmediatelyBuyEvent();
    void handleWithdrawalEvent();
    void handleRecieve3dTouch(const platform::Notification& notification);

    // ---- Outlets
    std::shared_ptr<platform::ui::Label> bottomDescriptionLabel;
    platform::ui::LayoutConstraintPtr bottomDescriptionLabelTopMarginConstraint;
    std::shared_ptr<QVCommonButton> buyButton;
    std::shared_ptr<platform::ui::View> containerView;
    platform::ui::LayoutConstraintPtr topContainerViewLayoutConstraint;
    std::shared_ptr<platform::ui::Button> immediatelyBuyButton;
    std::shared_ptr<QVCommonButton> withdrawButton;
    std::shared_ptr<platform::ui::ImageView> descriptionImageView;
    platform::ui::LayoutConstraintPtr yDistBetweenImmediatelyBuyButtonAndDescriptionImageView;
    std::shared_ptr<platform::ui::ImageView> experienceGlodImageView;
    platform::ui::LayoutConstraintPtr experienceGlodImageViewLayoutConstraint;

  private:
    platform::ui::LayoutConstraintPtr containerHeight_;
    platform::ui::LayoutConstraintPtr awardRightCorner_;
    platform::ui::LayoutConstraintPtr awardLeftCorner_;
    std::string awardImageUrl_;
    std::int64_t experienceGlodUserType_ = 0;
    std::string demandBottomDescription_;
    platform::ObserverToken quickActionObserver_;
};
