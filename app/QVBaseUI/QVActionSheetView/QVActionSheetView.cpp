/*
 * Lays out the action sheet's rows from top to bottom and reports taps on them.
 * configureUIWithWidth computes each row's rectangle and adds up height_, then
 * configureButtonWithItem fills the row with a title, an optional marker and a button. The row
 * index is stored in the view tags, and handleButtonClickAction recovers it from there.
 */
#include "QVBaseUI/QVActionSheetView/QVActionSheetView.h"

#include "QVBaseUI/QVCommon/QVColor.h"
#include "platform/media/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

using namespace platform::ui;
using platform::media::Image;

namespace {
constexpr double kRowPitch =
    QVActionSheetView::itemHieghtDefault + QVActionSheetView::lineHieghtDefault;
constexpr double kCancelBandHeight = 4;
constexpr std::uint32_t kCancelBandColor = 0xFFF0F0F0;
constexpr std::uint32_t kTitleColor = 0xFF373737;
constexpr double kTitleFontSize = 18;
constexpr double kMarkerGap = 2;
constexpr double kMarkerTop = 12;
}  // namespace

void QVActionSheetView::configureUIWithWidth(double width,
                                             const QVActionSheetItemArray& actionSheetItemArray) {
    height_ = 0;
    const std::size_t n = actionSheetItemArray.size();
    for (std::size_t i = 0; i < n; ++i) {
        // With three items the rows start at 0, 51 and, for the cancel row, 102 + 4 - 1 = 105, its
        // band covering 101 to 105. height_ becomes 51 + 51 + 54 = 156, as the band counts in full
        // although it overlaps the hairline by a point.
        double y = kRowPitch * double(i);
        Rect row;
        if (i + 1 < n) {
            row = Rect{0, y, width, itemHieghtDefault};
            height_ += itemHieghtDefault;
            configureImageViewWithRect(Rect{0, y + itemHieghtDefault, width, lineHieghtDefault});
            height_ += lineHieghtDefault;
        } else {
            // The band covers the hairline above the cancel row.
            auto band = View::make<View>(Rect{0, y - 1, width, kCancelBandHeight});
            band->setBackgroundColor(QVColor::colorWithValue(kCancelBandColor));
            addSubview(band);
            row = Rect{0, y + kCancelBandHeight - 1, width, itemHieghtDefault};
            height_ += kCancelBandHeight + itemHieghtDefault;
        }
        const auto& item = actionSheetItemArray[i];
        // A null item still gets a blank row, so later rows keep their index.
        configureButtonWithItem(item ? *item : QVActionSheetItem{}, row, long(i));
    }
}

void QVActionSheetView::configureButtonWithItem(const QVActionSheetItem& item, const Rect& rect,
                                                long tag) {
    auto label = View::make<Label>();
    label->setFont(Font::systemFont(kTitleFontSize));
    label->setTextColor(QVColor::colorWithValue(kTitleColor));
    label->setTextAlignment(TextAlignment::Center);
    label->setText(item.title);
    // The size depends on font and text, so both are set before; the marker's position then
    // depends on the centred label's right edge.
    label->sizeToFit();
    label->setCenter({rect.width() / 2, rect.y() + itemHieghtDefault / 2});
    addSubview(label);

    if (item.newIdentifierShowType == 1) {
        auto marker = View::make<ImageView>(Image::named("icon_new"));
        marker->sizeToFit();
        Rect f = marker->frame();
        marker->setFrame(
            Rect{label->frame().maxX() + kMarkerGap, rect.y() + kMarkerTop, f.width(), f.height()});
        marker->setTag(kNewMarkerTagBase + tag);
        addSubview(marker);
    }

    auto button = Button::buttonWithType(ButtonType::Custom);
    button->setFrame(rect);
    button->setTag(kRowButtonTagBase + tag);
    auto pressed = Image::named("button_dot");
    button->setBackgroundImage(pressed, ControlStateHighlighted);
    button->setBackgroundImage(pressed, ControlStateSelected);
    // The view owns the button and the button owns this closure, so a strong pointer would keep
    // the sheet alive forever. shared_from_this() requires the view to be held by a shared_ptr
    // already.
    std::weak_ptr<QVActionSheetView> weak =
        std::static_pointer_cast<QVActionSheetView>(shared_from_this());
    button->addTarget(
        [weak](Control& sender) {
            if (auto self = weak.lock())
                self->handleButtonClickAction(static_cast<Button&>(sender));
        },
        ControlEventTouchUpInside);
    // Added last, so it lies above the label and marker and takes touches across the whole row.
    addSubview(button);
}

void QVActionSheetView::configureImageViewWithRect(const Rect& rect) {
    auto line = View::make<ImageView>(Image::named("line_width"));
    line->setContentMode(ContentMode::ScaleToFill);
    line->setFrame(rect);
    addSubview(line);
}

void QVActionSheetView::handleButtonClickAction(Button& sender) {
    // For row 2 the button's tag is 161010, giving index 2 and marker tag 170830.
    long index = sender.tag() - kRowButtonTagBase;
    if (auto marker = viewWithTag(kNewMarkerTagBase + index)) marker->setHidden(true);
    // The negative check comes before the cast, which would turn -1 into a huge index.
    if (clickButtonAtIndexBlock_ && index >= 0) clickButtonAtIndexBlock_((unsigned long)index);
}
