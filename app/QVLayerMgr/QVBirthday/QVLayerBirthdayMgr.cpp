/*
 * Shows the birthday layer: an envelope that opens in timed steps, lets a letter rise out of it
 * and then offers a button. The manager holds the model made from the reply, decides whether the
 * layer is due, puts its screen over the main page and writes a per-user mark so that the same
 * event is not offered again. The screen only lays out and forwards: taps travel from the envelope
 * or the close button through blocks back to the manager, which fades the screen out and hands the
 * turn back to QVLayerMgr. The envelope drives itself, the end of one animation starting the next.
 * The model has to be set before the screen's view is loaded, because the letter is filled at that
 * moment.
 */
#include "QVLayerMgr/QVBirthday/QVLayerBirthdayMgr.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseLib/QVCommon/QVSafety.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVLayerMgr/QVLayerMgr.h"
#include "QVShake/Model/QVAudioPlayerMgr.h"
#include "platform/foundation/ProcessState.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/Image.h"
#include "platform/ui/NavigationController.h"

namespace ui = platform::ui;
using namespace QVSafety;

// ---- Record

std::shared_ptr<QVBirthdayModel> QVBirthdayModel::fromJson(const nlohmann::json& json) {
    // Anything but an object, JSON null included, gives a null model, which the manager treats as
    // no birthday running.
    if (!json.is_object()) return nullptr;
    auto model = std::make_shared<QVBirthdayModel>();
    model->isBirthdayDuration = unsignedIntegerValueForKey(json, "isBirthdayDuration", 0);
    model->birthdayEventId = stringValueForKey(json, "birthdayEventId");
    model->birthdayJumpLinkUrl = stringValueForKey(json, "birthdayJumpLinkUrl");
    model->birthdayLayerName = stringValueForKey(json, "birthdayLayerName");
    model->birthdayLayerDesc = stringValueForKey(json, "birthdayLayerDesc");
    model->birthdayLayerType = unsignedIntegerValueForKey(json, "birthdayLayerType", 0);
    for (const auto& f : arrayValueForKey(json, "friendsBirthdayInfo", nlohmann::json::array())) {
        // Entries that are not objects are dropped, so the list may be shorter than the array that
        // was sent.
        if (!f.is_object()) continue;
        model->friendsBirthdayInfo.push_back({stringValueForKey(f, "imageUrl"),
                                              stringValueForKey(f, "title"),
                                              boolValueForKey(f, "isMore", false)});
    }
    return model;
}

// ---- Envelope

namespace {
std::shared_ptr<ui::ImageView> imageView(const std::string& name, const ui::Rect& frame) {
    auto v = platform::ui::View::make<ui::ImageView>(frame);
    v->setImage(platform::media::Image::named(name));
    // Image views ignore touches by default, and a view that does so also keeps them from its
    // subviews; the letter carries the friends' row, which has to be scrolled.
    v->setUserInteractionEnabled(true);
    return v;
}
// A picture's own size in points; the fallback keeps the layout sane without artwork.
ui::Size imageSize(const std::string& name, ui::Size fallback) {
    auto image = platform::media::Image::named(name);
    if (!image) return fallback;
    const auto size = image->size();
    if (size.width <= 0 || size.height <= 0) return fallback;
    return {size.width, size.height};
}
}  // namespace

QVBirthdayEnvelopeView::QVBirthdayEnvelopeView() {
    // T is the height above the envelope's body, the room into which the lid opens and the letter
    // rises. With the fallback sizes at scale 1 the whole view is 304 wide and 182 + 204 = 386
    // high, the same figures the screen uses for its constraints.
    const double s = uiScale_, T = 182 * s;
    const ui::Size lid = imageSize("birthday_envelope_lid_close", {304, 120});
    const ui::Size front = imageSize("birthday_envelope_before", {304, 204});
    const ui::Size back = imageSize("birthday_envelope_behind", {304, 204});
    const ui::Size letter = imageSize("birthday_letter_paper", {280, 300});
    const ui::Size spark = imageSize("birthday_blingbling", {280, 100});
    const ui::Size btn = imageSize("birthday_btn_normal", {200, 50});
    setFrame({0, 0, front.width * s, T + front.height * s});
    setBackgroundColor(ui::Color::clear());
    auto backView = imageView("birthday_envelope_behind", {0, T, back.width * s, back.height * s});
    bodayBeforeImageView_ =
        imageView("birthday_envelope_before", {0, T, front.width * s, front.height * s});
    lidImageView_ = imageView("birthday_envelope_lid_close", {0, T, lid.width * s, lid.height * s});
    // The open lid stands on the body's top edge, one lid height above T, and stays hidden until
    // the turning lid has finished.
    lidOpenImageView_ = imageView("birthday_envelope_lid_open",
                                  {0, T - lid.height * s, lid.width * s, lid.height * s});
    lidOpenImageView_->setHidden(true);
    auto window =
        platform::ui::View::make<ui::View>(ui::Rect{0, 0, front.width * s, letter.height * s});
    window->setBackgroundColor(ui::Color::clear());
    // The clipping lets the letter seem to come out of the envelope: whatever lies below the
    // window's bottom edge is not drawn.
    window->setClipsToBounds(true);
    // Starts with only its top 113 points inside the window. For a letter 300 high at scale 1 the
    // top is at 187 and the centre at 337; step 3 brings the centre to 150, which puts the top at
    // 0.
    letterPaperImageView_ =
        imageView("birthday_letter_paper",
                  {0, letter.height * s - 113 * s, letter.width * s, letter.height * s});
    letterPaperImageView_->setCenter({front.width * s / 2, letterPaperImageView_->center().y});
    letterPaperImageView_->setHidden(true);
    shreddedPaperImageView_ =
        imageView("birthday_blingbling", {0, 44 * s, spark.width * s, spark.height * s});
    shreddedPaperImageView_->setCenter({front.width * s / 2, shreddedPaperImageView_->center().y});
    shreddedPaperImageView_->setHidden(true);
    window->addSubview(letterPaperImageView_);
    window->addSubview(shreddedPaperImageView_);
    clickButton_ = platform::ui::View::make<ui::Button>(ui::ButtonType::Custom);
    clickButton_->setFrame(
        {(lid.width - btn.width) * s / 2, T + 25 * s, btn.width * s, btn.height * s});
    clickButton_->setBackgroundImage(platform::media::Image::named("birthday_btn_normal"),
                                     ui::ControlStateNormal);
    clickButton_->setBackgroundImage(platform::media::Image::named("birthday_btn_press"),
                                     ui::ControlStateHighlighted);
    clickButton_->setTitleColor(QVColor::colorWithValue(0xFF74000D), ui::ControlStateNormal);
    clickButton_->setTitleColor(QVColor::colorWithValue(0xFF74000D), ui::ControlStateHighlighted);
    // Invisible until step 4 fades it in.
    clickButton_->setAlpha(0);
    clickButton_->setAccessibilityIdentifier("birthdayClickButton");
    clickButton_->addTarget(
        [this](ui::Control&) {
            // The block is looked up at the tap, so it may be set or changed after the envelope
            // has been built.
            if (receiveActionBlock_) receiveActionBlock_();
        },
        ui::ControlEventTouchUpInside);
    backImageView_ = backView;
    letterWindowView_ = window;
}

void QVBirthdayEnvelopeView::init() {
    ui::View::init();
    // Assembled here, not in the constructor: a subview added there would not know its
    // superview (the envelope is not yet owned by a shared pointer).
    for (auto& v : std::vector<std::shared_ptr<ui::View>>{backImageView_, bodayBeforeImageView_,
                                                          lidImageView_, lidOpenImageView_,
                                                          letterWindowView_, clickButton_})
        addSubview(v);
}

void QVBirthdayEnvelopeView::setBirthdayModel(std::shared_ptr<QVBirthdayModel> model) {
    birthdayModel_ = std::move(model);
    // A null model leaves the title and the letter of the previous one in place.
    if (!birthdayModel_) return;
    const bool kind1 = birthdayModel_->birthdayLayerType == 1;
    clickButton_->setTitle(kind1 ? "开启惊喜" : "快去送祝福", ui::ControlStateNormal);
    // The letter's content is built anew for each model, so the old view has to go first or both
    // texts would lie on top of each other.
    if (userDescView_) userDescView_->removeFromSuperview();
    const auto letter = letterPaperImageView_->frame().size;
    userDescView_ = ui::View::make<QVBirthdayUserDescView>(
        ui::Rect{0, 0, letter.width, letter.height}, birthdayModel_);
    // As a child of the paper, the text moves with the letter and needs no animation of its own.
    letterPaperImageView_->addSubview(userDescView_);
}

std::vector<double> QVBirthdayEnvelopeView::friendCellWidths() const {
    return userDescView_ ? userDescView_->friendCellWidths() : std::vector<double>{};
}

const std::vector<QVBirthdayFriendsItem>& QVBirthdayEnvelopeView::friendsList() const {
    // A static empty list gives the returned reference something lasting to point at when there is
    // no letter yet. Otherwise the reference belongs to the letter's view, so it should not be
    // kept across another setBirthdayModel.
    static const std::vector<QVBirthdayFriendsItem> none;
    return userDescView_ ? userDescView_->friendsList() : none;
}

// ---- Letter content

QVBirthdayUserDescView::QVBirthdayUserDescView(const ui::Rect& frame,
                                               std::shared_ptr<QVBirthdayModel> model)
    : ui::View(frame), birthdayModel_(std::move(model)) {}

// Lays the letter out from top to bottom in one pass. Each block takes its top from the fitted
// bottom of the one above, so sizeToFit on the name has to come before the description's frame,
// and sizeToFit on the description before the friends' row.
void QVBirthdayUserDescView::init() {
    ui::View::init();
    if (!birthdayModel_) return;
    const bool kind1 = birthdayModel_->birthdayLayerType == 1;
    const double s = uiScale_, W = frame().size.width, M = 28 * s;
    auto name =
        platform::ui::View::make<ui::Label>(ui::Rect{M, kind1 ? 50 * s : 43 * s, W * s - 2 * M, 0});
    name->setFont(ui::Font::systemFont(15));
    name->setTextColor(QVColor::colorWithValue(0xFF781A22));
    name->setText(birthdayModel_->birthdayLayerName);
    name->sizeToFit();
    auto desc = platform::ui::View::make<ui::Label>(
        ui::Rect{M, name->frame().maxY() + (kind1 ? 12 : 10) * s, W * s - 2 * M, 0});
    desc->setFont(ui::Font::systemFont(13));
    // Zero lifts the limit on lines, so the description wraps and sizeToFit grows it downwards.
    desc->setNumberOfLines(0);
    desc->setTextColor(QVColor::colorWithValue(0xFF781A22));
    if (!birthdayModel_->birthdayLayerDesc.empty()) {
        ui::TextAttributes attributes;
        ui::ParagraphStyle style;
        style.lineSpacing = (kind1 ? 10 : 5) * s;
        attributes.paragraphStyle = style;
        attributes.kern = 2;
        attributes.foregroundColor = QVColor::colorWithValue(0xFF781A22);
        desc->setAttributedText(
            ui::AttributedString(birthdayModel_->birthdayLayerDesc, attributes));
    }
    desc->sizeToFit();
    addSubview(name);
    addSubview(desc);
    collectionViewWidth_ = W - 24;
    // Only type 2 has a friends' row; any other type ends with the name and the description.
    if (birthdayModel_->birthdayLayerType != 2) return;
    // Works on a copy: marking the fourth entry below does not alter the model. With four or more
    // friends that entry becomes the ellipsis cell, whatever was sent for it.
    friendsList_ = birthdayModel_->friendsBirthdayInfo;
    if (friendsList_.size() > 3) friendsList_[3].isMore = true;
    collectionView_ = platform::ui::View::make<ui::ScrollView>(
        ui::Rect{12 * s, desc->frame().maxY() + 10 * s, collectionViewWidth_, 77 * s});
    collectionView_->setBackgroundColor(ui::Color::clear());
    collectionView_->setAccessibilityIdentifier("birthdayFriendsRow");
    double x = 0;
    // The widths are worked out from friendsList_ and collectionViewWidth_, so both have to be set
    // by now.
    const auto widths = friendCellWidths();
    for (std::size_t i = 0; i < friendsList_.size(); ++i) {
        auto cell = ui::View::make<QVBirthdayUserFriendsCollectionViewCell>(
            ui::Rect{x, 0, widths[i], 77 * s});
        cell->setFriendsItem(friendsList_[i]);
        collectionView_->addSubview(cell);
        cells_.push_back(cell);
        x += widths[i];
    }
    // x has become the sum of all widths, so the row scrolls exactly as far as its last cell.
    collectionView_->setContentSize({x, 77 * s});
    addSubview(collectionView_);
}

// Up to three friends share the row evenly; with more, the first three share what is left after 25
// points for the fourth. At scale 1 and a row width of 256, two friends get 128 each, while four
// get (256 - 25) / 3 = 77 for each of the first three and 25 for the last, again 256 together.
std::vector<double> QVBirthdayUserDescView::friendCellWidths() const {
    std::vector<double> widths;
    const std::size_t count = friendsList_.size();
    const double s = uiScale_;
    for (std::size_t i = 0; i < count; ++i) {
        if (i < 3) {
            const double n = static_cast<double>(std::min<std::size_t>(count, 3));
            widths.push_back(count <= 3 ? s * collectionViewWidth_ / n
                                        : s * (collectionViewWidth_ - 25) / n);
        } else {
            widths.push_back(25 * s);
        }
    }
    return widths;
}

// ---- Friend cell

QVBirthdayUserFriendsCollectionViewCell::QVBirthdayUserFriendsCollectionViewCell(
    const ui::Rect& frame)
    : ui::View(frame) {}

void QVBirthdayUserFriendsCollectionViewCell::init() {
    ui::View::init();
    const double w = frame().size.width;
    headGroup_ = platform::ui::View::make<ui::View>(ui::Rect{0, 0, w, 77});
    headImageView_ = platform::ui::View::make<ui::ImageView>(ui::Rect{(w - 42) / 2, 8, 42, 42});
    // Half of the 42-point side, which together with the clipping turns the square picture into a
    // circle.
    headImageView_->layer().setCornerRadius(21);
    headImageView_->setClipsToBounds(true);
    nameLabel_ = platform::ui::View::make<ui::Label>(ui::Rect{0, 54, w, 16});
    nameLabel_->setFont(ui::Font::systemFont(11));
    nameLabel_->setTextAlignment(ui::TextAlignment::Center);
    nameLabel_->setTextColor(QVColor::colorWithValue(0xFF781A22));
    headGroup_->addSubview(headImageView_);
    headGroup_->addSubview(nameLabel_);
    // The ellipsis lies beside the head group rather than in it, so that one can be hidden while
    // the other shows.
    moreImageView_ = platform::ui::View::make<ui::Label>(ui::Rect{0, 20, w, 20});
    moreImageView_->setText("…");
    moreImageView_->setTextAlignment(ui::TextAlignment::Center);
    moreImageView_->setTextColor(QVColor::colorWithValue(0xFF781A22));
    moreImageView_->setHidden(true);
    addSubview(headGroup_);
    addSubview(moreImageView_);
}

void QVBirthdayUserFriendsCollectionViewCell::setFriendsItem(const QVBirthdayFriendsItem& item) {
    friendsItem_ = item;
    headGroup_->setHidden(item.isMore);
    moreImageView_->setHidden(!item.isMore);
    // The hidden group keeps whatever picture and name it had; they are not touched for an
    // ellipsis cell.
    if (item.isMore) return;
    // The avatar's download is left to the image cache; the placeholder shows meanwhile.
    headImageView_->setImage(platform::media::Image::named("defaultHeadPicture"));
    nameLabel_->setText(item.title);
}

namespace {
// Carries the lid's turn from step 1 to step 2; one for every envelope.
ui::Transform3D& sharedLidTransform() {
    static ui::Transform3D transform;
    return transform;
}
}  // namespace

// Starts one of the four steps: 1 turns the lid to its edge, 2 lays it open, 3 raises the letter,
// 4 fades the button in. The step number travels inside the animation, and animationDidStop reads
// it there to choose what follows. An unknown number starts nothing, though step_ has taken it by
// then.
void QVBirthdayEnvelopeView::runStep(int step, double duration) {
    step_ = step;
    std::shared_ptr<ui::BasicAnimation> animation;
    ui::Layer* layer = nullptr;
    switch (step) {
        case 1: {
            auto& shared = sharedLidTransform();
            // The shared transform may still hold the end of an earlier run, so it is reset first.
            // The perspective term m34 goes in before the rotation so that the turned lid is
            // foreshortened.
            shared = ui::Transform3D::identity();
            shared.m34 = 0.002;
            // A quarter turn about the horizontal axis leaves the lid edge-on, the point at which
            // its picture can be changed without the change being seen.
            shared = shared.rotated(M_PI / 2, 1, 0, 0);
            animation = ui::BasicAnimation::animationWithKeyPath("transform");
            animation->setToValue(shared);
            layer = &lidImageView_->layer();
            break;
        }
        case 2: {
            auto& shared = sharedLidTransform();
            animation = ui::BasicAnimation::animationWithKeyPath("transform");
            // Picks up exactly where step 1 ended, so the two halves join into one half turn; step
            // 1 has to have run first.
            animation->setFromValue(shared);
            shared = ui::Transform3D::rotation(M_PI, 1, 0, 0);
            animation->setToValue(shared);
            layer = &lidImageView_->layer();
            break;
        }
        case 3: {
            const ui::Point from = letterPaperImageView_->center();
            // The x stays, and a centre at half the letter's height puts its top edge at the top
            // of the window.
            const ui::Point to{from.x, letterPaperImageView_->frame().size.height / 2};
            letterRest_ = to;
            animation = ui::BasicAnimation::animationWithKeyPath("position");
            animation->setFromValue(from);
            animation->setToValue(to);
            layer = &letterPaperImageView_->layer();
            // The sparkles rise with the letter; their animation does not drive the steps.
            const ui::Point own = shreddedPaperImageView_->center();
            sparkleRest_ = own;
            // The sparkles' resting place is saved first, then they are moved down to start 44
            // scaled points above the letter's centre. With a letter 300 high at scale 1 they
            // begin at 337 - 44 = 293.
            shreddedPaperImageView_->setCenter({own.x, from.y - 44 * uiScale_});
            auto sparkle = ui::BasicAnimation::animationWithKeyPath("position");
            sparkle->setFromValue(shreddedPaperImageView_->center());
            sparkle->setToValue(own);
            sparkle->setDuration(duration);
            sparkle->setRemovedOnCompletion(false);
            sparkle->setFillMode(ui::FillMode::Forwards);
            shreddedPaperImageView_->layer().addAnimation(sparkle, "position");
            break;
        }
        case 4:
            animation = ui::BasicAnimation::animationWithKeyPath("opacity");
            animation->setFromValue(clickButton_->alpha());
            animation->setToValue(1.0);
            layer = &clickButton_->layer();
            break;
        default:
            return;
    }
    animation->setDuration(duration);
    // Once finished, the animation stays on the layer and holds its last value; the view's own
    // centre or alpha has not changed by then, which is why animationDidStop sets them afterwards.
    animation->setRemovedOnCompletion(false);
    animation->setFillMode(ui::FillMode::Forwards);
    animation->setValue(static_cast<double>(step), KQVBirthdayAnimationType);
    // shared_from_this needs an envelope that a shared pointer already owns, so no step can be
    // started from the constructor.
    animation->setDelegate(std::static_pointer_cast<QVBirthdayEnvelopeView>(shared_from_this()));
    layer->addAnimation(animation, KQVBirthdayAnimationType);
}

void QVBirthdayEnvelopeView::animationDidStop(ui::Animation& anim, bool finished) {
    (void)finished;  // a cut-short step chains the same way
    const auto value = anim.valueForKey(KQVBirthdayAnimationType);
    // An animation without a step number ends here and does not move the sequence on.
    if (!value || !std::holds_alternative<double>(*value)) return;
    animationDidStop(static_cast<int>(std::get<double>(*value)));
}

// The whole sequence takes 2.5 seconds when no step is cut short: 0.5 and 0.5 for the lid, 1.0 for
// the letter, 0.5 for the button.
void QVBirthdayEnvelopeView::startCustomAnimation() { runStep(1, 0.5); }

// Settles the step that has ended and starts the next. The order matters within a step too:
// pictures, visibility and stacking are put right before runStep sets the next movement going.
void QVBirthdayEnvelopeView::animationDidStop(int step) {
    switch (step) {
        case 1:
            // The lid is edge-on at this moment, so its second half turn shows the open side.
            lidImageView_->setImage(platform::media::Image::named("birthday_envelope_lid_open"));
            runStep(2, 0.5);
            break;
        case 2:
            lidImageView_->setHidden(true);
            lidOpenImageView_->setHidden(false);
            // The envelope's front now covers the letter's window, so the letter appears to rise
            // from behind it. The button is raised after the front, or the front would cover it.
            bringSubviewToFront(bodayBeforeImageView_);
            bringSubviewToFront(clickButton_);
            letterPaperImageView_->setHidden(false);
            shreddedPaperImageView_->setHidden(false);
            runStep(3, 1.0);
            break;
        case 3:
            // The letter and the sparkles are where their kept animations hold them: a touch
            // on the letter (its friends' row) lands where it is drawn.
            letterPaperImageView_->setCenter(letterRest_);
            shreddedPaperImageView_->setCenter(sparkleRest_);
            runStep(4, 0.5);
            break;
        case 4:
            // Brings the button's own alpha up to the value the kept animation shows. Step 5 has
            // no animation and marks the end of the sequence.
            clickButton_->setAlpha(1);
            step_ = 5;
            break;
        default:
            break;
    }
}

// ---- Screen

namespace {
// The interface file's close control: 36 points square, 14 from the right edge, 60 from the
// top (15 and 30 on the two smallest screen classes, set at load).
constexpr double kCloseButtonSide = 36;
constexpr double kCloseButtonRight = 14;
constexpr double kCloseButtonTop = 60;
}  // namespace

void QVBirthdayViewController::buildViews() {
    auto root = view();
    root->setBackgroundColor(ui::Color::black().withAlpha(0.7));
    root->setAccessibilityIdentifier("QVBirthdayViewController");

    envelopeView_ = ui::View::make<QVBirthdayEnvelopeView>();
    envelopeView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    root->addSubview(envelopeView_);

    closeButton_ = platform::ui::View::make<ui::Button>(ui::ButtonType::Custom);
    closeButton_->setTranslatesAutoresizingMaskIntoConstraints(false);
    closeButton_->setTitle("×", ui::ControlStateNormal);
    closeButton_->setAccessibilityIdentifier("birthdayCloseButton");
    // The controller owns the button, and the button owns this closure; a strong reference here
    // would keep the two alive for ever.
    std::weak_ptr<QVBirthdayViewController> weak =
        std::static_pointer_cast<QVBirthdayViewController>(shared_from_this());
    closeButton_->addTarget(
        [weak](ui::Control& sender) {
            if (auto self = weak.lock()) self->dismiss(&sender);
        },
        ui::ControlEventTouchUpInside);
    root->addSubview(closeButton_);

    envelopeViewWidthConstraint_ = envelopeView_->widthAnchor().constraintEqualToConstant(304);
    envelopeViewHeightConstraint_ = envelopeView_->heightAnchor().constraintEqualToConstant(386);
    closeButtonTopConstraint_ =
        closeButton_->topAnchor().constraintEqualToAnchor(root->topAnchor(), kCloseButtonTop);
    ui::LayoutConstraint::activateConstraints({
        envelopeViewWidthConstraint_,
        envelopeViewHeightConstraint_,
        envelopeView_->centerXAnchor().constraintEqualToAnchor(root->centerXAnchor()),
        envelopeView_->centerYAnchor().constraintEqualToAnchor(root->centerYAnchor()),
        closeButtonTopConstraint_,
        root->trailingAnchor().constraintEqualToAnchor(closeButton_->trailingAnchor(),
                                                       kCloseButtonRight),
        closeButton_->widthAnchor().constraintEqualToConstant(kCloseButtonSide),
        closeButton_->heightAnchor().constraintEqualToConstant(kCloseButtonSide),
    });
}

void QVBirthdayViewController::viewDidLoad() {
    QVBaseViewController::viewDidLoad();
    // Everything below uses the envelope and the constraints made here, so this call comes first.
    // The sizes given there are for scale 1 and are now multiplied by the envelope's scale.
    buildViews();
    setIsHiddenNavigationBar(true);
    const double s = envelopeView_->uiScale();
    envelopeViewWidthConstraint_->setConstant(304 * s);
    envelopeViewHeightConstraint_->setConstant(386 * s);
    const auto type = QVDeviceInfo::deviceScreenSizeType();
    if (type == 1) closeButtonTopConstraint_->setConstant(15);
    if (type == 2) closeButtonTopConstraint_->setConstant(30);
    std::weak_ptr<QVBirthdayViewController> weak =
        std::static_pointer_cast<QVBirthdayViewController>(shared_from_this());
    envelopeView_->setReceiveActionBlock([weak] {
        auto self = weak.lock();
        if (self && self->receiveActionBlock_) self->receiveActionBlock_();
    });
    // birthdayModel_ is read once, here. A model given to the controller after its view has loaded
    // does not reach the letter by this path.
    envelopeView_->setBirthdayModel(birthdayModel_);
    view()->layoutIfNeeded();
}

void QVBirthdayViewController::viewDidAppear(bool animated) {
    QVBaseViewController::viewDidAppear(animated);
    QVLayerBirthdayMgr::shareInstance().playBirthdayMusic();
    envelopeView_->startCustomAnimation();
}

// Adds the screen as a child of the parent instead of presenting it. The first call to view()
// loads it and so runs viewDidLoad; the appearance calls around addSubview then bring on
// viewDidAppear, where the music and the envelope start.
void QVBirthdayViewController::showInViewController(
    const std::shared_ptr<ui::ViewController>& parent) {
    parent->addChildViewController(shared_from_this());
    view()->setFrame(parent->view()->frame());
    beginAppearanceTransition(true, false);
    parent->view()->addSubview(view());
    endAppearanceTransition();
    didMoveToParentViewController(parent.get());
    view()->layoutIfNeeded();
}

// Removes nothing itself: the manager's close block does the fading and the teardown, and without
// a block the tap has no effect.
void QVBirthdayViewController::dismiss(ui::Control* sender) {
    (void)sender;
    if (birthdayLayerCloseBlock_) birthdayLayerCloseBlock_();
}

// ---- Manager

QVLayerBirthdayMgr& QVLayerBirthdayMgr::shareInstance() {
    return *platform::sharedInstance<QVLayerBirthdayMgr>(
        "QVLayerBirthdayMgr",
        [] { return std::shared_ptr<QVLayerBirthdayMgr>(new QVLayerBirthdayMgr()); },
        [](QVLayerBirthdayMgr& mgr) { mgr.clearBirthdayViewController(); });
}

namespace {
// The key holds the user id, so a layer seen by one account does not count as seen for another on
// the same device.
std::string markKey() {
    return QVUserAccount::sharedUserAccount().userId() + "_" + KQVBirthdayEventIdKey;
}
}  // namespace

// More than a question: when no birthday is running it also deletes the user's old mark. For user
// 42 and event 7 the mark is "42_7"; once shown, event 7 stays away, while event 8 makes "42_8",
// which differs, and the layer is due again. It also needs a login, a main page and the home tab
// in front.
bool QVLayerBirthdayMgr::isShowBirthdayView() {
    const std::string key = markKey();
    const auto stored = QVBaseLibCommon::stateObjectForKey(key);
    const bool running = birthdayModel_ && birthdayModel_->isBirthdayDuration == 1;
    // A stored value that is not text counts as empty and so matches no mark, because a mark has
    // at least its underscore.
    const std::string storedText = stored && stored->is_string() ? stored->get<std::string>() : "";
    if (!storedText.empty() && !running) QVBaseLibCommon::clearStateValueWithKey(key);
    if (!running) return false;
    const std::string mark =
        QVUserAccount::sharedUserAccount().userId() + "_" + birthdayModel_->birthdayEventId;
    auto main = QVAppRoutes::shared().mainViewController();
    return QVUserAccount::sharedUserAccount().isLoginned() && main &&
           QVAppRoutes::shared().selectBaseViewType() == KQVBaseViewTypeHome &&
           !(stored && storedText == mark);
}

// Checks the page once more at the moment of showing, more strictly than isShowBirthdayView: the
// main page must be the last one on the navigation stack. If it is not, the shown flag is given
// back, as no layer comes up that could clear it on closing.
void QVLayerBirthdayMgr::showBirthdayViewController() {
    auto root = QVAppRoutes::shared().rootNavigationCotroller();
    auto main = QVAppRoutes::shared().mainViewController();
    const bool onTop = root && main && !root->viewControllers().empty() &&
                       root->viewControllers().back() == main &&
                       QVAppRoutes::shared().selectBaseViewType() == KQVBaseViewTypeHome;
    if (!onTop) {
        QVLayerMgr::shareInstance().setIsShow(false);
        return;
    }
    handleShowBirthdayViewControllerEvent();
}

void QVLayerBirthdayMgr::handleShowBirthdayViewControllerEvent() {
    // At most one birthday screen is held at a time, so an earlier one is taken down, with its
    // music, before the new one is made.
    clearBirthdayViewController();
    auto vc = ui::ViewController::make<QVBirthdayViewController>();
    // The model and both blocks go in before showInViewController, which loads the view and fills
    // the letter from the model.
    vc->setBirthdayModel(birthdayModel_);
    vc->setReceiveActionBlock(
        [] { QVLayerBirthdayMgr::shareInstance().handleBirthdayLayerEnterWebViewEvent(); });
    vc->setBirthdayLayerCloseBlock(
        [] { QVLayerBirthdayMgr::shareInstance().handleBirthdayLayerCloseEvent(); });
    birthdayViewController_ = vc;
    if (auto main = QVAppRoutes::shared().mainViewController()) vc->showInViewController(main);
    // The mark: key user id + "_" + "KQVBirthdayEventIdKey", value user id + "_" + event id.
    const std::string userId = QVUserAccount::sharedUserAccount().userId();
    // Written when the layer is shown, not when it is closed, so leaving the app with the envelope
    // still open also counts as seen.
    QVBaseLibCommon::saveStateValue(
        userId + "_" + (birthdayModel_ ? birthdayModel_->birthdayEventId : ""), markKey());
}

// Takes the screen down at once, without a fade and without telling QVLayerMgr; a caller that
// wants the next layer checked uses hiddenBirthdayViewController with a continuation.
void QVLayerBirthdayMgr::clearBirthdayViewController() {
    if (!birthdayViewController_) return;
    stopBirthdayMusic();
    birthdayViewController_->view()->removeFromSuperview();
    birthdayViewController_->removeFromParentViewController();
    birthdayViewController_.reset();
}

// Fades the screen out over half a second, then stops the music, detaches the screen and runs the
// continuation. With no screen up the continuation runs immediately, so the caller's follow-up is
// not lost.
void QVLayerBirthdayMgr::hiddenBirthdayViewController(std::function<void()> then) {
    auto vc = birthdayViewController_;
    if (!vc) {
        if (then) then();
        return;
    }
    auto view = vc->view();
    // The completion holds its own reference to the controller, which therefore outlives the fade
    // even if the manager has let go of it.
    ui::View::animateWithDuration(
        0.5, [view] { view->setAlpha(0); },
        [this, vc, then](bool) {
            stopBirthdayMusic();
            vc->view()->removeFromSuperview();
            vc->removeFromParentViewController();
            // Another screen may have taken the member's place during the fade; only the one that
            // was faded is released.
            if (birthdayViewController_ == vc) birthdayViewController_.reset();
            if (then) then();
        });
}

void QVLayerBirthdayMgr::handleBirthdayLayerCloseEvent() {
    hiddenBirthdayViewController([] {
        // The flag goes down before the check, so the search for a next layer does not start while
        // this one still counts as shown.
        QVLayerMgr::shareInstance().setIsShow(false);
        QVLayerMgr::shareInstance().checkShowLayerInfo();
    });
}

void QVLayerBirthdayMgr::handleBirthdayLayerEnterWebViewEvent() {
    // Copied before the fade begins, because a new reply could replace the model in that half
    // second. An empty link closes the layer and opens no page.
    const std::string url = birthdayModel_ ? birthdayModel_->birthdayJumpLinkUrl : "";
    hiddenBirthdayViewController([url] {
        QVLayerMgr::shareInstance().setIsShow(false);
        QVLayerMgr::shareInstance().checkShowLayerInfo();
        if (!url.empty()) QVBaseUICommon::showWebViewControllerWithUrl(url);
    });
}

void QVLayerBirthdayMgr::playBirthdayMusic() {
    // A missing or unplayable sound leaves the layer silent.
    QVAudioPlayerMgr::sharedInstance().playMusic(KQVBirthdayMusicFileName, true);
}

void QVLayerBirthdayMgr::stopBirthdayMusic() {
    QVAudioPlayerMgr::sharedInstance().stopMusic(KQVBirthdayMusicFileName);
}

// Hands QVLayerMgr three functions through which it reaches the birthday layer. Each looks the
// manager up when called, so none holds on to an instance. A reply without birthday information
// arrives as JSON null, becomes a null model and makes the first function answer false.
void QVLayerBirthdayMgr::installLayerKind() {
    QVLayerMgr::setBirthdayKind({
        .isShowBirthdayView =
            [] { return QVLayerBirthdayMgr::shareInstance().isShowBirthdayView(); },
        .showBirthdayViewController =
            [] { QVLayerBirthdayMgr::shareInstance().showBirthdayViewController(); },
        .setBirthdayModel =
            [](const nlohmann::json& info) {
                QVLayerBirthdayMgr::shareInstance().setBirthdayModel(
                    QVBirthdayModel::fromJson(info));
            },
    });
}
