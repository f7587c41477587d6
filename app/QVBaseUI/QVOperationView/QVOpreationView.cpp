/*
 * Shows a tappable banner that the server switches on. Setting the banner type starts a request at
 * once; its reply goes through the shared parser, and handleOperationData() then loads the
 * picture, keeps the link and sets visibility. The view starts hidden and appears only on a reply
 * with status 1. A tap opens the stored link in a web screen.
 */
#include "QVBaseUI/QVOperationView/QVOpreationView.h"

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVImageLoader.h"
#include "QVBaseUI/QVOperationView/QVOperationParser.h"
#include "QVBaseUI/QVOperationView/QVOperationRequest.h"
#include "QVBaseUI/QVToastView.h"
#include "platform/media/Image.h"

void QVOpreationView::init() {
    View::init();
    configureUI();
}

void QVOpreationView::configureUI() {
    setHidden(true);
    double width = QVDeviceInfo::screenWidth();
    imageView_ = View::make<platform::ui::ImageView>();
    // The picture keeps a 15:4 shape across the screen: a width of 375 gives a height of 100.
    imageView_->setFrame(platform::ui::Rect(0, 0, width, width * 4 / 15));
    button_ = platform::ui::Button::buttonWithType(platform::ui::ButtonType::Custom);
    button_->setFrame(imageView_->bounds());
    auto pressed = platform::media::Image::named("button_dot");
    button_->setBackgroundImage(pressed, platform::ui::ControlStateSelected);
    button_->setBackgroundImage(pressed, platform::ui::ControlStateHighlighted);
    // The action lives in the button, which this view owns.
    button_->addTarget([this](platform::ui::Control& sender) { buttonClickAction(sender); },
                       platform::ui::ControlEventTouchUpInside);
    addSubview(imageView_);
    // Added after the picture, so the button lies on top of it and receives the taps.
    addSubview(button_);
}

void QVOpreationView::setBannerType(std::uint64_t bannerType) {
    bannerType_ = bannerType;
    loadDataNetRequest();
}

void QVOpreationView::loadDataNetRequest() {
    // Without a login nothing is sent and the banner stays as it is; logging in later does not
    // load it until this is called again.
    if (!QVUserAccount::sharedUserAccount().isLoginned()) return;
    auto request = QVOperationRequest::initOperationProjectWithBannerType(bannerType_);
    // The request may outlive the page, so its callback must not keep the view alive.
    // shared_from_this() needs the view to be owned by a shared_ptr before the type is set.
    std::weak_ptr<QVOpreationView> weakSelf =
        std::static_pointer_cast<QVOpreationView>(shared_from_this());
    request->startRequestWithCompletionBlock([weakSelf](bool failed,
                                                        std::shared_ptr<QVBaseResponse> response,
                                                        std::optional<QVRequestError>) {
        auto self = weakSelf.lock();
        if (!self) return;
        // The banner ends a loading toast, never a message: the page around it may just have
        // told the user why something failed, with the same shared toast.
        if (auto toast = QVToastView::sharedToastView(); toast->showIndicatorView()) toast->hide();
        // Comes after the toast step, so a failed request also ends the loading toast. The banner
        // keeps its previous state.
        if (failed) return;
        self->handleOperationData(response);
    });
}

void QVOpreationView::handleOperationData(const std::shared_ptr<QVBaseResponse>& response) {
    auto parser = QVOperationParser::jsonParserWithSelfClass();
    parser->setDataDictionary(response ? response->data() : std::nullopt);
    // An empty address starts no load and leaves the current picture in place.
    if (!parser->imageUrl().empty()) loadImage(parser->imageUrl());
    // Copied into the view because the parser is shared, and another banner's reply may change its
    // values before this one is tapped.
    linkUrl_ = parser->linkUrl();
    if (parser->showType() == 1) {
        setHidden(false);
        // A banner without a link is still shown, as a plain picture that does not react to touch.
        button_->setEnabled(!linkUrl_.empty());
    } else {
        setHidden(true);
    }
}

// The banner keeps its picture until the new one arrives; a later banner's picture wins over
// an earlier one that arrives late.
void QVOpreationView::loadImage(const std::string& imageUrl) {
    QVImageLoader::replaceImageWithURL(imageView_, imageUrl);
}

void QVOpreationView::buttonClickAction(platform::ui::Control& sender) {
    (void)sender;
    if (linkUrl_.empty()) return;
    QVBaseUICommon::showWebViewControllerWithUrl(linkUrl_);
}
