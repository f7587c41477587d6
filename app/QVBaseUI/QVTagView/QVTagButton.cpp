/*
 * Styles a tag button from the title, colours and images its owner has stored in it. setTagStatus
 * copies them into the button when called, so they must be filled in first, and the call repeated
 * after any change.
 */
#include "QVBaseUI/QVTagView/QVTagButton.h"

using namespace platform::ui;

void QVTagButton::setTagStatus(QVTagStatus status) {
    tagStatus_ = status;
    setTitle(buttonTitle_, ControlStateNormal);
    // A pressed tag looks selected.
    setTitleColor(titleSelectedColor, ControlStateHighlighted);
    setBackgroundImage(selectedBgImage, ControlStateHighlighted);
    // Every look is drawn in the normal state; the platform's selected state is not used.
    switch (status) {
        case QVTagStatusNormal:
            // Needed when the tag was disabled before, as the button would otherwise stay dead to
            // taps.
            setEnabled(true);
            setTitleColor(titleNormalColor, ControlStateNormal);
            setBackgroundImage(normalBgImage, ControlStateNormal);
            layer().setBorderColor(borderNormalColor);
            break;
        case QVTagStatusSelected:
            setEnabled(true);
            setTitleColor(titleSelectedColor, ControlStateNormal);
            setBackgroundImage(selectedBgImage, ControlStateNormal);
            layer().setBorderColor(borderSelectedColor);
            break;
        case QVTagStatusDisabled:
            setEnabled(false);
            setTitleColor(titleDisableColor, ControlStateNormal);
            setBackgroundImage(disableBgImage, ControlStateNormal);
            layer().setBorderColor(borderDisableColor);
            break;
        default:
            // A status outside the three is stored but leaves the previous look in place.
            break;
    }
}

void QVTagButton::setBorderWidth(double w) {
    borderWidth_ = w;
    layer().setBorderWidth(w);
}

void QVTagButton::setCornerRadius(double r) {
    cornerRadius_ = r;
    // Without clipping, the background image would show square corners outside the rounded border.
    setClipsToBounds(true);
    layer().setCornerRadius(r);
}
