#pragma once
// What a person holding the phone can see and reach on the key window: the checks a finger
// makes before a tap, and the pieces the audit (Audit.h) is made of.
//
// Guarantees:
//  - Main thread only. Nothing here changes the app: the window is drawn (which lays it out,
//    as the phone does before a frame) but no event reaches it.
//  - "Seen" is measured on the drawn frame: inside the view's visible part there must be
//    pixels that differ clearly from the colour around them, or the part's own colour must
//    differ clearly from its surroundings. White text on white, a bare button that draws
//    nothing, a picture that never loaded are not seen. What is around a view is taken
//    inside its parent where the parent leaves room: a white cell framed inside a white
//    panel is judged against the panel, not against the page beyond the panel's border.
//    A button's title is judged against the button's own face, not against what lies beyond
//    the button's edge.
//  - The keyboard, while it is up, lies in front of the window: it is drawn in the frame,
//    and a view whose visible middle lies under it is covered.
//  - The frame is drawn once per Sight, on first need; make a new Sight after the screen
//    changes.

#include <memory>
#include <optional>
#include <string>

#include "platform/media/Image.h"
#include "platform/ui/Geometry.h"

namespace platform::ui {
class View;
class Window;
}  // namespace platform::ui

namespace qvsim {

class Sight {
  public:
    explicit Sight(std::shared_ptr<platform::ui::Window> window);

    const std::shared_ptr<platform::ui::Window>& window() const { return window_; }

    // Empty when a finger can tap the view; otherwise why not, naming the view: hidden (or
    // an ancestor is), off the screen, covered at the middle of its visible part (by the
    // keyboard or a view), or drawn so that nobody can see it.
    std::optional<std::string> whyNotTappable(const std::shared_ptr<platform::ui::View>& view);

    // The view's rectangle in window coordinates, cut by every clipping ancestor (scroll
    // views) but not by the window: what is left where the view could be drawn.
    static platform::ui::Rect clippedRect(const platform::ui::View& view,
                                          const platform::ui::View& window);
    // The part a person can look at: clippedRect inside the screen.
    platform::ui::Rect visibleRect(const platform::ui::View& view) const;
    // The hidden view (the view itself or an ancestor), or null when all are shown.
    static std::shared_ptr<const platform::ui::View> hiddenAncestor(const platform::ui::View& view);
    // Where the view's look is judged: a label's text, else its visible part (window
    // coordinates).
    platform::ui::Rect lookRect(const platform::ui::View& view) const;
    // Whether anything is seen inside `windowRect` of the drawn frame (see above), judged
    // against the pixels around it inside `around` (window coordinates) when any lie there,
    // else against all around it.
    bool isSeen(const platform::ui::Rect& windowRect,
                const platform::ui::Rect& around = platform::ui::Rect{});
    // Where the colour around a view is taken from: its parent's visible part.
    platform::ui::Rect surroundingRect(const platform::ui::View& view) const;
    // Whether a button's title (when it has one to show apart from the button's whole look)
    // does not stand out from the button's own drawn face: white letters on a white plate
    // are unseen even where the plate stands out from the page around it.
    bool isTitleUnseen(const platform::ui::View& view);
    // How a text drawn in `color` (its alpha the text's whole opacity) stands out from the
    // drawn pixels around its letters inside `picture` (window coordinates): the contrast
    // ratio (1 to 21, as the web's accessibility rules measure it) that three in four of
    // those pixels reach at least. Empty when no pixel of the ring lies on the picture.
    std::optional<double> contrastOnPicture(const platform::ui::Rect& look,
                                            const platform::ui::Rect& picture, double red,
                                            double green, double blue, double alpha);
    // Where the keyboard lies over the window now (window coordinates); empty when down.
    platform::ui::Rect keyboardRect() const;
    // Whether the middle of the view's visible part lies under the keyboard.
    bool underKeyboard(const platform::ui::View& view) const;
    // "the keyboard (0,264,320,216)".
    std::string keyboardDescription() const;
    // The view that takes a touch at the middle of the visible part, when it is neither the
    // view, inside it, nor the ancestor that takes touches for it; null otherwise.
    std::shared_ptr<platform::ui::View> coveringView(
        const std::shared_ptr<platform::ui::View>& view) const;

  private:
    const platform::media::Image* frame();

    std::shared_ptr<platform::ui::Window> window_;
    platform::media::ImagePtr frame_;
    bool drawn_ = false;
};

// "Button \"OK\" (10,20,100,44) #ok": the view's class, its first text, its frame on screen
// and its accessibility identifier when it has one.
std::string describeBriefly(const platform::ui::View& view);

// Not hidden and not drawn fully transparent (ancestors not considered).
bool shown(const platform::ui::View& v);

}  // namespace qvsim
