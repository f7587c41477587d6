/*
 * Sends the agreement as soon as the view loads and then leaves the page by one of two ways:
 * forward to the result page, or back by a delayed closing. The identifiers, address and type are
 * read when the request is built, so they must be set before the view loads. Pending closings
 * share one list, which is emptied when one of them fires, when the page disappears and when it is
 * destroyed.
 */
#include "QVHome/Controller/QVHomeSendProtocolViewController.h"

#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVNavigationController.h"
#include "QVHome/Controller/QVHomeSendProtocolResultViewController.h"
#include "QVHome/Model/QVHomeProtocolEmailRequests.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"

using namespace platform::ui;

namespace {
constexpr double kSendProtocolOvertime = 30;
constexpr double kSendProtocolFailureClose = 1.5;
constexpr double kSendProtocolResultDelay = 1;
// Half of the ring's line width of 3. A stroke is centred on its path, so this inset keeps its
// outer edge within the picture.
constexpr double kSendProtocolRingInset = 1.5;
constexpr double kSendProtocolImageSize = 120;
}  // namespace

QVHomeSendProtocolViewController::~QVHomeSendProtocolViewController() { cancelSendOvertime(); }

void QVHomeSendProtocolViewController::viewDidLoad() {
    QVBaseViewController::viewDidLoad();
    setTitle(KQVHomeTotalSendProtocol);
    navigationBar()->setBarTitle(KQVHomeTotalSendProtocol);
    view()->setBackgroundColor(Color::white());
    const double width = view()->bounds().width();
    containViewTopConstraint_ = isIPhoneX() ? 88 : QVNavigationBar::navigationBarHeight();
    const double top = containViewTopConstraint_;
    protocolImageView_ =
        View::make<ImageView>(Rect{(width - kSendProtocolImageSize) / 2, top + 60,
                                   kSendProtocolImageSize, kSendProtocolImageSize});
    protocolImageView_->setAccessibilityIdentifier("protocolImageView");
    view()->addSubview(protocolImageView_);
    auto label = View::make<Label>(Rect{0, top + 60 + kSendProtocolImageSize + 20, width, 20});
    label->setText("协议发送中…");
    label->setFont(QVFont::fontSize(15));
    label->setTextColor(QVColor::colorWithValue(0xFF333333));
    label->setTextAlignment(TextAlignment::Center);
    view()->addSubview(label);
    // The picture must exist by now, because setupView reads its frame for the ring. setupView
    // also starts the 30 s limit.
    sendProtocolNetRequest();
    setupView();
}

void QVHomeSendProtocolViewController::viewWillAppear(bool animated) {
    QVBaseViewController::viewWillAppear(animated);
    QVNavigationController::setNavigationInteractivePopGestureRecognizerEnable(false);
}

void QVHomeSendProtocolViewController::viewWillDisappear(bool animated) {
    QVBaseViewController::viewWillDisappear(animated);
    // Pushing the result page passes through here too, which drops the 30 s closing before it can
    // act on a covered page.
    cancelSendOvertime();
    QVNavigationController::setNavigationInteractivePopGestureRecognizerEnable(true);
}

void QVHomeSendProtocolViewController::setupView() {
    const auto frame = protocolImageView_->frame();
    const Rect ring{kSendProtocolRingInset, kSendProtocolRingInset, frame.width() - 3,
                    frame.height() - 3};
    auto shape = std::make_shared<ShapeLayer>();
    // For the 120-point picture the path is a 117-point square with radius 60 - 1.5 = 58.5,
    // exactly half its side, so it comes out as a circle.
    shape->path = BezierPath::roundedRect(ring, frame.height() / 2 - kSendProtocolRingInset);
    shape->fillColor = Color::clear();
    shape->strokeColor = QVColor::colorWithValue(0xFF34AD00);
    shape->lineWidth = 3;
    protocolImageView_->layer().addSublayer(shape);
    auto animation = BasicAnimation::animationWithKeyPath("strokeEnd");
    animation->setFromValue(0.0);
    animation->setToValue(1.0);
    animation->setDuration(1);
    // 30 rounds of 1 s fill the 30 s limit; change it along with kSendProtocolOvertime.
    animation->setRepeatCount(30);
    shape->addAnimation(animation, "animation");
    scheduleSendOvertime(kSendProtocolOvertime);
}

void QVHomeSendProtocolViewController::scheduleSendOvertime(double delay) {
    std::weak_ptr<QVHomeSendProtocolViewController> weak =
        std::static_pointer_cast<QVHomeSendProtocolViewController>(shared_from_this());
    // Ids are collected in a list because a failure adds a closing while the 30 s one is still
    // pending. A failure at 5 s closes the page at 6.5 s; one at 29 s is overtaken by the limit at
    // 30 s.
    overtimeTasks_.push_back(platform::RunLoop::main().postDelayed(delay, [weak] {
        if (auto self = weak.lock()) self->handleSendOvertimeEvent();
    }));
}

void QVHomeSendProtocolViewController::cancelSendOvertime() {
    for (auto id : overtimeTasks_) platform::RunLoop::main().cancel(id);
    overtimeTasks_.clear();
}

void QVHomeSendProtocolViewController::sendProtocolNetRequest() {
    showLoadingAnimation();
    auto request = QVSendInvestmentAgreementRequest::initWithInvestId(investId_, email_,
                                                                      protocolType_, openId_);
    // Held until the completion resets it. The completion refers to the page weakly, so the two do
    // not keep each other alive.
    request_ = request;
    std::weak_ptr<QVHomeSendProtocolViewController> weak =
        std::static_pointer_cast<QVHomeSendProtocolViewController>(shared_from_this());
    request->startRequestWithCompletionBlock([weak](bool failed,
                                                    std::shared_ptr<QVBaseResponse> response,
                                                    std::optional<QVRequestError> error) {
        auto self = weak.lock();
        if (!self) return;
        self->request_.reset();
        self->hiddenLoadingAnimation();
        if (failed) {
            // Without an error, or with a kicked-offline code, there is no message and no early
            // closing; the 30 s closing stays pending.
            if (error && !QVPortMgr::isKickedOffline(error->code())) {
                self->showTextToastView(error->messageForError());
                self->scheduleSendOvertime(kSendProtocolFailureClose);
            }
            return;
        }
        self->handleInvestmentAgreementSendRequest(response ? response->data() : std::nullopt);
    });
}

void QVHomeSendProtocolViewController::handleInvestmentAgreementSendRequest(
    const std::optional<nlohmann::json>& data) {
    QVHomeLoadSendProtocolParser::jsonParserWithSelfClass()->setDataDictionary(data);
    auto self = std::static_pointer_cast<QVHomeSendProtocolViewController>(shared_from_this());
    // This task owns the page, so email_ can still be read after the delay. Its id is not put in
    // overtimeTasks_, so cancelSendOvertime does not touch it. With no navigation controller by
    // then, nothing is pushed.
    platform::RunLoop::main().postDelayed(kSendProtocolResultDelay, [self] {
        auto result = ViewController::make<QVHomeSendProtocolResultViewController>();
        result->setEmail(self->email_);
        if (auto nav = self->navigationController()) nav->pushViewController(result, true);
    });
}

void QVHomeSendProtocolViewController::handleSendOvertimeEvent() {
    cancelSendOvertime();
    if (auto nav = navigationController()) {
        // Popping removes whichever page is on top, so it is done only while that is this page.
        if (nav->topViewController() == shared_from_this()) nav->popViewControllerAnimated(true);
    }
}
