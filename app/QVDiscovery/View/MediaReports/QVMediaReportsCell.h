#pragma once
// QVMediaReportsCell
// One article of the media reports: picture, title, summary, source and date. An empty
// field leaves its label or picture as it was. 90 points high. Main thread only.

#include <memory>

#include "QVDiscovery/Model/MediaReports/QVMediaReportsRequests.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

class QVMediaReportsCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVMediaReportsCell";
    explicit QVMediaReportsCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    static void registerNib();
    static double cellHeight() { return 90; }

    void setDiscoveryOperationInfo(std::shared_ptr<QVDiscoveryOperationInfo> info);
    std::shared_ptr<QVDiscoveryOperationInfo> discoveryOperationInfo() const {
        return discoveryOperationInfo_;
    }

    std::shared_ptr<platform::ui::ImageView> iconImageView;
    std::shared_ptr<platform::ui::Label> titleUILabel;
    std::shared_ptr<platform::ui::Label> summaryLabel;
    std::shared_ptr<platform::ui::Label> sourceLabel;
    std::shared_ptr<platform::ui::Label> dateLabel;
    std::shared_ptr<platform::ui::ImageView> lineImageView;

  private:
    std::shared_ptr<QVDiscoveryOperationInfo> discoveryOperationInfo_;
};
