/*
 * Provides stateless UI helpers that measure text, build attributed strings, fill labels, find
 * cells and pictures, and open web pages. HTML for a label is read by QVAttributedStringFromHTML
 * and set either during the call or, in the GCD variants, after two queue hops. The only state
 * kept here is the table of interface-file factories: registerNib fills it and loadNibNamed reads
 * it, so a factory has to be registered before cellFromIdentifier can build a cell from it. The
 * web calls end in showWebViewController, which needs a screen factory registered with QVAppRoutes
 * and a navigation stack to push on.
 */
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"

#include <cmath>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>

#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVCommon/QVHTMLAttributedText.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/ProcessState.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextMeasure.h"

using platform::ui::AttributedString;
using platform::ui::Font;
using platform::ui::Size;
using platform::ui::TextAttributes;
using platform::ui::TextRange;

namespace {

std::map<std::string, QVBaseUICommon::NibFactory>& nibs() {
    // Built on the first call, so a registerNib call made during static initialisation of another
    // source finds a ready map. There is no lock; the main-thread rule is what protects it.
    static std::map<std::string, QVBaseUICommon::NibFactory> registry;
    return registry;
}

// The UTF-16 range of the first occurrence of `part` in `text`.
std::optional<TextRange> firstRange(const std::string& text, const std::string& part) {
    // find() reports an empty part at offset 0, which would give a zero-length range, so an empty
    // part counts as not found.
    if (part.empty()) return std::nullopt;
    std::size_t at = text.find(part);
    if (at == std::string::npos) return std::nullopt;
    // find() counts UTF-8 bytes while attributed text counts UTF-16 units, so both numbers are
    // converted. In "共5元" the "元" sits at byte 4 and takes 3 bytes, but the range is offset 2,
    // length 1.
    return TextRange{platform::ui::utf16OffsetForUtf8(text, at), platform::ui::utf16Length(part)};
}

// Sets the read HTML on the label: the attributed text, then the alignment, then the font
// with shrink-to-fit. As on the phone, the label's alignment and font apply to the whole
// attributed text.
void applyHTML(platform::ui::Label& label, AttributedString text,
               platform::ui::TextAlignment alignment, const std::optional<Font>& font) {
    TextAttributes aligned;
    platform::ui::ParagraphStyle paragraph;
    paragraph.alignment = alignment;
    aligned.paragraphStyle = paragraph;
    if (!text.empty()) text.addAttributes(aligned, {0, text.length()});
    label.setAttributedText(text);
    label.setTextAlignment(alignment);
    if (font) {
        TextAttributes fontOnly;
        fontOnly.font = *font;
        if (!text.empty()) text.addAttributes(fontOnly, {0, text.length()});
        // The font was added to the text after the label had received it, so the text has to be
        // set a second time.
        label.setAttributedText(text);
        label.setFont(*font);
        label.setAdjustsFontSizeToFitWidth(true);
    }
}

}  // namespace

// The class has only static methods and no fields, so the helpers work the same with or without
// this instance.
std::shared_ptr<QVBaseUICommon> QVBaseUICommon::sharedBaseUICommon() {
    return platform::sharedInstance<QVBaseUICommon>("QVBaseUICommon");
}

// ---- Text sizes

Size QVBaseUICommon::sizeString(const std::string& text, const Font& withFont) {
    // Without this an empty text would come out at least 1 high, because of the + 1 below.
    if (text.empty()) return Size{};
    TextAttributes attributes;
    attributes.font = withFont;
    Size measured = platform::ui::sizeWithAttributes(text, attributes);
    // The height always ends up above the measured one: 16.7 gives 17, and an exact 17 gives 18.
    // The width keeps its fraction, so a caller that needs whole points has to round it.
    return Size{measured.width, std::floor(measured.height + 1)};
}

Size QVBaseUICommon::sizeString(const std::string& text, const Font& WithFont,
                                Size constrainedToSize, platform::ui::LineBreakMode lineBreakMode) {
    (void)lineBreakMode;  // the paragraph style always wraps by words
    if (text.empty()) return Size{};
    TextAttributes attributes;
    attributes.font = WithFont;
    platform::ui::ParagraphStyle paragraph;
    paragraph.lineBreakMode = platform::ui::LineBreakMode::WordWrapping;
    attributes.paragraphStyle = paragraph;
    return platform::ui::boundingRectWithSize(text, constrainedToSize, attributes).size;
}

Size QVBaseUICommon::sizeString(const std::string& text, const Font& WithFont,
                                Size constrainedToSize, platform::ui::LineBreakMode lineBreakMode,
                                double lineSpacing) {
    (void)lineBreakMode;
    if (text.empty()) return Size{};
    TextAttributes attributes;
    attributes.font = WithFont;
    platform::ui::ParagraphStyle paragraph;
    paragraph.lineBreakMode = platform::ui::LineBreakMode::WordWrapping;
    // The one difference from the overload above. The spacing is measured as given, so pass the
    // same value that the label will be drawn with.
    paragraph.lineSpacing = lineSpacing;
    attributes.paragraphStyle = paragraph;
    return platform::ui::boundingRectWithSize(text, constrainedToSize, attributes).size;
}

// ---- Labels from HTML

void QVBaseUICommon::fillLable(const std::shared_ptr<platform::ui::Label>& label,
                               const std::string& htmlString,
                               AttributedString& withMutableAttributedString,
                               platform::ui::TextAlignment labelAlignment,
                               const std::optional<Font>& font) {
    if (!label || htmlString.empty()) return;
    // Emptied only after the guard above: with a null label or empty HTML the caller's string
    // keeps its old content. After a failed read it is empty while the label still shows its old
    // text.
    withMutableAttributedString = AttributedString();
    auto read = QVAttributedStringFromHTML(htmlString);
    if (!read) return;
    withMutableAttributedString = *read;
    applyHTML(*label, withMutableAttributedString, labelAlignment, font);
}

void QVBaseUICommon::fillLable(const std::shared_ptr<platform::ui::Label>& label,
                               const std::string& htmlString,
                               AttributedString& withMutableAttributedString,
                               platform::ui::TextAlignment labelAlignment) {
    // Without a font, applyHTML leaves the fonts that came from the HTML and does not touch the
    // label's shrink-to-fit setting.
    fillLable(label, htmlString, withMutableAttributedString, labelAlignment, std::nullopt);
}

void QVBaseUICommon::fillGCDLable(const std::shared_ptr<platform::ui::Label>& label,
                                  const std::string& htmlString,
                                  platform::ui::TextAlignment labelAlignment,
                                  const std::optional<Font>& font) {
    if (!label || htmlString.empty()) return;
    // Through a background queue straight back to the main queue: the label is filled on
    // a later turn of the main loop; the HTML is read there, on the main thread.
    platform::DispatchQueue::globalQueue()->async([label, htmlString, labelAlignment, font] {
        // Both blocks hold the label by shared_ptr and own copies of the text and font, so nothing
        // dangles once the caller has returned. A label whose screen has gone meanwhile stays
        // alive until it has been filled.
        platform::DispatchQueue::mainQueue()->async([label, htmlString, labelAlignment, font] {
            auto read = QVAttributedStringFromHTML(htmlString);
            if (!read) return;
            applyHTML(*label, *read, labelAlignment, font);
        });
    });
}

void QVBaseUICommon::fillGCDLable(const std::shared_ptr<platform::ui::Label>& label,
                                  const std::string& htmlString,
                                  platform::ui::TextAlignment labelAlignment) {
    fillGCDLable(label, htmlString, labelAlignment, std::nullopt);
}

// Does not go through applyHTML: the alignment is set even when the read fails, and shrink-to-fit
// is never switched on.
void QVBaseUICommon::fillGCDLable(const std::shared_ptr<platform::ui::Label>& label,
                                  const std::string& htmlString,
                                  platform::ui::TextAlignment labelAlignment,
                                  const std::optional<Font>& font, long lineSpacing) {
    if (!label || htmlString.empty()) return;
    platform::DispatchQueue::globalQueue()->async([=] {
        platform::DispatchQueue::mainQueue()->async([=] {
            auto read = QVAttributedStringFromHTML(htmlString);
            label->setTextAlignment(labelAlignment);
            if (!read) {
                label->setText("");
                return;
            }
            label->setAttributedText(*read);
            // The font is used only inside this branch. With a lineSpacing of 0 the label keeps
            // the text exactly as read from the HTML, even when a font is passed.
            if (lineSpacing > 0 && !read->empty()) {
                AttributedString spaced = *read;
                TextAttributes attributes;
                platform::ui::ParagraphStyle paragraph;
                paragraph.lineSpacing = static_cast<double>(lineSpacing);
                paragraph.alignment = labelAlignment;
                attributes.paragraphStyle = paragraph;
                if (font) attributes.font = *font;
                spaced.addAttributes(attributes, {0, spaced.length()});
                label->setAttributedText(spaced);
            }
        });
    });
}

// ---- Styled texts

std::optional<AttributedString> QVBaseUICommon::fillLabel(const std::string& text,
                                                          const Font& numberFont,
                                                          const Font& yuanSize) {
    // Checked before any styling, so a caller must be ready for nullopt: sizes 40 and 4 give no
    // text at all, while 40 and 5 do.
    if (numberFont.pointSize < 5 || yuanSize.pointSize < 5) return std::nullopt;
    TextAttributes whole;
    whole.font = numberFont;
    AttributedString out(text, whole);
    // Applied after the whole-text font so that it wins on its own range. For "12.50元" that range
    // is offset 5, length 1; without a "元" the number font covers everything.
    if (auto yuan = firstRange(text, "元")) {
        TextAttributes small;
        // Only the point size of yuanSize counts; its face and weight are dropped.
        small.font = Font::systemFont(yuanSize.pointSize);
        out.addAttributes(small, *yuan);
    }
    TextAttributes centred;
    platform::ui::ParagraphStyle paragraph;
    paragraph.alignment = platform::ui::TextAlignment::Center;
    centred.paragraphStyle = paragraph;
    // This set carries a paragraph style and no font, so spreading it over the whole text leaves
    // the two fonts above in place.
    if (!out.empty()) out.addAttributes(centred, {0, out.length()});
    return out;
}

std::optional<AttributedString> QVBaseUICommon::fillLabel(const std::string& text,
                                                          double numberSize, double yuanSize) {
    // Goes through the overload above, so the 5-point minimum applies to these sizes too.
    return fillLabel(text, Font::fontWithName("Aileron-UltraLight", numberSize),
                     Font::systemFont(yuanSize));
}

// Unlike the yuan overload this has no minimum size and always returns a value. In "7.2%" the
// small font covers offset 3, length 1.
std::optional<AttributedString> QVBaseUICommon::fillLabel(const std::string& text,
                                                          const Font& textFont, long percentSize) {
    TextAttributes whole;
    whole.font = textFont;
    AttributedString out(text, whole);
    if (auto percent = firstRange(text, "%")) {
        TextAttributes small;
        small.font = Font::systemFont(static_cast<double>(percentSize));
        out.addAttributes(small, *percent);
    }
    TextAttributes centred;
    platform::ui::ParagraphStyle paragraph;
    paragraph.alignment = platform::ui::TextAlignment::Center;
    centred.paragraphStyle = paragraph;
    if (!out.empty()) out.addAttributes(centred, {0, out.length()});
    return out;
}

std::optional<AttributedString> QVBaseUICommon::fillLabel(const std::string& text,
                                                          const std::string& rangeString,
                                                          long rangeSize) {
    AttributedString out(text);
    // The rest of the text gets no attributes. For "up to 30 days" with "30" the range is offset
    // 6, length 2; an empty or absent substring returns the text unstyled.
    if (auto range = firstRange(text, rangeString)) {
        TextAttributes sized;
        sized.font = Font::systemFont(static_cast<double>(rangeSize));
        out.addAttributes(sized, *range);
    }
    return out;
}

void QVBaseUICommon::fillLabel(const std::shared_ptr<platform::ui::Label>& label,
                               double lineSpacing) {
    if (!label) return;
    // A label holding plain text is converted here, so after this call it holds attributed text.
    AttributedString text =
        label->hasAttributedText() ? label->attributedText() : AttributedString(label->text());
    // The range below is one shorter than the text: five units give offset 0, length 4. One unit
    // would leave an empty range, and none would take the length below zero.
    if (text.length() < 2) return;
    TextAttributes attributes;
    platform::ui::ParagraphStyle paragraph;
    // Only a negative value selects the default: -1 becomes 1.5, while 0 stays 0.
    paragraph.lineSpacing = lineSpacing < 0 ? 1.5 : lineSpacing;
    attributes.paragraphStyle = paragraph;
    text.addAttributes(attributes, {0, text.length() - 1});
    label->setAttributedText(text);
}

void QVBaseUICommon::autodjustLabelFont(const std::shared_ptr<platform::ui::Label>& label,
                                        double fontSize) {
    if (!label) return;
    Font font = label->font();
    font.pointSize = fontSize;
    label->setFont(font);
}

void QVBaseUICommon::fillView(const std::shared_ptr<platform::ui::View>& view,
                              double withShadowHeight) {
    // The width is read before the other overload makes its null check, so a null view has to be
    // handled here as well.
    fillView(view, Size{view ? view->bounds().size.width : 0, withShadowHeight});
}

void QVBaseUICommon::fillView(const std::shared_ptr<platform::ui::View>& view,
                              Size withShadowSize) {
    (void)withShadowSize;  // the layer draws its shadow from its own bounds
    if (!view) return;
    auto& layer = view->layer();
    layer.setShadowColor(platform::ui::Color::red_());
    layer.setShadowOffset(Size{0, 5});
    layer.setShadowOpacity(0.5);
}

// ---- Cells, images, bar items

std::shared_ptr<platform::ui::TableViewCell> QVBaseUICommon::cellFromIdentifier(
    const std::string& identifier, const std::shared_ptr<platform::ui::TableView>& tableView) {
    // A null table skips reuse, and a new cell is built from the interface file on each call.
    if (tableView) {
        if (auto cell = tableView->dequeueReusableCellWithIdentifier(identifier)) return cell;
    }
    auto objects = loadNibNamed(identifier);
    // Also reached when a registered factory returns no objects. The check keeps back() below from
    // being called on an empty vector.
    if (objects.empty()) {
        std::clog << "QVBaseUICommon: no interface file named " << identifier << std::endl;
        return nullptr;
    }
    // The cast gives nullptr when the last object is some other kind of view, so callers must
    // check the result even for a registered name.
    return std::dynamic_pointer_cast<platform::ui::TableViewCell>(objects.back());
}

platform::media::ImagePtr QVBaseUICommon::imageForResource(const std::string& name,
                                                           const std::string& ofType) {
    // An empty type means the name already carries its extension: "icon" with "png" gives
    // "icon.png", and "icon.jpg" with "" stays as it is.
    std::string file = ofType.empty() ? name : name + "." + ofType;
    std::string path = platform::media::Image::resourcesRoot() + "/" + file;
    if (!platform::FileUtil::exists(path)) return nullptr;
    return platform::media::Image::imageWithContentsOfFile(path);
}

void QVBaseUICommon::imageForResourceAsync(const std::string& name, const std::string& ofType,
                                           std::function<void(platform::media::ImagePtr)> done) {
    const std::string file = ofType.empty() ? name : name + "." + ofType;
    const std::string path = platform::media::Image::resourcesRoot() + "/" + file;
    // Bundle pictures are small files; their pixels are what costs.
    std::vector<std::uint8_t> bytes;
    if (platform::FileUtil::exists(path)) {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    double scale = 1;
    // The scale comes from the last three characters of the name, not of the file: "logo@2x" gives
    // 2 and "logo@3x" gives 3. A name that ends in an extension, or has any other digit, keeps
    // scale 1. The length test stops size() - 3 from wrapping round on short names.
    if (name.size() >= 3 && name[name.size() - 3] == '@' && name.back() == 'x') {
        if (name[name.size() - 2] == '2') scale = 2;
        if (name[name.size() - 2] == '3') scale = 3;
    }
    // A missing file, one that cannot be opened and one of zero length all end here.
    if (bytes.empty()) {
        // Still answered on a later turn of the loop, as a found picture would be.
        platform::RunLoop::main().post([done = std::move(done)] {
            // Calling an empty std::function throws, so a caller that passed no callback is
            // skipped.
            if (done) done(nullptr);
        });
        return;
    }
    platform::media::Image::decodeAsync(std::move(bytes), scale, std::move(done));
}

platform::media::ImagePtr QVBaseUICommon::imageForResource(const std::string& name) {
    return imageForResource(name, "png");
}

std::shared_ptr<platform::ui::BarButtonItem> QVBaseUICommon::createNavigationBarBackItemWithTarget(
    const QVTargetAction& targetAction) {
    if (!targetAction) return nullptr;
    auto button = platform::ui::View::make<platform::ui::Button>(platform::ui::Rect(0, 0, 10, 17));
    button->setBackgroundImage(platform::media::Image::named("back_default"),
                               platform::ui::ControlStateNormal);
    button->setBackgroundImage(platform::media::Image::named("back_press"),
                               platform::ui::ControlStateHighlighted);
    button->setTag(1);
    // The button stores this action, so capturing a shared_ptr to the button would make it own
    // itself and never be freed.
    std::weak_ptr<platform::ui::Button> weakButton = button;
    button->addTarget(
        [targetAction, weakButton](platform::ui::Control&) { targetAction(weakButton.lock()); },
        platform::ui::ControlEventTouchUpInside);
    return std::make_shared<platform::ui::BarButtonItem>(button);
}

// ---- Status bar

void QVBaseUICommon::updateStatusBarStyle(platform::ui::StatusBarStyle style) {
    platform::ui::Application::sharedApplication().setStatusBarStyle(style);
}

void QVBaseUICommon::setStatusBarStyleHide(bool hide) {
    platform::ui::Application::sharedApplication().setStatusBarHidden(hide);
}

// ---- Web pages

void QVBaseUICommon::showWebViewControllerWithUrl(const std::string& url) {
    auto model = std::make_shared<QVWebViewModel>();
    model->requestUrl = url;
    showWebViewController(model);
}

void QVBaseUICommon::showWebViewControllerWithUrl(
    const std::string& url,
    const std::shared_ptr<platform::ui::NavigationController>& navigationController) {
    auto model = std::make_shared<QVWebViewModel>();
    model->requestUrl = url;
    model->navigationController = navigationController;
    showWebViewController(model);
}

void QVBaseUICommon::showWebViewController(const std::shared_ptr<QVWebViewModel>& model) {
    if (!model) return;
    // The web container is registered under its class name and is given the model.
    auto screen = QVAppRoutes::makeScreen("QVWKWebViewController", model);
    // Without a registered web screen the request is logged and dropped; the caller gets no result
    // to tell it so.
    if (!screen) {
        std::clog << "QVBaseUICommon: no web screen registered" << std::endl;
        return;
    }
    // Loaded before the push, so the screen sets itself up and starts loading at once.
    screen->view();
    std::shared_ptr<platform::ui::NavigationController> stack = model->navigationController;
    // The model's own stack comes first and the root stack is the fallback. If neither exists, the
    // screen has already loaded its view but is not pushed.
    if (!stack) stack = QVAppRoutes::shared().rootNavigationCotroller();
    if (stack) stack->pushViewController(screen, true);
}

// ---- Interface files

void QVBaseUICommon::registerNib(const std::string& name, NibFactory factory) {
    // Registering a name again replaces its earlier factory.
    nibs()[name] = std::move(factory);
}

// Tells only that the name was registered. An empty factory also counts here, although
// loadNibNamed returns nothing for it.
bool QVBaseUICommon::hasNib(const std::string& name) { return nibs().count(name) > 0; }

std::vector<std::shared_ptr<platform::ui::View>> QVBaseUICommon::loadNibNamed(
    const std::string& name) {
    auto it = nibs().find(name);
    if (it == nibs().end() || !it->second) return {};
    // Running a copy matters when the factory registers its own name again: that would overwrite
    // the stored function while it is still executing.
    auto factory = it->second;  // a factory may register further files
    return factory();
}

// The parent must not be null, as it is used without a check. The label is returned already in the
// parent, so the caller can constrain it to the parent straight away.
std::shared_ptr<platform::ui::Label> QVBaseUICommon::addLabel(
    const std::shared_ptr<platform::ui::View>& parent, double size, std::uint32_t colour,
    const std::string& identifier) {
    auto label = platform::ui::View::make<platform::ui::Label>();
    // Left on, the autoresizing mask would turn into constraints of its own and clash with those
    // the caller adds.
    label->setTranslatesAutoresizingMaskIntoConstraints(false);
    label->setFont(QVFont::fontSize(size));
    label->setTextColor(QVColor::colorWithValue(colour));
    if (!identifier.empty()) label->setAccessibilityIdentifier(identifier);
    parent->addSubview(label);
    return label;
}
