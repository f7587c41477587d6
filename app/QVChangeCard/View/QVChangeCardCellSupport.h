#pragma once
// Small builders the replacement's hand-made cells share: a label at a frame, a button that
// calls a member of its cell (held weakly), and the app's card look. Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace QVChangeCardCellSupport {

inline constexpr std::uint32_t kDark = 0xFF333333;
inline constexpr std::uint32_t kGrey = 0xFF999999;
inline constexpr std::uint32_t kGold = 0xFFC8A556;
inline constexpr double kButtonHeight = 44;

inline double width() { return QVDeviceInfo::screenWidth(); }

inline std::shared_ptr<platform::ui::Label> label(const std::shared_ptr<platform::ui::View>& parent,
                                                  platform::ui::Rect frame, double size,
                                                  std::uint32_t colour, const std::string& text,
                                                  const std::string& identifier = {}) {
    auto made = platform::ui::View::make<platform::ui::Label>(frame);
    made->setFont(QVFont::fontSize(size));
    made->setTextColor(QVColor::colorWithValue(colour));
    made->setText(text);
    if (!identifier.empty()) made->setAccessibilityIdentifier(identifier);
    parent->addSubview(made);
    return made;
}

// Touch-up inside on the button calls (cell.*action)() while the cell lives.
template <class Cell>
void onTap(const std::shared_ptr<platform::ui::Button>& button, Cell& cell,
           void (Cell::*action)()) {
    std::weak_ptr<Cell> weak = std::static_pointer_cast<Cell>(cell.shared_from_this());
    button->addTarget(
        std::weak_ptr<const void>(cell.shared_from_this()),
        [weak, action](platform::ui::Control&) {
            if (auto self = weak.lock()) ((*self).*action)();
        },
        platform::ui::ControlEventTouchUpInside);
}

// Black shadow at alpha 0.1, offset 2 × 2, full opacity, radius 1, corners 5, not clipped.
inline void applyCardLook(const std::shared_ptr<platform::ui::View>& view) {
    auto& layer = view->layer();
    layer.setShadowColor(platform::ui::Color::rgba(0, 0, 0, 0.1));
    layer.setShadowOffset(platform::ui::Size{2, 2});
    layer.setShadowOpacity(1);
    layer.setShadowRadius(1);
    layer.setCornerRadius(5);
    layer.setMasksToBounds(false);
}

}  // namespace QVChangeCardCellSupport
