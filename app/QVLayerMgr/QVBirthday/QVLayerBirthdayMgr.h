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

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/media/MediaPlayer.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

inline constexpr const char KQVBirthdayEventIdKey[] = "KQVBirthdayEventIdKey";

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

// The envelope: opens in four chained steps (lid 0.5 s, lid 0.5 s, letter 1 s, button 0.5 s);
// the button takes taps only once the sequence has ended (alpha 0 until then).
class QVBirthdayEnvelopeView : public platform::ui::View {
  public:
    QVBirthdayEnvelopeView();
    double uiScale() const { return uiScale_; }
    void setBirthdayModel(std::shared_ptr<QVBirthdayModel> model);
    void setReceiveActionBlock(std::function<void()> block) { receiveActionBlock_ = std::move(block); }
    void startCustomAnimation();
    // Step number of the animation that ended (1 to 4); others do nothing.
    void animationDidStop(int step);
    int step() const { return step_; }

    std::shared_ptr<platform::ui::Button> clickButton() const { return clickButton_; }
    std::shared_ptr<platform::ui::ImageView> letterPaperImageView() const { return letterPaperImageView_; }
    std::shared_ptr<platform::ui::View> userDescView() const { return userDescView_; }
    // Cell widths of the friends' row (kind 2), in order.
    std::vector<double> friendCellWidths() const;
    const std::vector<QVBirthdayFriendsItem>& friendsList() const { return friendsList_; }

  private:
    void runStep(int step, double duration);
    double uiScale_ = 1;
    int step_ = 0;
    std::shared_ptr<QVBirthdayModel> birthdayModel_;
    std::function<void()> receiveActionBlock_;
    std::shared_ptr<platform::ui::ImageView> lidImageView_, lidOpenImageView_, bodayBeforeImageView_,
        letterPaperImageView_, shreddedPaperImageView_;
    std::shared_ptr<platform::ui::Button> clickButton_;
    std::shared_ptr<platform::ui::View> userDescView_;
    std::vector<QVBirthdayFriendsItem> friendsList_;
    double collectionViewWidth_ = 0;
};

class QVBirthdayViewController : public platform::ui::ViewController {
  public:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void setBirthdayModel(std::shared_ptr<QVBirthdayModel> model) { birthdayModel_ = std::move(model); }
    void setReceiveActionBlock(std::function<void()> b) { receiveActionBlock_ = std::move(b); }
    void setBirthdayLayerCloseBlock(std::function<void()> b) { birthdayLayerCloseBlock_ = std::move(b); }
    void showInViewController(const std::shared_ptr<platform::ui::ViewController>& parent);
    void dismiss();
    std::shared_ptr<QVBirthdayEnvelopeView> envelopeView() { return (view(), envelopeView_); }
    std::shared_ptr<platform::ui::Button> closeButton() { return (view(), closeButton_); }

  private:
    std::shared_ptr<QVBirthdayModel> birthdayModel_;
    std::function<void()> receiveActionBlock_, birthdayLayerCloseBlock_;
    std::shared_ptr<QVBirthdayEnvelopeView> envelopeView_;
    std::shared_ptr<platform::ui::Button> closeButton_;
};

class QVLayerBirthdayMgr {
  public:
    static QVLayerBirthdayMgr& shareInstance();

    void setBirthdayModel(std::shared_ptr<QVBirthdayModel> model) { birthdayModel_ = std::move(model); }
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
    std::shared_ptr<QVBirthdayViewController> birthdayViewController() const { return birthdayViewController_; }
    std::shared_ptr<platform::media::MediaPlayer> musicPlayer() const { return music_; }

    // Plugs the kind into the layer queue.
    static void installLayerKind();
    static void resetForTesting();

  private:
    std::shared_ptr<QVBirthdayModel> birthdayModel_;
    std::shared_ptr<QVBirthdayViewController> birthdayViewController_;
    std::shared_ptr<platform::media::MediaPlayer> music_;
};
