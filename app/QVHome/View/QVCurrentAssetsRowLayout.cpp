/*
 * Static builders that turn a bare table cell into a laid-out row and keep nothing between calls.
 * A row calls prepareCell first, because the content view it returns is the parent the labels and
 * the hairline are then added to. Frames are worked out once from the width passed in;
 * autoresizing masks carry the right-hand parts along if the cell later gets another width.
 */
#include "QVHome/View/QVCurrentAssetsRowLayout.h"

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVCommon/QVImage.h"

using namespace platform::ui;

std::shared_ptr<View> QVCurrentAssetsRowLayout::prepareCell(TableViewCell& cell, double width,
                                                            double height,
                                                            std::uint32_t background) {
    cell.setSelectionStyle(TableViewCellSelectionStyle::None);
    cell.setFrame(Rect{0, 0, width, height});
    auto content = cell.contentView();
    // Read after the frame is set, so the content view takes the new size and not the one the cell
    // was created with.
    content->setFrame(cell.bounds());
    content->setBackgroundColor(QVColor::colorWithValue(background));
    return content;
}

std::shared_ptr<Label> QVCurrentAssetsRowLayout::label(const std::shared_ptr<View>& parent,
                                                       const Rect& frame, double size,
                                                       std::uint32_t colour,
                                                       const std::string& identifier) {
    auto made = View::make<Label>(frame);
    made->setFont(QVFont::fontSize(size));
    made->setTextColor(QVColor::colorWithValue(colour));
    made->setAccessibilityIdentifier(identifier);
    parent->addSubview(made);
    return made;
}

QVCurrentAssetsRowLayout::EntryLabels QVCurrentAssetsRowLayout::addEntryLabels(
    const std::shared_ptr<View>& content, double width, const std::string& titleIdentifier,
    const std::string& dateIdentifier, const std::string& amountIdentifier) {
    EntryLabels labels;
    labels.title = label(content, Rect{15, 10, 170, 20}, 15, 0xFF333333, titleIdentifier);
    labels.date = label(content, Rect{15, 34, 170, 16}, 11, 0xFF999999, dateIdentifier);
    // The right edge lands 15 points short of the row's: at a width of 375 the label runs from 185
    // to 360. The flexible left margin keeps that gap when the row widens.
    labels.amount =
        label(content, Rect{width - 190, 10, 175, 22}, 16, 0xFF333333, amountIdentifier);
    labels.amount->setTextAlignment(TextAlignment::Right);
    labels.amount->setAutoresizingMask(FlexibleLeftMargin);
    return labels;
}

void QVCurrentAssetsRowLayout::addSeparator(const std::shared_ptr<View>& content, double width,
                                            double height) {
    // In a 60-high row the line sits at 59.5. It is 15 narrower than the row, so it reaches the
    // right edge, and the flexible top margin holds it to the bottom.
    auto line = View::make<View>(Rect{15, height - 0.5, width - 15, 0.5});
    line->setBackgroundColor(QVColor::colorWithValue(0xFFE5E5E5));
    line->setAutoresizingMask(FlexibleWidth | FlexibleTopMargin);
    content->addSubview(line);
}

void QVCurrentAssetsRowLayout::styleTagView(QVTagView& tagView, double width) {
    const auto sizeType = QVDeviceInfo::deviceScreenSizeType();
    const bool narrow = sizeType == 1 || sizeType == 2;
    tagView.setLeftMargin(20);
    tagView.setTopMargin(20);
    // Half the tag height of 30 set below, so change the two together.
    tagView.setCornerRadius(15);
    tagView.setTitleFontSize(narrow ? 12 : 14);
    tagView.setTagVerticalSpace(narrow ? 12 : 20);
    tagView.setTagHorizontalSpace(10);
    tagView.setTagHeight(30);
    tagView.setTagViewWidth(width);
    tagView.setIsEqualTagWidth(true);
    tagView.setNormalBgImage(QVImage::stretchImage("icon_tagButton_normal"));
    tagView.setSelectedBgImage(QVImage::stretchImage("icon_tagButton_selected"));
    tagView.setTitleNormalColor(QVColor::colorWithValue(0xFF333333));
    tagView.setTitleSelectedColor(QVColor::colorWithValue(0xFF976A01));
}
