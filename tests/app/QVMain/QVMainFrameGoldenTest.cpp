// Golden pictures of the main frame: the home tab with the discovery dot, the plans tab with
// all dots and the advert strip, on screen classes 2 and 5. Renders are deterministic; a
// small per-pixel tolerance absorbs antialiasing noise. QV_UPDATE_GOLDEN=1 writes the
// pictures anew (look at them before keeping them).

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "QVSourcePaths.h"
#include "platform/render/Renderer.h"
#include "tests/app/QVMain/QVMainTestFixture.h"

namespace {
std::vector<std::uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
}  // namespace

class QVMainFrameGoldenTest : public QVMainTest {
  protected:
    void expectGolden(const std::string& name) {
        window_->layoutIfNeeded();
        auto png = platform::render::renderToPNGData(*window_);
        ASSERT_FALSE(png.empty());
        const std::string path =
            std::string(KQVSourceDir) + "/tests/app/QVMain/golden/" + name + ".png";
        const char* update = std::getenv("QV_UPDATE_GOLDEN");
        if (update && std::string(update) == "1") {
            std::ofstream(path, std::ios::binary)
                .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
            return;
        }
        const auto expected = readFile(path);
        ASSERT_FALSE(expected.empty()) << "missing " << path << " (QV_UPDATE_GOLDEN=1 makes it)";
        if (expected == png) return;
        auto golden = platform::media::Image::imageWithData(expected);
        auto actual = platform::media::Image::imageWithData(png);
        ASSERT_TRUE(golden && actual);
        ASSERT_EQ(golden->pixelWidth(), actual->pixelWidth());
        ASSERT_EQ(golden->pixelHeight(), actual->pixelHeight());
        const auto& a = golden->pixels();
        const auto& b = actual->pixels();
        std::size_t off = 0;
        for (std::size_t i = 0; i < a.size(); i += 4) {
            for (std::size_t c = 0; c < 4; ++c) {
                if (std::abs(int(a[i + c]) - int(b[i + c])) > 8) {
                    ++off;
                    break;
                }
            }
        }
        EXPECT_LE(off, a.size() / 4 / 500) << name << ": " << off << " pixels differ";
    }
};

TEST_F(QVMainFrameGoldenTest, MainFrameOnClasses2And5) {
    for (int sizeClass : {2, 5}) {
        SCOPED_TRACE(sizeClass);
        platform::ui::Screen::mainScreen().setSizeClass(sizeClass);
        resetShell();
        const std::string suffix = "_class" + std::to_string(sizeClass);
        auto main = platform::ui::ViewController::make<QVMainViewController>();
        showStack(main);
        AppDelegate::setMainViewController(main);
        expectGolden("main_frame_home" + suffix);

        main->updateEventTipViewWithEventId("p1", KQVBaseViewTypePlanList);
        QVApplicationSteps::shared().checkVersionUpdateRedTipStatus = [] { return false; };
        main->updateEventTipViewWithEventId(std::nullopt, KQVBaseViewTypeAccount);
        main->updateBaseViewType(KQVBaseViewTypePlanList);
        main->setIsShowAppleBanner(true);
        expectGolden("main_frame_plans_advert" + suffix);
        window_->removeFromScreen();
    }
}
