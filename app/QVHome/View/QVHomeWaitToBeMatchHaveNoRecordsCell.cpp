/*
 * Builds the empty-state row in code and registers that build under the class name, as its
 * interface file. Registration runs during static initialisation; when the nib is asked for, the
 * factory makes the cell and then calls awakeFromNib. The layout from init starts with a
 * provisional top distance, and awakeFromNib replaces it with the one for the device's screen-size
 * class. The order matters, because awakeFromNib dereferences the constraint that init creates.
 */
#include "QVHome/View/QVHomeWaitToBeMatchHaveNoRecordsCell.h"

#include <vector>

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "platform/media/Image.h"

using platform::ui::LayoutAttribute;
using platform::ui::LayoutConstraint;
using platform::ui::LayoutRelation;
using platform::ui::View;

namespace {

// The comma expression calls the registration for its effect and yields true. It runs before main,
// so the nib registry must already be usable during static initialisation.
const bool kHomeNoRecordsCellRegistered = (QVRegisterHomeWaitToBeMatchHaveNoRecordsCellNib(), true);

}  // namespace

void QVRegisterHomeWaitToBeMatchHaveNoRecordsCellNib() {
    using Cell = QVHomeWaitToBeMatchHaveNoRecordsCell;
    // A repeated call finds the name taken and keeps the first factory, so calling this by hand
    // after static initialisation changes nothing.
    if (QVBaseUICommon::hasNib(Cell::kReuseIdentifier)) return;
    QVBaseUICommon::registerNib(Cell::kReuseIdentifier, [] {
        auto cell = View::make<Cell>();
        cell->awakeFromNib();
        return std::vector<std::shared_ptr<View>>{cell};
    });
}

QVHomeWaitToBeMatchHaveNoRecordsCell::QVHomeWaitToBeMatchHaveNoRecordsCell(
    platform::ui::TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

void QVHomeWaitToBeMatchHaveNoRecordsCell::init() {
    TableViewCell::init();
    (void)kHomeNoRecordsCellRegistered;
    setSelectionStyle(platform::ui::TableViewCellSelectionStyle::None);
    auto content = contentView();
    emptyImageView = View::make<platform::ui::ImageView>();
    emptyImageView->setTranslatesAutoresizingMaskIntoConstraints(false);
    emptyImageView->setImage(platform::media::Image::named("wait_match_no_records"));
    emptyLabel = View::make<platform::ui::Label>();
    emptyLabel->setTranslatesAutoresizingMaskIntoConstraints(false);
    emptyLabel->setText(kEmptyText);
    emptyLabel->setFont(QVFont::fontSize(14));
    emptyLabel->setTextColor(QVColor::colorWithValue(0xFF999999));
    emptyLabel->setTextAlignment(platform::ui::TextAlignment::Center);
    content->addSubview(emptyImageView);
    content->addSubview(emptyLabel);
    // Class 3 has no case of its own and gives the default, 63. The constraint is kept in a field
    // so that awakeFromNib can change its constant later without adding a second, conflicting one.
    listItemTopLayoutConstraint = LayoutConstraint::constraintWithItem(
        emptyImageView, LayoutAttribute::Top, LayoutRelation::Equal, content, LayoutAttribute::Top,
        1, listItemTopForScreenSizeType(3));
    // The width and height constraints have no second item, so their constant is the size itself,
    // 100 by 100. With a top distance of 63 the label begins at 63 + 100 + 10 = 173.
    content->addConstraints(
        {listItemTopLayoutConstraint,
         LayoutConstraint::constraintWithItem(emptyImageView, LayoutAttribute::CenterX,
                                              LayoutRelation::Equal, content,
                                              LayoutAttribute::CenterX, 1, 0),
         LayoutConstraint::constraintWithItem(emptyImageView, LayoutAttribute::Width,
                                              LayoutRelation::Equal, nullptr,
                                              LayoutAttribute::NotAnAttribute, 0, 100),
         LayoutConstraint::constraintWithItem(emptyImageView, LayoutAttribute::Height,
                                              LayoutRelation::Equal, nullptr,
                                              LayoutAttribute::NotAnAttribute, 0, 100),
         LayoutConstraint::constraintWithItem(emptyLabel, LayoutAttribute::Top,
                                              LayoutRelation::Equal, emptyImageView,
                                              LayoutAttribute::Bottom, 1, 10),
         LayoutConstraint::constraintWithItem(emptyLabel, LayoutAttribute::Leading,
                                              LayoutRelation::Equal, content,
                                              LayoutAttribute::Leading, 1, 0),
         LayoutConstraint::constraintWithItem(emptyLabel, LayoutAttribute::Trailing,
                                              LayoutRelation::Equal, content,
                                              LayoutAttribute::Trailing, 1, 0)});
}

void QVHomeWaitToBeMatchHaveNoRecordsCell::awakeFromNib() {
    listItemTopLayoutConstraint->setConstant(
        listItemTopForScreenSizeType(static_cast<long>(QVDeviceInfo::deviceScreenSizeType())));
}

// Classes 3 and 5, and any value not listed, share the default of 63.
double QVHomeWaitToBeMatchHaveNoRecordsCell::listItemTopForScreenSizeType(long screenSizeType) {
    switch (screenSizeType) {
        case 1:
            return 15;
        case 2:
            return 20;
        case 4:
            return 83;
        default:
            return 63;
    }
}

double QVHomeWaitToBeMatchHaveNoRecordsCell::cellHeight() {
    // The short row still holds the content: 15 above the picture, 100 for it and a gap of 10 put
    // the label at 125 of 200.
    return QVDeviceInfo::deviceScreenSizeType() == KQVDeviceScreenSize4S ? 200 : 400;
}
