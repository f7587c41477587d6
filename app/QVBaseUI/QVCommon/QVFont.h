#pragma once
// The app's fonts: the named faces, screen-width scaling and the shared title font.
//
// Main thread only (the shared instance is made without a lock on first use).
// Scaled sizes are size × (320 + (W − 320) / 3) / 320 for the main screen's portrait
// width W: a 320-point screen keeps the size, a 375-point one grows it by about 5.7 %.

#include <memory>
#include <string>

#include "platform/ui/Font.h"

class QVFont {
  public:
    QVFont();

    static std::shared_ptr<QVFont> sharedFont();
    // The shared instance's title font (the system font at 19 points).
    static platform::ui::Font titleFont();

    // The named font at the screen-scaled size.
    static platform::ui::Font fontBiggerWithName(const std::string& name, double size);
    // "HelveticaNeue-Light", scaled.
    static platform::ui::Font fontSize(double size);
    // The bold system font, scaled.
    static platform::ui::Font fontBoldSize(double size);
    // The app's own faces (font files among the resources), unscaled.
    static platform::ui::Font aileronRegularFontSize(double size);
    static platform::ui::Font aileronThinFontSize(double size);
    static platform::ui::Font aileronUltraLightFontSize(double size);
    // The system font.
    static platform::ui::Font fzzhengRegularFontSize(double size);
    // "AvenirNextCondensed-UltraLight".
    static platform::ui::Font systemUltraLightItalicFontSize(double size);
    // "Hiragino Sans", else "Hiragino Kaku Gothic ProN", else the system font.
    static platform::ui::Font hiraginoFontSize(double size);

    // Whether the device (or the app's own font files) has a face of that name.
    static bool fontExists(const std::string& name);
    // The size scaled with the screen width (see above).
    static double scaledSize(double size);

    // The instance property behind titleFont() (the static one takes the plain name).
    const platform::ui::Font& instanceTitleFont() const { return titleFont_; }
    void setTitleFont(const platform::ui::Font& font) { titleFont_ = font; }

  private:
    platform::ui::Font titleFont_;
};
