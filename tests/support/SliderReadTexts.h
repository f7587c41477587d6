#pragma once
// What a person reads on an amount slider while typing into it (its title, the amount and
// each scale label its ruler shows), in window coordinates, and the check that each text
// read lies between a screen's top bar and the keyboard.
//
// Header-only; main thread. Failures are gtest failures in the caller.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollSlider.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace qvtest {

struct ReadText {
    std::string what;
    platform::ui::Rect frame;  // window coordinates
};

inline platform::ui::Rect rectInWindow(const platform::ui::View& v) {
    return v.convertRectToView(v.bounds(), nullptr);
}

inline std::vector<ReadText> sliderReadTexts(platform::ui::ScrollSlider& slider) {
    using platform::ui::Label;
    using platform::ui::Rect;
    std::vector<ReadText> out;
    if (auto title = slider.titleLabel(); title && !title->text().empty())
        out.push_back({"title", rectInWindow(*title)});
    out.push_back({"amount", rectInWindow(*slider.textField())});
    auto ruler = slider.rulerView();
    const Rect shown = rectInWindow(*ruler);
    for (const auto& content : ruler->subviews()) {
        for (const auto& sub : content->subviews()) {
            auto label = std::dynamic_pointer_cast<Label>(sub);
            if (!label || label->text().empty()) continue;
            const Rect r = rectInWindow(*label);
            // Only the labels the ruler's window shows at least half of.
            const Rect seen = r.intersection(shown);
            if (seen.isEmpty() || seen.width() < 0.5 * r.width()) continue;
            out.push_back({"scale " + label->text(), r});
        }
    }
    return out;
}

// Each text lies between the bar's bottom and the top of the keyboard on show.
inline void expectBetweenBarAndKeyboard(const std::vector<ReadText>& texts,
                                        const platform::ui::View& bar,
                                        const platform::ui::Window& window) {
    const auto keyboard =
        platform::ui::Application::sharedApplication().coveringKeyboardFrame(window);
    ASSERT_GT(keyboard.size.height, 0) << "the keyboard is up";
    const double barBottom = rectInWindow(bar).maxY();
    for (const auto& read : texts) {
        EXPECT_GE(read.frame.minY(), barBottom) << read.what << " under the bar";
        EXPECT_LE(read.frame.maxY(), keyboard.minY()) << read.what << " under the keys";
    }
}

}  // namespace qvtest
