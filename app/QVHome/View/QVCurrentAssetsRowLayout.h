#pragma once
// QVCurrentAssetsRowLayout
// The pieces the rows of the current-assets list, its filter and the filter's result page
// are built from: the row's frame and background, the labels placed by frame, the entry
// layout (title and date on the left, the amount on the right, a hairline below) and the
// look of the category grid, which the filter row and the result page's sheet share.
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "QVBaseUI/QVTagView/QVTagView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/View.h"

class QVCurrentAssetsRowLayout {
  public:
    // Title, date and amount of an entry row.
    struct EntryLabels {
        std::shared_ptr<platform::ui::Label> title;
        std::shared_ptr<platform::ui::Label> date;
        std::shared_ptr<platform::ui::Label> amount;
    };

    // Makes the cell `width` × height, unselectable, its content view as large with the
    // background; returns the content view. Subviews are placed against this width and
    // follow the cell's later width through their masks.
    static std::shared_ptr<platform::ui::View> prepareCell(platform::ui::TableViewCell& cell,
                                                           double width, double height,
                                                           std::uint32_t background);
    // A label with the font size and colour, added to parent.
    static std::shared_ptr<platform::ui::Label> label(
        const std::shared_ptr<platform::ui::View>& parent, const platform::ui::Rect& frame,
        double size, std::uint32_t colour, const std::string& identifier);
    // The entry labels of a 60-high row `width` wide, with their identifiers.
    static EntryLabels addEntryLabels(const std::shared_ptr<platform::ui::View>& content,
                                      double width, const std::string& titleIdentifier,
                                      const std::string& dateIdentifier,
                                      const std::string& amountIdentifier);
    // The hairline along the bottom of a row, 15 points in from the left.
    static void addSeparator(const std::shared_ptr<platform::ui::View>& content, double width,
                             double height);
    // The category grid's tags: equal widths, 30 high, tighter on narrow screens, gold
    // when selected.
    static void styleTagView(QVTagView& tagView, double width);
};
