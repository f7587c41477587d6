/*
 * Gives a button its look from a table of numbered styles and draws a title shadow that depends on
 * the button's state. Choosing a style sets the background images and, where the row asks for it,
 * title colours, font, shadow and insets. Shadow colours are stored per state, and the setters as
 * well as state changes lead to one refresh, which picks the colour for the current state and
 * writes it to the title label's layer.
 */
#include "QVCommonUI/QVCommonButton/QVCommonButton.h"

#include <array>
#include <string>

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVImage.h"
#include "platform/media/Image.h"

using namespace platform::ui;

namespace {

constexpr const char* kBundlePrefix = "commonButtonImage.bundle/";
constexpr std::uint32_t kDisabledGrey = 0xFF878787;
constexpr std::uint32_t kDisabledDarkGrey = 0xFF787878;

// One style. Empty title colours and zero sizes mean "don't touch", so the button keeps what it
// had, including settings from an earlier style. A missing disabled image is different: it clears
// the current one.
struct StyleRow {
    const char* normal;
    const char* highlighted;  // also the selected image
    const char* disabled;     // nullptr: no disabled image of its own
    bool stretched;
    std::optional<std::uint32_t> normalTitle;
    std::optional<std::uint32_t> disabledTitle;
    double fontSize;  // 0: the font is left as it is
    bool shadow;
    double bottomTitleInset;  // 0: the insets are left as they are
};

// The position is the style number and counts from 0, while the image names count from 1: style 0
// uses the button_style1 images. Inserting a row in the middle would renumber the styles after it.
const std::array<StyleRow, 10> kStyles = {{
    {"button_style1_normal", "button_style1_highlight", "button_style1_disable", false, 0xFF403328,
     kDisabledDarkGrey, 24, true, 0},
    {"button_style2_normal", "button_style2_highlight", "button_style1_disable", true, std::nullopt,
     kDisabledGrey, 0, false, 0},
    {"button_style3_normal", "button_style3_highlight", "button_style1_disable", true, std::nullopt,
     kDisabledGrey, 0, false, 0},
    {"button_style4_normal", "button_style4_highlight", "button_style1_disable", false,
     std::nullopt, kDisabledGrey, 0, false, 3},
    {"button_style5_normal", "button_style5_highlight", nullptr, true, std::nullopt, kDisabledGrey,
     0, false, 0},
    {"button_style6_normal", "button_style6_highlight", "button_style1_disable", false, 0xFF412F07,
     kDisabledDarkGrey, 24, true, 0},
    {"button_style7_normal", "button_style7_highlight", nullptr, false, std::nullopt, std::nullopt,
     24, true, 0},
    {"button_style8_normal", "button_style8_highlight", nullptr, false, std::nullopt, std::nullopt,
     0, false, 0},
    {"button_style9_normal", "button_style9_selected", nullptr, true, std::nullopt, kDisabledGrey,
     0, false, 0},
    {"button_style10_normal", "button_style10_selected", nullptr, false, 0xFF412F07, std::nullopt,
     13, true, 0},
}};

// A null name gives a null image, which lets the caller pass the disabled column on without a
// check.
ImagePtr loadImage(const char* name, bool stretched) {
    if (!name) return nullptr;
    std::string full = std::string(kBundlePrefix) + name;
    return stretched ? QVImage::stretchImage(full) : platform::media::Image::named(full);
}

// Sizes shrink with the width on the two 320-point screen classes.
double scaledSize(double size) {
    auto type = QVDeviceInfo::deviceScreenSizeType();
    if (type == KQVDeviceScreenSize4S || type == KQVDeviceScreenSize5S) {
        return size * QVDeviceInfo::uiScaleForWidth();
    }
    return size;
}

}  // namespace

void QVCommonButton::setCommonButtonStyle(long style) {
    // Stored before the range check, so an unknown number is remembered too.
    commonButtonStyle_ = style;
    // The size is cast to long to keep the comparison signed; -1 and 10 both land here. The images
    // are removed, while font, shadow and normal title colour stay.
    if (style < 0 || style >= long(kStyles.size())) {
        setBackgroundImage(nullptr, ControlStateNormal);
        setBackgroundImage(nullptr, ControlStateHighlighted);
        setBackgroundImage(nullptr, ControlStateSelected);
        setBackgroundImage(nullptr, ControlStateDisabled);
        setTitleColor(QVColor::colorWithValue(kDisabledGrey), ControlStateDisabled);
        return;
    }
    const StyleRow& row = kStyles[std::size_t(style)];
    // Loaded once and used for both the highlighted and the selected state.
    ImagePtr pressed = loadImage(row.highlighted, row.stretched);
    setBackgroundImage(loadImage(row.normal, row.stretched), ControlStateNormal);
    setBackgroundImage(pressed, ControlStateHighlighted);
    setBackgroundImage(pressed, ControlStateSelected);
    // Set even when the row has no such image, so that one from a previous style doesn't remain.
    setBackgroundImage(loadImage(row.disabled, row.stretched), ControlStateDisabled);

    if (row.normalTitle)
        setTitleColor(QVColor::colorWithValue(*row.normalTitle), ControlStateNormal);
    if (row.disabledTitle)
        setTitleColor(QVColor::colorWithValue(*row.disabledTitle), ControlStateDisabled);
    // This replaces the title font, so a caller that wants another size must set it after choosing
    // the style.
    if (row.fontSize > 0) titleLabel()->setFont(Font::systemFont(scaledSize(row.fontSize)));
    if (row.shadow) {
        // White at 44 percent opacity, shifted one point down. It is registered for normal and
        // highlighted; a disabled or selected button gets the normal entry through the lookup's
        // fallback.
        const Color shadow = Color::white(1.0, 0.44);
        setTitleShadowColor(shadow, ControlStateNormal);
        setTitleShadowColor(shadow, ControlStateHighlighted);
        setTitleShadowOffset(Size{0, 1});
    }
    if (row.bottomTitleInset > 0) setTitleEdgeInsets(EdgeInsets{0, 0, row.bottomTitleInset, 0});
}

// Passing no colour removes the state's entry, after which that state uses the normal colour
// again. It does not turn the shadow off for that state alone.
void QVCommonButton::setTitleShadowColor(std::optional<Color> color, unsigned state) {
    if (color) {
        titleShadowColors_[state] = *color;
    } else {
        titleShadowColors_.erase(state);
    }
    refreshTitleShadow();
}

// The state is a bit mask and is looked up as a whole: highlighted and selected together match
// neither single entry and fall back to normal. Without a normal entry there is no shadow.
std::optional<Color> QVCommonButton::titleShadowColorForState(unsigned state) const {
    auto it = titleShadowColors_.find(state);
    if (it == titleShadowColors_.end()) it = titleShadowColors_.find(ControlStateNormal);
    if (it == titleShadowColors_.end()) return std::nullopt;
    return it->second;
}

void QVCommonButton::setTitleShadowOffset(Size offset) {
    titleShadowOffset_ = offset;
    refreshTitleShadow();
}

void QVCommonButton::stateDidChange() {
    // The base class handles the change first; the shadow is then chosen again, since the new
    // state may have another colour.
    Button::stateDidChange();
    refreshTitleShadow();
}

void QVCommonButton::refreshTitleShadow() {
    auto label = titleLabel();
    // Without a label there is nothing to draw on. The colours and offset stay stored for a later
    // refresh.
    if (!label) return;
    // The label's layer shadow follows the drawn glyphs: a text shadow.
    auto color = titleShadowColorForState(state());
    Layer& layer = label->layer();
    if (!color) {
        // Opacity 0 is enough to hide the shadow; the layer's other shadow values can stay.
        layer.setShadowOpacity(0);
        return;
    }
    // The alpha is moved from the colour into the layer's opacity. Left in both, it would count
    // twice: 0.44 * 0.44 is about 0.19.
    layer.setShadowColor(color->withAlpha(1));
    layer.setShadowOpacity(color->alpha);
    layer.setShadowOffset(titleShadowOffset_);
    // No blur, so the shadow is a sharp copy of the glyphs, displaced by the offset.
    layer.setShadowRadius(0);
}
