#pragma once
// QVShakeresultViewController
// The shake result layer over the whole window: yesterday's earnings (heading and figure),
// and, when the answer has an event (eventStatus 1), its picture, title, text and the
// "了解详情" button; a cancel button. Each time it is about to appear it asks
// "v1/operation/shake" again; the answer plays the sound it names once. A failed answer shows
// its message in a toast over the layer (nothing for the codes that log the user out), and
// the layer keeps what it showed. Not a base screen: no bar, no page record.
//
// Main thread only; the answer's block holds the layer weakly.

#include <memory>
#include <nlohmann/json.hpp>

#include "QVShake/Model/QVShakeJsonRequest.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

inline constexpr const char KQVShakeLookDetailTitle[] = "了解详情";

class QVShakeresultViewController : public platform::ui::ViewController {
  public:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void setupSubviews();
    void netShakeJsonRequest();
    void handleshakeJsonParserSuccess(const nlohmann::json& data);

    std::shared_ptr<QVShakeJasonParser> shakeJsonParser() const { return shakeJsonParser_; }
    // How many answers were asked for (one per appearance).
    int requestCount() const { return requestCount_; }

    std::shared_ptr<platform::ui::View> backGroundView;
    std::shared_ptr<platform::ui::Label> topTitleLabel;
    std::shared_ptr<platform::ui::Label> topValueLabel;
    std::shared_ptr<platform::ui::Label> topTipLabel;
    std::shared_ptr<platform::ui::ImageView> eventImageView;
    std::shared_ptr<platform::ui::Label> eventTitleLabel;
    std::shared_ptr<platform::ui::Label> eventDescriptionLabel;
    std::shared_ptr<platform::ui::Button> lookDetailButton;
    std::shared_ptr<platform::ui::Button> cancelButton;

  private:
    std::shared_ptr<QVShakeJasonParser> shakeJsonParser_;
    std::shared_ptr<QVShakeJsonRequest> request_;
    int requestCount_ = 0;
};
