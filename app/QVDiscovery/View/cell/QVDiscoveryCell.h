#pragma once
// QVDiscoveryCell
// One event of the discovery table: a picture with rounded corners, the title and the
// summary; an empty text leaves its picture or label as it was. The screen hides the bottom
// line of the table's last row. The row's height follows the screen width. Main thread only.

#include <memory>

#include "QVDiscovery/Model/QVDiscoveryRequests.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

class QVDiscoveryCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVDiscoveryCell";
    explicit QVDiscoveryCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    void layoutSubviews() override;
    static void registerNib();
    static double cellHeight();
    // The picture's height.
    static double imageHeight();

    void setDiscoveryItem(std::shared_ptr<QVDiscoveryItem> item);
    std::shared_ptr<QVDiscoveryItem> discoveryItem() const { return discoveryItem_; }

    std::shared_ptr<platform::ui::ImageView> itemImageView;
    std::shared_ptr<platform::ui::Label> itemTitleLabel;
    std::shared_ptr<platform::ui::Label> itemSubTitleLabel;
    std::shared_ptr<platform::ui::View> itemHLineView;

  private:
    std::shared_ptr<QVDiscoveryItem> discoveryItem_;
};
