#include "QVCurrentBaby/View/QVCurrentBabyRateCell.h"

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "platform/media/Image.h"

using namespace platform::ui;
using platform::media::Image;

namespace {
// The factory calls awakeFromNib itself, since the cell is built in code and the constraint it
// adjusts has to exist first.
const bool kRateCellRegistered = [] {
    if (!QVBaseUICommon::hasNib(QVCurrentBabyRateCell::kReuseIdentifier)) {
        QVBaseUICommon::registerNib(QVCurrentBabyRateCell::kReuseIdentifier, [] {
            auto cell = View::make<QVCurrentBabyRateCell>();
            cell->awakeFromNib();
            return std::vector<std::shared_ptr<View>>{cell};
        });
    }
    return true;
}();

}  // namespace

QVCurrentBabyRateCell::QVCurrentBabyRateCell()
    : TableViewCell(TableViewCellStyle::Default, kReuseIdentifier) {}

// A width of 414 gives 231.84; a width of exactly 375 uses a fixed height.
double QVCurrentBabyRateCell::cellHeight() {
    const double width = QVDeviceInfo::screenWidth();
    if (width > 375) return 0.56 * width;
    return QVDeviceInfo::deviceScreenSizeType() == KQVDeviceScreenSizeX ? 229 : 210;
}

void QVCurrentBabyRateCell::init() {
    TableViewCell::init();
    (void)kRateCellRegistered;
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setBackgroundColor(Color::white());
    setFrame(Rect{0, 0, QVDeviceInfo::screenWidth(), cellHeight()});
    auto content = contentView();
    // Both button handlers hold the cell weakly, since the cell owns the buttons and a strong
    // capture would form a cycle.
    std::weak_ptr<QVCurrentBabyRateCell> weak =
        std::static_pointer_cast<QVCurrentBabyRateCell>(shared_from_this());

    topTitleLabel = View::make<Label>();
    topTitleLabel->setTranslatesAutoresizingMaskIntoConstraints(false);
    topTitleLabel->setFont(QVFont::fontSize(14));
    topTitleLabel->setTextColor(QVColor::colorWithValue(0xFF333333));
    content->addSubview(topTitleLabel);

    questionImageView = View::make<ImageView>(Image::named("currentBaby_question"));
    questionImageView->setTranslatesAutoresizingMaskIntoConstraints(false);
    content->addSubview(questionImageView);

    questionButton = Button::buttonWithType(ButtonType::Custom);
    questionButton->setTranslatesAutoresizingMaskIntoConstraints(false);
    questionButton->setAccessibilityIdentifier("currentBabyQuestionButton");
    questionButton->addTarget(
        [weak](Control&) {
            if (auto self = weak.lock()) self->handleQuestionButtonEvent();
        },
        ControlEventTouchUpInside);
    content->addSubview(questionButton);

    overallGuaranteeButton = Button::buttonWithType(ButtonType::Custom);
    overallGuaranteeButton->setTranslatesAutoresizingMaskIntoConstraints(false);
    overallGuaranteeButton->setTitle(std::string("安全保障"), ControlStateNormal);
    overallGuaranteeButton->setTitleColor(QVColor::colorWithValue(0xFFB08A3E), ControlStateNormal);
    overallGuaranteeButton->titleLabel()->setFont(QVFont::fontSize(12));
    overallGuaranteeButton->setAccessibilityIdentifier("currentBabyGuaranteeButton");
    overallGuaranteeButton->addTarget(
        [weak](Control&) {
            if (auto self = weak.lock()) self->handleOverallGuaranteeButtonEvent();
        },
        ControlEventTouchUpInside);
    content->addSubview(overallGuaranteeButton);

    defaultImageView = View::make<ImageView>(Image::named("currentBaby_defaultRate"));
    defaultImageView->setTranslatesAutoresizingMaskIntoConstraints(false);
    content->addSubview(defaultImageView);

    topTitleLabelTopConstraint =
        topTitleLabel->topAnchor().constraintEqualToAnchor(content->topAnchor(), 20);
    // The question button has no width of its own: it runs from the title's start to 10 points
    // past the question picture, so its tap area grows with the title.
    LayoutConstraint::activateConstraints({
        topTitleLabelTopConstraint,
        topTitleLabel->leadingAnchor().constraintEqualToAnchor(content->leadingAnchor(), 15),
        questionImageView->leadingAnchor().constraintEqualToAnchor(topTitleLabel->trailingAnchor(),
                                                                   4),
        questionImageView->centerYAnchor().constraintEqualToAnchor(topTitleLabel->centerYAnchor()),
        questionButton->leadingAnchor().constraintEqualToAnchor(topTitleLabel->leadingAnchor()),
        questionButton->trailingAnchor().constraintEqualToAnchor(
            questionImageView->trailingAnchor(), 10),
        questionButton->centerYAnchor().constraintEqualToAnchor(topTitleLabel->centerYAnchor()),
        questionButton->heightAnchor().constraintEqualToConstant(30),
        overallGuaranteeButton->trailingAnchor().constraintEqualToAnchor(content->trailingAnchor(),
                                                                         -15),
        overallGuaranteeButton->centerYAnchor().constraintEqualToAnchor(
            topTitleLabel->centerYAnchor()),
        defaultImageView->centerXAnchor().constraintEqualToAnchor(content->centerXAnchor()),
        defaultImageView->centerYAnchor().constraintEqualToAnchor(content->centerYAnchor(), 15),
    });
}

// Up to a width of 375 the row is 19 points taller on this class than on the others (229 against
// 210), and the title starts 14 points lower.
void QVCurrentBabyRateCell::awakeFromNib() {
    if (QVDeviceInfo::deviceScreenSizeType() == KQVDeviceScreenSizeX)
        topTitleLabelTopConstraint->setConstant(34);
}

void QVCurrentBabyRateCell::setCurrentBabyRatesItem(
    const std::shared_ptr<QVCurrentBabyRatesItem>& item) {
    if (!item) return;
    if (item->userType == 2) {
        questionImageView->setHidden(true);
        topTitleLabel->setText(item->extremePolylineTitle);
        if (!item->rateItemList.empty()) {
            std::vector<std::string> numbers;
            std::vector<std::string> dates;
            // Both lists get one element per point, with empty strings for a null point, so that a
            // rate and its date keep the same index.
            for (const auto& point : item->rateItemList) {
                numbers.push_back(point ? point->rate : std::string());
                dates.push_back(point ? point->date : std::string());
            }
            handleMoneyCurveViewWithNumbers(numbers, dates);
            // Has to come after the call above: attachChartTap returns at once while there is no
            // chart, and on the first record the chart is made by that call.
            attachChartTap();
        }
    } else {
        topTitleLabel->setText(std::string());
        questionImageView->setHidden(true);
        defaultImageView->setHidden(false);
        // chartView returns the chart as a plain View. Its own class is only declared here, not
        // defined, so its methods could not be called directly.
        if (oldUserRateView) chartView()->setHidden(true);
    }
    // The text is read back from the label so that one check serves both branches; an emptied
    // title does not contain the unit and stays plain.
    const std::string title = topTitleLabel->text();
    if (title.find("(%)") != std::string::npos)
        topTitleLabel->setAttributedText(QVBaseUICommon::fillLabel(title, "(%)", 12));
}

// The block may be unset, and calling an empty std::function throws, hence the test here and in
// the two handlers below.
void QVCurrentBabyRateCell::handleOverallGuaranteeButtonEvent(QVSender sender) {
    (void)sender;
    if (currentBabyOverallGuaranteeEventBlock) currentBabyOverallGuaranteeEventBlock();
}

void QVCurrentBabyRateCell::handleQuestionButtonEvent(QVSender sender) {
    (void)sender;
    if (currentBabyQuestionEventBlock) currentBabyQuestionEventBlock();
}

void QVCurrentBabyRateCell::handleOldUserRateViewTapEvent() {
    if (currentBabyOldUserRateViewTapEventBlock) currentBabyOldUserRateViewTapEventBlock();
}
