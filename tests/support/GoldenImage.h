#pragma once
// Golden pictures for render tests: reads the stored PNG, writes it anew when the
// environment has QV_UPDATE_GOLDEN=1, and counts the pixels that differ beyond a per-channel
// tolerance (renders are deterministic but for antialiasing noise between font builds).
//
// Header-only; call from the test's own thread. Failures are gtest failures in the caller.
// The window helpers need the test to link the renderer and the UI platform.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "QVSourcePaths.h"
#include "platform/media/Image.h"
#include "platform/media/PixelDiff.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"

namespace qvtest {

// The file's bytes; empty when it is missing.
inline std::vector<std::uint8_t> readGoldenFile(const std::string& path);
// True when QV_UPDATE_GOLDEN=1: the test writes its pictures instead of trusting them.
inline bool goldenUpdateRequested();
inline void writeGoldenFile(const std::string& path, const std::vector<std::uint8_t>& png);
// RGBA pixels of two same-sized pictures where any channel differs by more than tolerance.
using platform::media::countDifferingPixels;
// Checks rendered PNG bytes against the golden at path (or writes it when updating): equal
// bytes pass; otherwise the sizes must match and at most one pixel in 500 may differ by more
// than 8 in a channel. name labels the failure.
inline void expectMatchesGoldenPNG(const std::vector<std::uint8_t>& png, const std::string& path,
                                   const std::string& name);
// Puts the screen on the size class and the window, and the root view given, over all of it.
inline void useScreenClass(int sizeClass, platform::ui::Window& window, platform::ui::View& root);
// The part of a view a person sees: its bounds in the window, cut by every ancestor that
// clips (a scroll view cuts its rows at its edges).
inline platform::ui::Rect shownRect(const platform::ui::View& view,
                                    const platform::ui::View& window);
// Each text shows whole, none of it above `top` (the bar's bottom edge).
inline void expectTextsShownWholeBelow(
    platform::ui::Window& window, const std::vector<std::shared_ptr<platform::ui::Label>>& texts,
    double top);
// Scrolled a little, more and as far as it goes, no part of the texts that a person still
// sees reaches above `top` (the bar's bottom edge): they go out of sight there.
inline void expectTextsScrollOutBelow(
    platform::ui::Window& window, platform::ui::ScrollView& scroll,
    const std::vector<std::shared_ptr<platform::ui::Label>>& texts, double top);
// The window drawn at 2x against tests/<folder>/golden/<name>.png.
inline void expectWindowMatchesGolden(platform::ui::Window& window, const std::string& folder,
                                      const std::string& name);

// ---- Implementation

inline std::vector<std::uint8_t> readGoldenFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline bool goldenUpdateRequested() {
    const char* update = std::getenv("QV_UPDATE_GOLDEN");
    return update && std::string(update) == "1";
}

inline void writeGoldenFile(const std::string& path, const std::vector<std::uint8_t>& png) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
}

inline void expectMatchesGoldenPNG(const std::vector<std::uint8_t>& png, const std::string& path,
                                   const std::string& name) {
    ASSERT_FALSE(png.empty());
    if (goldenUpdateRequested()) {
        writeGoldenFile(path, png);
        return;
    }
    const auto expected = readGoldenFile(path);
    ASSERT_FALSE(expected.empty()) << "missing " << path << " (QV_UPDATE_GOLDEN=1 makes it)";
    if (expected == png) return;
    auto golden = platform::media::Image::imageWithData(expected);
    auto actual = platform::media::Image::imageWithData(png);
    ASSERT_TRUE(golden && actual);
    ASSERT_EQ(golden->pixelWidth(), actual->pixelWidth());
    ASSERT_EQ(golden->pixelHeight(), actual->pixelHeight());
    const auto& a = golden->pixels();
    const std::size_t off = countDifferingPixels(a, actual->pixels(), 8);
    if (off <= a.size() / 4 / 500) return;
    // The picture that failed, to look at beside the golden.
    const char* tmp = std::getenv("TMPDIR");
    const std::string actualPath =
        std::string(tmp && *tmp ? tmp : "/tmp") + "/" + name + ".actual.png";
    writeGoldenFile(actualPath, png);
    ADD_FAILURE() << name << ": " << off << " pixels differ (the picture drawn: " << actualPath
                  << ")";
}

inline void useScreenClass(int sizeClass, platform::ui::Window& window, platform::ui::View& root) {
    platform::ui::Screen::mainScreen().setSizeClass(sizeClass);
    window.setFrame(platform::ui::Screen::mainScreen().bounds());
    root.setFrame(window.bounds());
}

inline platform::ui::Rect shownRect(const platform::ui::View& view,
                                    const platform::ui::View& window) {
    platform::ui::Rect r = view.convertRectToView(view.bounds(), &window);
    for (auto a = view.superview(); a && a.get() != &window; a = a->superview())
        if (a->clipsToBounds()) r = r.intersection(a->convertRectToView(a->bounds(), &window));
    return r;
}

inline void expectTextsShownWholeBelow(
    platform::ui::Window& window, const std::vector<std::shared_ptr<platform::ui::Label>>& texts,
    double top) {
    for (const auto& label : texts) {
        SCOPED_TRACE(label->text());
        const auto whole = label->convertRectToView(label->bounds(), &window);
        EXPECT_GE(whole.minY(), top - 0.5);
        const auto shown = shownRect(*label, window);
        EXPECT_GE(shown.width(), whole.width() - 0.5);
        EXPECT_GE(shown.height(), whole.height() - 0.5);
    }
}

inline void expectTextsScrollOutBelow(
    platform::ui::Window& window, platform::ui::ScrollView& scroll,
    const std::vector<std::shared_ptr<platform::ui::Label>>& texts, double top) {
    const double most = scroll.maxContentOffset().y;
    for (double offset : {20.0, 60.0, 120.0, most}) {
        scroll.setContentOffset({0, std::min(offset, most)});
        window.layoutIfNeeded();
        for (const auto& label : texts) {
            SCOPED_TRACE(testing::Message() << label->text() << " at offset " << offset);
            const auto shown = shownRect(*label, window);
            if (!shown.isEmpty()) {
                EXPECT_GE(shown.minY(), top - 0.5);
            }
        }
    }
}

inline void expectWindowMatchesGolden(platform::ui::Window& window, const std::string& folder,
                                      const std::string& name) {
    expectMatchesGoldenPNG(
        platform::render::renderToPNGData(window, 2),
        std::string(KQVSourceDir) + "/tests/" + folder + "/golden/" + name + ".png", name);
}

}  // namespace qvtest
