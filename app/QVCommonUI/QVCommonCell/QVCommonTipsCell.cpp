#include "QVCommonUI/QVCommonCell/QVCommonTipsCell.h"

#include <algorithm>
#include <cmath>

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "platform/ui/LayoutConstraint.h"

using namespace platform::ui;

namespace {
constexpr std::uint32_t kTipsColor = 0xFF999999;
constexpr double kTopInset = 15;
// "Unlimited" height: large, yet within what the text measurer can take.
constexpr double kUnlimitedHeight = 1e6;

const bool kTipsCellRegistered = (QVCommonTipsCell::registerNib(), true);
}  // namespace

void QVCommonTipsCell::registerNib() {
    if (QVBaseUICommon::hasNib(kReuseIdentifier)) return;
    QVBaseUICommon::registerNib(kReuseIdentifier, [] {
        std::vector<std::shared_ptr<View>> objects;
        objects.push_back(View::make<QVCommonTipsCell>());
        return objects;
    });
}

QVCommonTipsCell::QVCommonTipsCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

void QVCommonTipsCell::init() {
    TableViewCell::init();
    (void)kTipsCellRegistered;
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setFrame(Rect{0, 0, QVDeviceInfo::screenWidth(), kBaseHeight});
    auto content = contentView();
    tipsLabel = View::make<Label>();
    tipsLabel->setTranslatesAutoresizingMaskIntoConstraints(false);
    tipsLabel->setFont(Font::systemFont(kTipsFontSize));
    tipsLabel->setTextColor(QVColor::colorWithValue(kTipsColor));
    tipsLabel->setNumberOfLines(0);
    // Wrapped at the width the row measures with, so the label is as tall as its lines.
    tipsLabel->setPreferredMaxLayoutWidth(QVDeviceInfo::screenWidth() - 2 * kHorizontalInset);
    content->addSubview(tipsLabel);
    LayoutConstraint::activateConstraints({
        tipsLabel->leadingAnchor().constraintEqualToAnchor(content->leadingAnchor(),
                                                           kHorizontalInset),
        content->trailingAnchor().constraintEqualToAnchor(tipsLabel->trailingAnchor(),
                                                          kHorizontalInset),
        tipsLabel->topAnchor().constraintEqualToAnchor(content->topAnchor(), kTopInset),
    });
}

void QVCommonTipsCell::layoutSubviews() {
    // The label wraps at the width it is given, as the row's height was measured; without a
    // wrap width its natural size is a single line, cut short.
    const double wrap = std::max(0.0, bounds().size.width - 2 * kHorizontalInset);
    if (wrap > 0 && tipsLabel->preferredMaxLayoutWidth() != wrap)
        tipsLabel->setPreferredMaxLayoutWidth(wrap);
    TableViewCell::layoutSubviews();
}

double QVCommonTipsCell::cellHeight(const std::string& text) {
    if (text.empty()) return kBaseHeight;
    Size size = QVBaseUICommon::sizeString(
        text, Font::systemFont(kTipsFontSize),
        Size{QVDeviceInfo::screenWidth() - 2 * kHorizontalInset, kUnlimitedHeight},
        LineBreakMode::WordWrapping);
    return std::ceil(size.height) + kBaseHeight;
}
