/*
 * Hands out fonts by face and size. Some methods first pass the size through scaledSize, which
 * follows the main screen's width, while the face-specific ones use it as given. The title font is
 * held by a shared instance, so a change made through setTitleFont shows in later titleFont calls.
 */
#include "QVBaseUI/QVCommon/QVFont.h"

#include <set>

#include "platform/foundation/ProcessState.h"
#include "platform/ui/Screen.h"

namespace {
// The faces the stand-in phone has by these names: the app's own font files and the
// system faces the app names. The Hiragino faces are not among them.
const std::set<std::string>& knownFaces() {
    // Names must match exactly, case included, since fontExists is a plain set lookup.
    static const std::set<std::string> faces = {
        "Aileron-Regular",
        "Aileron-Thin",
        "Aileron-UltraLight",
        "HelveticaNeue-Light",
        "AvenirNextCondensed-UltraLight",
    };
    return faces;
}
}  // namespace

QVFont::QVFont() : titleFont_(platform::ui::Font::systemFont(19)) {}

std::shared_ptr<QVFont> QVFont::sharedFont() { return platform::sharedInstance<QVFont>("QVFont"); }

platform::ui::Font QVFont::titleFont() { return sharedFont()->instanceTitleFont(); }

double QVFont::scaledSize(double size) {
    double width = platform::ui::Screen::mainScreen().bounds().size.width;
    // A third of the width beyond 320 points counts: at 414 points, 320 + 94 / 3 is about 351.3,
    // so size 16 becomes about 17.6. A width below 320 shrinks the size.
    return size * (320.0 + (width - 320.0) / 3.0) / 320.0;
}

platform::ui::Font QVFont::fontBiggerWithName(const std::string& name, double size) {
    return platform::ui::Font::fontWithName(name, scaledSize(size));
}

platform::ui::Font QVFont::fontSize(double size) {
    return fontBiggerWithName("HelveticaNeue-Light", size);
}

platform::ui::Font QVFont::fontBoldSize(double size) {
    return platform::ui::Font::boldSystemFont(scaledSize(size));
}

platform::ui::Font QVFont::aileronRegularFontSize(double size) {
    return platform::ui::Font::fontWithName("Aileron-Regular", size);
}

platform::ui::Font QVFont::aileronThinFontSize(double size) {
    return platform::ui::Font::fontWithName("Aileron-Thin", size);
}

platform::ui::Font QVFont::aileronUltraLightFontSize(double size) {
    return platform::ui::Font::fontWithName("Aileron-UltraLight", size);
}

platform::ui::Font QVFont::fzzhengRegularFontSize(double size) {
    return platform::ui::Font::systemFont(size);
}

platform::ui::Font QVFont::systemUltraLightItalicFontSize(double size) {
    return platform::ui::Font::fontWithName("AvenirNextCondensed-UltraLight", size);
}

platform::ui::Font QVFont::hiraginoFontSize(double size) {
    // The order is the preference: the first name that fontExists accepts wins, and the system
    // font is the fallback when neither is in the set.
    for (const char* name : {"Hiragino Sans", "Hiragino Kaku Gothic ProN"}) {
        if (fontExists(name)) return platform::ui::Font::fontWithName(name, size);
    }
    return platform::ui::Font::systemFont(size);
}

bool QVFont::fontExists(const std::string& name) { return knownFaces().count(name) > 0; }
