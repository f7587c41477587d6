/*
 * Builds and fills three table rows: four link titles, a line of tip text and a column of
 * pictures. Each cell makes its subviews and constraints in init, so its setter and layout pass
 * are only valid after init has run. The setters put a record into views that already exist, and
 * layoutSubviews adjusts stored constraints to the screen. The static cellHeight values feed the
 * initial frame and, in the picture row, the size of the pictures. The cells are registered under
 * their reuse identifiers during static initialisation.
 */
#include "QVCurrentBaby/View/QVCurrentBabyInfoCells.h"

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVImageLoader.h"
#include "platform/media/Image.h"

using namespace platform::ui;
using platform::media::Image;

namespace {
// The gap before each of the four titles (30 on screens up to 320 points wide).
constexpr double kInfoLeading = 24;

// Registers a factory under the cell's reuse identifier and leaves an earlier registration alone.
// The factory makes a new cell on each run, so two loads never share one view.
template <class Cell>
void infoRegisterNib() {
    if (QVBaseUICommon::hasNib(Cell::kReuseIdentifier)) return;
    QVBaseUICommon::registerNib(Cell::kReuseIdentifier, [] {
        return std::vector<std::shared_ptr<View>>{View::make<Cell>()};
    });
}

// The comma operator runs the three calls in order during static initialisation and leaves true as
// the value; init mentions the constant so that it counts as used.
const bool kInfoCellsRegistered = (infoRegisterNib<QVCurrentBabyBottomCell>(),
                                   infoRegisterNib<QVCurrentBabyUnloginEarningRateCell>(),
                                   infoRegisterNib<QVCurrentBabyUnLoginBottomCell>(), true);

bool infoSmallScreen() {
    const auto type = QVDeviceInfo::deviceScreenSizeType();
    return type == KQVDeviceScreenSize4S || type == KQVDeviceScreenSize5S;
}
}  // namespace

// ---- Information row

QVCurrentBabyBottomCell::QVCurrentBabyBottomCell()
    : TableViewCell(TableViewCellStyle::Default, kReuseIdentifier) {}

// A width of 414 gives 110.4, while 375 itself falls to the fixed heights. The fraction is worked
// out in float before it is widened, so the result can differ from a pure double calculation in
// the far decimals.
double QVCurrentBabyBottomCell::cellHeight() {
    const double width = QVDeviceInfo::screenWidth();
    if (width > 375) return static_cast<double>(4.0f / 15.0f) * width;
    return QVDeviceInfo::deviceScreenSizeType() == KQVDeviceScreenSizeX ? 163 : 100;
}

// Needs a cell already held by a shared_ptr, because shared_from_this is called here; the
// constructor would be too early for that. Labels and buttons are stored in the same order, which
// the setter and the tap handler rely on.
void QVCurrentBabyBottomCell::init() {
    TableViewCell::init();
    (void)kInfoCellsRegistered;
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setBackgroundColor(Color::white());
    setFrame(Rect{0, 0, QVDeviceInfo::screenWidth(), cellHeight()});
    auto content = contentView();
    // The cell owns its buttons and they own their handlers, so a strong pointer captured there
    // would keep the cell alive for ever.
    std::weak_ptr<QVCurrentBabyBottomCell> weak =
        std::static_pointer_cast<QVCurrentBabyBottomCell>(shared_from_this());
    // These captions show until the setter first runs; it then overwrites all four, with an empty
    // text where the record has no entry.
    const char* captions[] = {"产品介绍", "安全保障", "常见问题", "服务协议"};
    std::vector<std::shared_ptr<Label>> labels;
    for (int i = 0; i < 4; ++i) {
        auto label = View::make<Label>();
        label->setTranslatesAutoresizingMaskIntoConstraints(false);
        label->setFont(QVFont::fontSize(13));
        label->setTextColor(QVColor::colorWithValue(0xFF666666));
        label->setTextAlignment(TextAlignment::Center);
        label->setAdjustsFontSizeToFitWidth(true);
        // Four columns share a 320-point row: the titles shrink rather than cut.
        label->setMinimumScaleFactor(0.7);
        label->setText(captions[i]);
        content->addSubview(label);
        labels.push_back(label);
        auto button = Button::buttonWithType(ButtonType::Custom);
        button->setTranslatesAutoresizingMaskIntoConstraints(false);
        // The tag carries the entry's position: the third button gets 102, and
        // handleButtonClickEvent takes the base off again to find entry 2.
        button->setTag(kButtonBaseTag + i);
        button->addTarget(
            [weak](Control& sender) {
                auto self = weak.lock();
                if (!self) return;
                self->handleButtonClickEvent(
                    std::static_pointer_cast<View>(sender.shared_from_this()));
            },
            ControlEventTouchUpInside);
        content->addSubview(button);
        titleButtons.push_back(button);
    }
    firstLabel = labels[0];
    secondLabel = labels[1];
    thirdLabel = labels[2];
    fouthLabel = labels[3];
    // Four columns of one width fill the row; each label's leading distance is from the
    // previous column's end.
    firstLeadingConstrait =
        firstLabel->leadingAnchor().constraintEqualToAnchor(content->leadingAnchor(), kInfoLeading);
    secondLeadingConstrait = secondLabel->leadingAnchor().constraintEqualToAnchor(
        firstLabel->trailingAnchor(), kInfoLeading);
    thirdLeadingConstrait = thirdLabel->leadingAnchor().constraintEqualToAnchor(
        secondLabel->trailingAnchor(), kInfoLeading);
    // The last constraint ties the row's end to the fourth label, so with equal widths the columns
    // take what the gaps leave. On a 375-point row that is (375 − 4 × 24 − 15) / 4 = 66 points
    // each.
    std::vector<LayoutConstraintPtr> constraints = {
        firstLeadingConstrait,
        secondLeadingConstrait,
        thirdLeadingConstrait,
        fouthLabel->leadingAnchor().constraintEqualToAnchor(thirdLabel->trailingAnchor(),
                                                            kInfoLeading),
        content->trailingAnchor().constraintEqualToAnchor(fouthLabel->trailingAnchor(), 15),
    };
    for (int i = 1; i < 4; ++i)
        constraints.push_back(
            labels[i]->widthAnchor().constraintEqualToAnchor(labels[0]->widthAnchor(), 1, 0));
    for (int i = 0; i < 4; ++i) {
        constraints.push_back(
            labels[i]->centerYAnchor().constraintEqualToAnchor(content->centerYAnchor()));
        constraints.push_back(
            titleButtons[i]->centerXAnchor().constraintEqualToAnchor(labels[i]->centerXAnchor()));
        constraints.push_back(
            titleButtons[i]->centerYAnchor().constraintEqualToAnchor(labels[i]->centerYAnchor()));
        // Each button reaches 10 points past its label on both sides. With a gap of 24 between
        // labels, 4 points remain between neighbouring buttons, so their tap areas do not overlap.
        constraints.push_back(titleButtons[i]->widthAnchor().constraintEqualToAnchor(
            labels[i]->widthAnchor(), 1, 20));
        constraints.push_back(titleButtons[i]->heightAnchor().constraintEqualToConstant(44));
    }
    LayoutConstraint::activateConstraints(constraints);
}

void QVCurrentBabyBottomCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    if (QVDeviceInfo::screenWidth() <= 320) {
        // The constant is written only when it differs, so later layout passes find nothing to
        // change.
        for (const auto& c : {firstLeadingConstrait, secondLeadingConstrait, thirdLeadingConstrait})
            if (c->constant() != 30) c->setConstant(30);
    }
}

// Replaces whatever the row showed. The record is kept because a tap looks its link up there; a
// null record counts as zero entries, which empties every label and hides every button.
void QVCurrentBabyBottomCell::setCurrentBabyBottomItem(
    const std::shared_ptr<QVCurrentBabyBottomItem>& item) {
    currentBabyBottomItem = item;
    const auto count = item ? item->displayInformationItemList.size() : 0;
    const std::shared_ptr<Label> labels[] = {firstLabel, secondLabel, thirdLabel, fouthLabel};
    // Labels and links always match: a label without an entry is emptied, not left with an
    // earlier title whose link is gone.
    for (std::size_t i = 0; i < 4; ++i) {
        // Mixing an element with nullptr yields a temporary, and binding it to a const reference
        // keeps it alive for the loop body. A null entry in the list is treated like a missing
        // one.
        const auto& entry = i < count ? item->displayInformationItemList[i] : nullptr;
        labels[i]->setText(entry ? entry->informationTitle : std::string());
        titleButtons[i]->setHidden(!entry);
    }
}

void QVCurrentBabyBottomCell::handleButtonClickEvent(QVSender sender) {
    if (!sender || !currentBabyBottomItem) return;
    // Signed arithmetic lets a tag below the base come out negative and be turned away by the
    // range check, instead of wrapping to a large index.
    const long index = sender->tag() - kButtonBaseTag;
    const auto& list = currentBabyBottomItem->displayInformationItemList;
    if (index < 0 || index >= static_cast<long>(list.size()) || !list[index]) return;
    QVBaseUICommon::showWebViewControllerWithUrl(list[index]->informationLinkUrl);
}

// ---- Tip line

QVCurrentBabyUnloginEarningRateCell::QVCurrentBabyUnloginEarningRateCell()
    : TableViewCell(TableViewCellStyle::Default, kReuseIdentifier) {}

void QVCurrentBabyUnloginEarningRateCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setBackgroundColor(QVColor::colorWithValue(0xFFF5F4F1));
    setFrame(Rect{0, 0, QVDeviceInfo::screenWidth(), cellHeight()});
    currentBabyUnloginEarningLabel = View::make<Label>();
    currentBabyUnloginEarningLabel->setTranslatesAutoresizingMaskIntoConstraints(false);
    currentBabyUnloginEarningLabel->setTextColor(QVColor::colorWithValue(0xFFB08A3E));
    auto content = contentView();
    content->addSubview(currentBabyUnloginEarningLabel);
    LayoutConstraint::activateConstraints({
        currentBabyUnloginEarningLabel->leadingAnchor().constraintEqualToAnchor(
            content->leadingAnchor(), 15),
        currentBabyUnloginEarningLabel->trailingAnchor().constraintEqualToAnchor(
            content->trailingAnchor(), -15),
        currentBabyUnloginEarningLabel->centerYAnchor().constraintEqualToAnchor(
            content->centerYAnchor()),
    });
}

void QVCurrentBabyUnloginEarningRateCell::setCurrentBabyUnloginEarningRateItem(
    const std::shared_ptr<QVCurrentBabyUnloginEarningRateItem>& item) {
    currentBabyUnloginEarningRateItem = item;
    const Font font = Font::systemFont(infoSmallScreen() ? 11 : 12);
    QVBaseUICommon::fillLable(currentBabyUnloginEarningLabel, item ? item->demandTopTips : "",
                              demandTopTipsString, TextAlignment::Left, font);
}

// ---- Comparison row

QVCurrentBabyUnLoginBottomCell::QVCurrentBabyUnLoginBottomCell()
    : TableViewCell(TableViewCellStyle::Default, kReuseIdentifier) {}

// The pictures are sized from this height, so it has to leave room for them and their gaps. At
// 1660 each is 1660 / 5 − 40 = 292 high; five of them, the top margin of 20 and four gaps of 40
// make 1640.
double QVCurrentBabyUnLoginBottomCell::cellHeight() {
    if (infoSmallScreen()) return 1370;
    return QVDeviceInfo::deviceScreenSizeType() == KQVDeviceScreenSize6Plus ? 1835 : 1660;
}

void QVCurrentBabyUnLoginBottomCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setBackgroundColor(QVColor::colorWithValue(0xFFF5F4F1));
    setFrame(Rect{0, 0, QVDeviceInfo::screenWidth(), cellHeight()});
    auto content = contentView();
    std::vector<LayoutConstraintPtr> constraints;
    std::shared_ptr<ImageView> previous;
    for (int i = 0; i < kCompareImageCount; ++i) {
        auto image = View::make<ImageView>(Image::named("currentBaby_compare"));
        image->setTranslatesAutoresizingMaskIntoConstraints(false);
        image->setContentMode(ContentMode::ScaleAspectFit);
        content->addSubview(image);
        constraints.push_back(
            image->leadingAnchor().constraintEqualToAnchor(content->leadingAnchor(), 15));
        constraints.push_back(
            image->trailingAnchor().constraintEqualToAnchor(content->trailingAnchor(), -15));
        constraints.push_back(image->heightAnchor().constraintEqualToAnchor(
            content->heightAnchor(), 1.0 / kCompareImageCount, -40));
        if (!previous) {
            constraints.push_back(
                image->topAnchor().constraintEqualToAnchor(content->topAnchor(), 20));
        } else {
            auto gap = image->topAnchor().constraintEqualToAnchor(previous->bottomAnchor(), 30);
            constraints.push_back(gap);
            // These four gaps are kept because layoutSubviews resets them and dereferences each
            // one, so kCompareImageCount must not drop below 5. A sixth picture would get the gap
            // of 30 and no stored constraint.
            if (i == 1) secondTopConstraint = gap;
            if (i == 2) thirdTopConstraint = gap;
            if (i == 3) fourthTopContraint = gap;
            if (i == 4) fifthTopContraint = gap;
        }
        currentBabyPlatformCompareImageView.push_back(image);
        previous = image;
    }
    LayoutConstraint::activateConstraints(constraints);
}

// Sets the gaps between pictures for the screen: 30 matches the constant from init, so on small
// screens nothing is written.
void QVCurrentBabyUnLoginBottomCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const double gap = infoSmallScreen() ? 30 : 40;
    for (const auto& c :
         {secondTopConstraint, thirdTopConstraint, fourthTopContraint, fifthTopContraint})
        if (c->constant() != gap) c->setConstant(gap);
}

// Loads pictures into the existing views by position. A null record, or one without an array,
// changes no picture.
void QVCurrentBabyUnLoginBottomCell::setCurrentBabyCompareItem(
    const std::shared_ptr<QVCurrentBabyCompareItem>& item) {
    currentBabyCompareItem = item;
    if (!item || !item->imageUrlList || !item->imageUrlList->is_array()) return;
    const auto& list = *item->imageUrlList;
    for (std::size_t i = 0; i < list.size() && i < currentBabyPlatformCompareImageView.size();
         ++i) {
        // A non-string element is skipped but keeps its position, so a bad second entry does not
        // shift the third picture up. The test also comes before get, which throws on another
        // type.
        if (!list[i].is_string()) continue;
        QVImageLoader::replaceImageWithURL(currentBabyPlatformCompareImageView[i],
                                           list[i].get<std::string>());
    }
}
