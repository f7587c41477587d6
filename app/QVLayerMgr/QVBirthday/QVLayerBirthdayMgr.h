#pragma once
// The birthday kind of the pop-up layer queue: the event record of the layer reply, the
// per-user mark that the layer was shown (user defaults, key "<user id>_KQVBirthdayEventIdKey",
// value "<user id>_<event id>"), and the layer screen with its envelope and letter.
//
// Guarantees:
//  - Main thread only; one manager for the process.
//  - Due only for a logged-in user on the home tab while the event runs
//    (isBirthdayDuration 1) and the stored mark differs from the current one; a mark found
//    while no event runs is removed, so a later run of the same event greets again.
//  - The mark is written when the layer is shown. Close and button take the layer down,
//    hand the turn back to the queue and ask it for the next layer; the button then opens
//    the event's page when it has one.
//  - The song ("birthday.mp3", looping, through QVAudioPlayerMgr) starts each time the
//    screen has appeared and stops when the screen is taken down.
//  - The screen lays out by constraints: the envelope centred at 304 × 386 times its scale,
//    the close control's top distance 15 / 30 on the two smallest screen classes and the
//    interface file's 60 elsewhere.

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "QVBaseUI/QVBaseViewController.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"

inline constexpr const char KQVBirthdayEventIdKey[] = "KQVBirthdayEventIdKey";
// The step number (1 to 4) each envelope animation carries.
inline constexpr const char KQVBirthdayAnimationType[] = "KQVBirthdayAnimationType";
// The song of the layer, from the app's resources.
inline constexpr const char KQVBirthdayMusicFileName[] = "birthday.mp3";

struct QVBirthdayFriendsItem {
    std::string imageUrl;
    std::string title;
    bool isMore = false;
};

struct QVBirthdayModel {
    std::uint64_t isBirthdayDuration = 0;
    std::string birthdayEventId;
    std::string birthdayJumpLinkUrl;
    std::string birthdayLayerName;
    std::string birthdayLayerDesc;
    std::uint64_t birthdayLayerType = 0;
    std::vector<QVBirthdayFriendsItem> friendsBirthdayInfo;

    static std::shared_ptr<QVBirthdayModel> fromJson(const nlohmann::json& json);
};

// One friend in the letter's friends' row (77 points high): avatar and name, or the
// more-friends mark in place of the fourth friend.
class QVBirthdayUserFriendsCollectionViewCell : public platform::ui::View {
  public:
    explicit QVBirthdayUserFriendsCollectionViewCell(const platform::ui::Rect& frame);
    void init() override;
    void setFriendsItem(const QVBirthdayFriendsItem& item);
    const QVBirthdayFriendsItem& friendsItem() const { return friendsItem_; }
    std::shared_ptr<platform::ui::ImageView> headImageView() const { return headImageView_; }
    std::shared_ptr<platform::ui::Label> nameLabel() const { return nameLabel_; }
    std::shared_ptr<platform::ui::Label> moreImageView() const { return moreImageView_; }

  private:
    QVBirthdayFriendsItem friendsItem_;
    std::shared_ptr<platform::ui::View> headGroup_;
    std::shared_ptr<platform::ui::ImageView> headImageView_;
    std::shared_ptr<platform::ui::Label> nameLabel_;
    // The more-friends mark; an ellipsis stands in for its picture.
    std::shared_ptr<platform::ui::Label> moreImageView_;
};

// The letter's content: name line, text and, for friends' birthdays (kind 2), the row of
// friends, which scrolls sideways when there are more than four.
class QVBirthdayUserDescView : public platform::ui::View {
  public:
    QVBirthdayUserDescView(const platform::ui::Rect& frame, std::shared_ptr<QVBirthdayModel> model);
    void init() override;
    double uiScale() const { return uiScale_; }
    const std::vector<QVBirthdayFriendsItem>& friendsList() const { return friendsList_; }
    double collectionViewWidth() const { return collectionViewWidth_; }
    // Cell widths of the friends' row, in order.
    std::vector<double> friendCellWidths() const;
    std::shared_ptr<platform::ui::ScrollView> collectionView() const { return collectionView_; }
    std::vector<std::shared_ptr<QVBirthdayUserFriendsCollectionViewCell>> friendCells() const {
        return cells_;
    }

  private:
    double uiScale_ = 1;
    std::shared_ptr<QVBirthdayModel> birthdayModel_;
    std::vector<QVBirthdayFriendsItem> friendsList_;
    double collectionViewWidth_ = 0;
    std::shared_ptr<platform::ui::ScrollView> collectionView_;
    std::vector<std::shared_ptr<QVBirthdayUserFriendsCollectionViewCell>> cells_;
};

// The envelope: opens in four chained steps (lid 0.5 s, lid 0.5 s, letter 1 s, button 0.5 s);
// the button takes taps only once the sequence has ended (alpha 0 until then). The layout
// follows each picture's own size.
class QVBirthdayEnvelopeView : public platform::ui::View, public platform::ui::AnimationDelegate {
  public:
    // Builds the parts; init() (View::make) puts them together.
    QVBirthdayEnvelopeView();
    void init() override;
    double uiScale() const { return uiScale_; }
    void setBirthdayModel(std::shared_ptr<QVBirthdayModel> model);
    void setReceiveActionBlock(std::function<void()> block) {
        receiveActionBlock_ = std::move(block);
    }
    const std::function<void()>& receiveActionBlock() const { return receiveActionBlock_; }
    void startCustomAnimation();
    // Step number of the animation that ended (1 to 4); others do nothing.
    void animationDidStop(int step);
    // Reads the step under KQVBirthdayAnimationType; finished or cut short alike.
    void animationDidStop(platform::ui::Animation& anim, bool finished) override;
    int step() const { return step_; }

    std::shared_ptr<platform::ui::Button> clickButton() const { return clickButton_; }
    std::shared_ptr<platform::ui::ImageView> lidImageView() const { return lidImageView_; }
    std::shared_ptr<platform::ui::ImageView> lidOpenImageView() const { return lidOpenImageView_; }
    std::shared_ptr<platform::ui::ImageView> bodayBeforeImageView() const {
        return bodayBeforeImageView_;
    }
    std::shared_ptr<platform::ui::ImageView> letterPaperImageView() const {
        return letterPaperImageView_;
    }
    std::shared_ptr<platform::ui::ImageView> shreddedPaperImageView() const {
        return shreddedPaperImageView_;
    }
    std::shared_ptr<QVBirthdayUserDescView> userDescView() const { return userDescView_; }
    // The letter content's friends' row (empty before an event is given).
    std::vector<double> friendCellWidths() const;
    const std::vector<QVBirthdayFriendsItem>& friendsList() const;

  private:
    void runStep(int step, double duration);
    double uiScale_ = 1;
    int step_ = 0;
    std::shared_ptr<QVBirthdayModel> birthdayModel_;
    std::function<void()> receiveActionBlock_;
    std::shared_ptr<platform::ui::ImageView> lidImageView_, lidOpenImageView_,
        bodayBeforeImageView_, letterPaperImageView_, shreddedPaperImageView_;
    std::shared_ptr<platform::ui::Button> clickButton_;
    // Where the letter and the sparkles come to rest at the end of step 3.
    platform::ui::Point letterRest_, sparkleRest_;
    std::shared_ptr<QVBirthdayUserDescView> userDescView_;
    // The envelope's back and the window that clips the letter and the sparkles.
    std::shared_ptr<platform::ui::View> backImageView_, letterWindowView_;
};

class QVBirthdayViewController : public QVBaseViewController {
  public:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void setBirthdayModel(std::shared_ptr<QVBirthdayModel> model) {
        birthdayModel_ = std::move(model);
    }
    const std::shared_ptr<QVBirthdayModel>& birthdayModel() const { return birthdayModel_; }
    void setReceiveActionBlock(std::function<void()> b) { receiveActionBlock_ = std::move(b); }
    const std::function<void()>& receiveActionBlock() const { return receiveActionBlock_; }
    void setBirthdayLayerCloseBlock(std::function<void()> b) {
        birthdayLayerCloseBlock_ = std::move(b);
    }
    const std::function<void()>& birthdayLayerCloseBlock() const {
        return birthdayLayerCloseBlock_;
    }
    void showInViewController(const std::shared_ptr<platform::ui::ViewController>& parent);
    // The close control's action: runs birthdayLayerCloseBlock when set.
    void dismiss(platform::ui::Control* sender = nullptr);
    std::shared_ptr<QVBirthdayEnvelopeView> envelopeView() { return (view(), envelopeView_); }
    std::shared_ptr<platform::ui::Button> closeButton() { return (view(), closeButton_); }
    platform::ui::LayoutConstraintPtr envelopeViewWidthConstraint() {
        return (view(), envelopeViewWidthConstraint_);
    }
    platform::ui::LayoutConstraintPtr envelopeViewHeightConstraint() {
        return (view(), envelopeViewHeightConstraint_);
    }
    platform::ui::LayoutConstraintPtr closeButtonTopConstraint() {
        return (view(), closeButtonTopConstraint_);
    }

  private:
    // The views and constraints of the interface file, at their own values.
    void buildViews();

    std::shared_ptr<QVBirthdayModel> birthdayModel_;
    std::function<void()> receiveActionBlock_, birthdayLayerCloseBlock_;
    std::shared_ptr<QVBirthdayEnvelopeView> envelopeView_;
    std::shared_ptr<platform::ui::Button> closeButton_;
    platform::ui::LayoutConstraintPtr envelopeViewWidthConstraint_, envelopeViewHeightConstraint_,
        closeButtonTopConstraint_;
};

class QVLayerBirthdayMgr {
  public:
    static QVLayerBirthdayMgr& shareInstance();

    void setBirthdayModel(std::shared_ptr<QVBirthdayModel> model) {
        birthdayModel_ = std::move(model);
    }
    std::shared_ptr<QVBirthdayModel> birthdayModel() const { return birthdayModel_; }
    bool isShowBirthdayView();
    void showBirthdayViewController();
    void handleShowBirthdayViewControllerEvent();
    void handleBirthdayLayerCloseEvent();
    void handleBirthdayLayerEnterWebViewEvent();
    void hiddenBirthdayViewController(std::function<void()> then);
    void clearBirthdayViewController();
    void playBirthdayMusic();
    void stopBirthdayMusic();
    std::shared_ptr<QVBirthdayViewController> birthdayViewController() const {
        return birthdayViewController_;
    }

    // Plugs the kind into the layer queue.
    static void installLayerKind();

  private:
    std::shared_ptr<QVBirthdayModel> birthdayModel_;
    std::shared_ptr<QVBirthdayViewController> birthdayViewController_;
};
