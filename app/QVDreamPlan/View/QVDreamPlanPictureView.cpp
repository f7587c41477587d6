#include "QVDreamPlan/View/QVDreamPlanPictureView.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/media/Image.h"

using namespace platform::ui;

namespace {

// The lightest the picture may be behind white letters (relative luminance): white then
// stands out about 4:1, 0.8-opaque white about 3:1.
constexpr double kLightestBehindText = 0.18;
constexpr int kSamples = 16;  // a grid of 16 by 16 points of the picture

double linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

}  // namespace

void QVDreamPlanPictureView::init() {
    ImageView::init();
    scrim_ = View::make<View>(bounds());
    scrim_->setUserInteractionEnabled(false);
    scrim_->setBackgroundColor(Color::black());
    scrim_->setAlpha(0);
    addSubview(scrim_);
}

double QVDreamPlanPictureView::scrimAlphaFor(const platform::media::Image& image) {
    const int w = image.pixelWidth(), h = image.pixelHeight();
    if (w <= 0 || h <= 0) return 0;
    std::vector<double> light;
    light.reserve(kSamples * kSamples);
    for (int i = 0; i < kSamples; ++i)
        for (int j = 0; j < kSamples; ++j) {
            // A clear part shows the dark page behind the picture.
            const auto p =
                image.pixelAt((2 * j + 1) * w / (2 * kSamples), (2 * i + 1) * h / (2 * kSamples));
            const double a = p.a / 255.0;
            light.push_back(a * (0.2126 * linear(p.r / 255.0) + 0.7152 * linear(p.g / 255.0) +
                                 0.0722 * linear(p.b / 255.0)));
        }
    const auto tenth = light.begin() + static_cast<std::ptrdiff_t>(light.size() * 9 / 10);
    std::nth_element(light.begin(), tenth, light.end());
    if (*tenth <= kLightestBehindText) return 0;
    // Black over the picture darkens its colours by (1 - alpha), its luminance by about
    // that to the power 2.2.
    return std::clamp(1 - std::pow(kLightestBehindText / *tenth, 1 / 2.2), 0.0, 0.6);
}

double QVDreamPlanPictureView::scrimAlpha() const { return scrim_ ? scrim_->alpha() : 0; }

void QVDreamPlanPictureView::setImage(ImagePtr image) {
    ImageView::setImage(image);
    if (scrim_) scrim_->setAlpha(image ? scrimAlphaFor(*image) : 0);
}

void QVDreamPlanPictureView::layoutSubviews() {
    ImageView::layoutSubviews();
    if (scrim_) scrim_->setFrame(bounds());
}
