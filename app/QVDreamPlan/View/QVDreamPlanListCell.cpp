/*
 * Builds the card's views once in init, sizes them for the screen, and refills them whenever a
 * plan record is set. The title and days labels are children of the picture, so they move with it;
 * the goal, the saved amount, the button and the progress bar sit beside it in the content view.
 * Setting a record updates the texts and starts the picture load but leaves the bar alone, which
 * is driven separately through showPlanProgress and stopPlanProgressCount. init has to run before
 * any other instance method that touches a view, because it creates them all.
 */
#include "QVDreamPlan/View/QVDreamPlanListCell.h"

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVDreamPlan/View/QVDreamPlanBlurImageCache.h"
#include "QVDreamPlan/View/QVDreamPlanPictureView.h"
#include "QVDreamPlan/View/QVDreamPlanProgressViews.h"
#include "platform/media/Image.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Gestures.h"

using namespace platform::ui;

namespace {

// Shown from init, put back for an empty URL and passed to the picture cache, so the three cases
// look the same.
constexpr const char kDreamCardPlaceholder[] = "dreamPlan_detail_background";
constexpr double kDreamCardMargin = 15;

// The size given here is unscaled and only provisional: adaptationInDifferentDevice sets the
// scaled font on each of these labels.
std::shared_ptr<Label> dreamCardLabel(const std::shared_ptr<View>& parent, const char* identifier,
                                      double size, std::uint32_t colour) {
    auto label = View::make<Label>();
    label->setFont(Font::systemFont(size));
    label->setTextColor(QVColor::colorWithValue(colour));
    label->setAccessibilityIdentifier(identifier);
    parent->addSubview(label);
    return label;
}

}  // namespace

// Static, so a row height can be had without a cell; the layout uses the same value for the cell
// and its content view.
double QVDreamPlanListCell::cellHeight() { return 215 * QVDeviceInfo::uiScaleForWidth(); }

void QVDreamPlanListCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    auto content = contentView();
    content->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));

    // Its scrim keeps the white title and days over it readable on any picture.
    backgroundImageView = View::make<QVDreamPlanPictureView>();
    backgroundImageView->setContentMode(ContentMode::ScaleAspectFill);
    backgroundImageView->setClipsToBounds(true);
    // The tap recognizer added below is attached to this view, so it has to accept touches.
    backgroundImageView->setUserInteractionEnabled(true);
    backgroundImageView->setImage(platform::media::Image::named(kDreamCardPlaceholder));
    backgroundImageView->setAccessibilityIdentifier("dreamCardImage");
    content->addSubview(backgroundImageView);
    titleLabel = dreamCardLabel(backgroundImageView, "dreamCardTitle", 18, 0xFFFFFFFF);
    surplusDaysLabel = dreamCardLabel(backgroundImageView, "dreamCardDays", 12, 0xFFFFFFFF);
    goalMoneyLabel = dreamCardLabel(content, "dreamCardGoal", 12, 0xFF666666);
    savedMoneyLabel = dreamCardLabel(content, "dreamCardSaved", 12, 0xFF666666);

    // Added to the content view after the picture, so it draws over the picture's lower edge where
    // the two overlap.
    progressView = View::make<QVDreamPlanListProgressView>();
    progressView->setTrackTintColor(QVColor::colorWithValue(0xFFCBA556));
    progressView->setProgressTintColor(Color::clear());
    progressView->setAccessibilityIdentifier("dreamCardProgress");
    content->addSubview(progressView);

    accelerateButton = Button::buttonWithType(ButtonType::Custom);
    accelerateButton->setTitle("去攒钱", ControlStateNormal);
    accelerateButton->setTitleColor(QVColor::colorWithValue(0xFFC8A556), ControlStateNormal);
    accelerateButton->titleLabel()->setFont(Font::systemFont(13));
    accelerateButton->layer().setBorderColor(QVColor::colorWithValue(0xFFC8A556));
    accelerateButton->layer().setBorderWidth(1);
    accelerateButton->layer().setCornerRadius(12);
    accelerateButton->setAccessibilityIdentifier("dreamCardAccelerate");
    content->addSubview(accelerateButton);

    // The handlers are held by views this cell owns, so capturing a shared pointer would form a
    // cycle and keep the cell alive forever. shared_from_this also needs the cell to be owned by a
    // shared_ptr already, so this can't move into a constructor.
    std::weak_ptr<QVDreamPlanListCell> weak =
        std::static_pointer_cast<QVDreamPlanListCell>(shared_from_this());
    accelerateButton->addTarget(
        [weak](Control&) {
            if (auto cell = weak.lock()) cell->handleAccelerateDreamPlanButtonEvent();
        },
        ControlEventTouchUpInside);
    auto tap = std::make_shared<TapGestureRecognizer>([weak](GestureRecognizer&) {
        if (auto cell = weak.lock()) cell->handleClickImageViewEvent();
    });
    backgroundImageView->addGestureRecognizer(tap);
    // Comes last because it dereferences every view created above.
    adaptationInDifferentDevice();
}

void QVDreamPlanListCell::adaptationInDifferentDevice() {
    const double s = QVDeviceInfo::uiScaleForWidth();
    const auto screen = QVDeviceInfo::deviceScreenSizeType();
    // Fixed points, not multiplied by the width scale, although the cell height is. Check that the
    // rows still fit when changing either: at scale 1 with 145, the text starts at 170, the saved
    // line ends at 204 and the cell at 215.
    const double pictureHeight = (screen == 1 || screen == 2) ? 122 : screen == 4 ? 161 : 145;
    const double goalTop = ((screen == 1 || screen == 2) ? 3 : screen == 4 ? 6 : 5) * s;
    const double width = 375 * s;
    const double cardWidth = width - 2 * kDreamCardMargin;
    setFrame(Rect{0, 0, width, cellHeight()});
    contentView()->setFrame(Rect{0, 0, width, cellHeight()});
    backgroundImageView->setFrame(Rect{kDreamCardMargin, 10, cardWidth, pictureHeight});
    titleLabel->setFont(Font::systemFont(18 * s));
    // Relative to the picture, not the cell.
    titleLabel->setFrame(Rect{15, 30 * s, cardWidth - 30, 22 * s});
    surplusDaysLabel->setFont(Font::systemFont(12 * s));
    surplusDaysLabel->setFrame(Rect{15, 30 * s + 22 * s + 12 * s, cardWidth - 30, 16 * s});
    const double below = 10 + pictureHeight + 10;
    goalMoneyLabel->setFont(Font::systemFont(12 * s));
    // The 90 keeps the text clear of the button: at scale 1 the label ends at 15 + 255 = 270 and
    // the button starts at 375 - 15 - 72 = 288.
    goalMoneyLabel->setFrame(Rect{kDreamCardMargin, below + goalTop, cardWidth - 90, 16 * s});
    savedMoneyLabel->setFont(Font::systemFont(12 * s));
    savedMoneyLabel->setFrame(
        Rect{kDreamCardMargin, below + goalTop + 18 * s, cardWidth - 90, 16 * s});
    accelerateButton->setFrame(Rect{width - kDreamCardMargin - 72, below + goalTop, 72, 26});
    // The bar runs under the picture; its bubble rides above it.
    progressView->setFrame(Rect{kDreamCardMargin, 10 + pictureHeight - 24, cardWidth, 24});
    progressView->setProgressHeight(5);
}

void QVDreamPlanListCell::setPlanListItem(const std::shared_ptr<QVDreamPlanListItem>& item) {
    planListItem_ = item;
    // A null record is stored, but the views keep what they showed before.
    if (!item) return;
    loadBackgroundImageView(item->backgroundImageUrl);
    titleLabel->setText(item->dreamPlanTitle);
    surplusDaysLabel->setText(item->surplusDays);
    goalMoneyLabel->setText(item->goalMoney);
    const std::string& sentence = item->savedMoneyDescription;
    if (sentence.empty()) {
        savedMoneyLabel->setText("");
        return;
    }
    // An empty amount is ruled out first because find would match it at position 0. Without a
    // match the sentence is shown in one colour.
    const auto at = item->savedMoney.empty() ? std::string::npos : sentence.find(item->savedMoney);
    if (at == std::string::npos) {
        savedMoneyLabel->setText(sentence);
        return;
    }
    TextAttributes plain;
    plain.font = savedMoneyLabel->font();
    TextAttributes gold = plain;
    gold.foregroundColor = QVColor::colorWithValue(0xFFC8A556);
    // Positions are byte offsets, and only the first match turns gold. For "Saved 100 yuan" and
    // "100", at is 6: "Saved " is plain, "100" gold, and the rest resumes at 9.
    AttributedString text(sentence.substr(0, at), plain);
    text.append(item->savedMoney, gold);
    text.append(sentence.substr(at + item->savedMoney.size()), plain);
    savedMoneyLabel->setAttributedText(text);
}

void QVDreamPlanListCell::loadBackgroundImageView(const std::string& urlString) {
    if (urlString.empty()) {
        // Replaces the picture of a plan this cell showed earlier.
        backgroundImageView->setImage(platform::media::Image::named(kDreamCardPlaceholder));
        return;
    }
    // The card reads the cache file off the main loop; the detail page shares the entries.
    QVDreamPlanBlurImageCache::loadBackgroundImageView(backgroundImageView, urlString,
                                                       kDreamCardPlaceholder, true);
}

// Passes the URL on as it is, without the empty check made in loadBackgroundImageView.
void QVDreamPlanListCell::downLoadBackgroundImageViewFromUrlStr(const std::string& urlString) {
    QVDreamPlanBlurImageCache::downLoadBackgroundImageViewFromUrlStr(backgroundImageView, urlString,
                                                                     kDreamCardPlaceholder);
}

void QVDreamPlanListCell::showPlanProgress(double beginProgress, double endProgress,
                                           bool animated) {
    // Must precede setProgressValue, or the reset would act on the new values.
    progressView->resetProgressValue();
    progressView->setProgressValue(beginProgress, endProgress, animated);
}

void QVDreamPlanListCell::stopPlanProgressCount() { progressView->resetTimer(); }

void QVDreamPlanListCell::handleClickImageViewEvent() {
    if (clickImageViewBlock_) clickImageViewBlock_();
}

void QVDreamPlanListCell::handleAccelerateDreamPlanButtonEvent() {
    if (accelerateDreamPlanBlock_) accelerateDreamPlanBlock_();
}
