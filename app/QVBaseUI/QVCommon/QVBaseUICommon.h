#pragma once
// App-wide UI routines: text measuring, labels filled from HTML and with styled amount
// texts, cells from their interface files, the status bar, and opening a web page in the
// app's web screen.
//
// Main thread only. The deferred HTML fills (fillGCDLable) hop through a background queue
// back to the main loop, so the label is filled on a later turn, after the caller has
// returned; two of them on one label may finish in either order.
//
// Interface files: a layout resource is built in code. Its owner registers a factory
// under the file's name (registerNib); loadNibNamed builds its top-level objects in order.
// The web screen is made by the factory its owner registers under "QVWKWebViewController"
// with QVAppRoutes::registerScreen (given the std::shared_ptr<QVWebViewModel>).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "QVBaseUI/QVTargetAction.h"
#include "QVBaseUI/QVWebView/QVWebViewModel.h"
#include "platform/media/Image.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

class QVBaseUICommon {
  public:
    using NibFactory = std::function<std::vector<std::shared_ptr<platform::ui::View>>()>;

    static std::shared_ptr<QVBaseUICommon> sharedBaseUICommon();

    // ---- Text sizes
    // One-line size: measured width, height + 1 cut to a whole number; zero for "".
    static platform::ui::Size sizeString(const std::string& text,
                                         const platform::ui::Font& withFont);
    // Wrapped size within the maximum (word wrapping whatever the mode), unrounded.
    static platform::ui::Size sizeString(const std::string& text,
                                         const platform::ui::Font& WithFont,
                                         platform::ui::Size constrainedToSize,
                                         platform::ui::LineBreakMode lineBreakMode);
    static platform::ui::Size sizeString(const std::string& text,
                                         const platform::ui::Font& WithFont,
                                         platform::ui::Size constrainedToSize,
                                         platform::ui::LineBreakMode lineBreakMode,
                                         double lineSpacing);

    // A label for hand-built rows, added to parent: the app's font of that size, the colour
    // (0xAARRGGBB), laid out by constraints, and the identifier the simulator finds it by.
    static std::shared_ptr<platform::ui::Label> addLabel(
        const std::shared_ptr<platform::ui::View>& parent, double size, std::uint32_t colour,
        const std::string& identifier);

    // ---- Labels from HTML
    // Reads the HTML into `withMutableAttributedString` (emptied first); on success sets it
    // on the label with the alignment and, when given, the font with shrink-to-fit. Nothing
    // for a null label or an empty text; a failed read leaves the label as it was.
    static void fillLable(const std::shared_ptr<platform::ui::Label>& label,
                          const std::string& htmlString,
                          platform::ui::AttributedString& withMutableAttributedString,
                          platform::ui::TextAlignment labelAlignment,
                          const std::optional<platform::ui::Font>& font);
    static void fillLable(const std::shared_ptr<platform::ui::Label>& label,
                          const std::string& htmlString,
                          platform::ui::AttributedString& withMutableAttributedString,
                          platform::ui::TextAlignment labelAlignment);
    // The same on a later turn of the main loop.
    static void fillGCDLable(const std::shared_ptr<platform::ui::Label>& label,
                             const std::string& htmlString,
                             platform::ui::TextAlignment labelAlignment,
                             const std::optional<platform::ui::Font>& font);
    static void fillGCDLable(const std::shared_ptr<platform::ui::Label>& label,
                             const std::string& htmlString,
                             platform::ui::TextAlignment labelAlignment);
    // Then the line spacing (when above 0) and the font over the whole text; a failed read
    // clears the label's text.
    static void fillGCDLable(const std::shared_ptr<platform::ui::Label>& label,
                             const std::string& htmlString,
                             platform::ui::TextAlignment labelAlignment,
                             const std::optional<platform::ui::Font>& font, long lineSpacing);

    // ---- Styled texts
    // Amount: the whole text in the number font, the first "元" in the system font at the
    // yuan font's size, centred; nullopt when either font is under 5 points.
    static std::optional<platform::ui::AttributedString> fillLabel(
        const std::string& text, const platform::ui::Font& numberFont,
        const platform::ui::Font& yuanSize);
    // "Aileron-UltraLight" at the number size, the system font at the yuan size.
    static std::optional<platform::ui::AttributedString> fillLabel(const std::string& text,
                                                                   double numberSize,
                                                                   double yuanSize);
    // Rate: the text font, the first "%" in the system font of the size, centred.
    static std::optional<platform::ui::AttributedString> fillLabel(
        const std::string& text, const platform::ui::Font& textFont, long percentSize);
    // The first occurrence of the substring in the system font of the size; nothing else.
    static std::optional<platform::ui::AttributedString> fillLabel(const std::string& text,
                                                                   const std::string& rangeString,
                                                                   long rangeSize);
    // A paragraph style with the spacing (1.5 when negative) over all characters but the
    // last of the label's text.
    static void fillLabel(const std::shared_ptr<platform::ui::Label>& label, double lineSpacing);
    // The label's own font at a new size.
    static void autodjustLabelFont(const std::shared_ptr<platform::ui::Label>& label,
                                   double fontSize);
    // A red shadow with offset (0, 5) and opacity 0.5.
    static void fillView(const std::shared_ptr<platform::ui::View>& view, double withShadowHeight);
    static void fillView(const std::shared_ptr<platform::ui::View>& view,
                         platform::ui::Size withShadowSize);

    // ---- Cells, images, bar items
    // A reusable cell of the table, else the last top-level object of the interface file
    // named like the identifier (nullptr when that is no cell or no file is registered).
    static std::shared_ptr<platform::ui::TableViewCell> cellFromIdentifier(
        const std::string& identifier, const std::shared_ptr<platform::ui::TableView>& tableView);
    // The image read straight from "<name>.<type>" in the resources (no named-image cache).
    static platform::media::ImagePtr imageForResource(const std::string& name,
                                                      const std::string& ofType);
    static platform::media::ImagePtr imageForResource(const std::string& name);
    // The same picture decoded off the main loop (a large one costs many frames): `done`
    // gets it on the main loop, nullptr when it is missing or unreadable.
    static void imageForResourceAsync(const std::string& name, const std::string& ofType,
                                      std::function<void(platform::media::ImagePtr)> done);
    // A 10 × 17 button with "back_default" / "back_press", tag 1, sending the action on
    // touch-up inside; nullptr without a target or action.
    static std::shared_ptr<platform::ui::BarButtonItem> createNavigationBarBackItemWithTarget(
        const QVTargetAction& targetAction);

    // ---- Status bar
    static void updateStatusBarStyle(platform::ui::StatusBarStyle style);
    static void setStatusBarStyleHide(bool hide);

    // ---- Web pages
    // On the root navigation stack (QVAppRoutes::rootNavigationCotroller()).
    static void showWebViewControllerWithUrl(const std::string& url);
    // On the given stack; nullptr means the root stack.
    static void showWebViewControllerWithUrl(
        const std::string& url,
        const std::shared_ptr<platform::ui::NavigationController>& navigationController);
    // Makes the web screen for the model, loads its view and pushes it, animated.
    static void showWebViewController(const std::shared_ptr<QVWebViewModel>& model);

    // ---- Interface files
    static void registerNib(const std::string& name, NibFactory factory);
    static bool hasNib(const std::string& name);
    // The file's top-level objects; empty when none is registered.
    static std::vector<std::shared_ptr<platform::ui::View>> loadNibNamed(const std::string& name);
};
