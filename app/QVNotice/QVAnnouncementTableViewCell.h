#pragma once
// One row of the announcement list (75 points): avatar, "name and position" title, body
// text, time and the pin mark of pinned notices. Read notices are dimmed.
//
// Main thread only.

#include <memory>
#include <string>

#include "QVNotice/QVAnnouncementModel.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

inline constexpr const char KQVAnnouncementTableViewCellIdentifier[] =
    "QVAnnouncementTableViewCell";

class QVAnnouncementTableViewCell : public platform::ui::TableViewCell {
  public:
    QVAnnouncementTableViewCell();
    void init() override;
    void layoutSubviews() override;

    static double cellHeight() { return 75; }
    void setAnnouncementItem(const std::shared_ptr<QVAnnouncementItem>& item);
    // Makes the interface file "QVAnnouncementTableViewCell" known to cellFromIdentifier.
    static void registerInterfaceFile();

    std::shared_ptr<QVAnnouncementItem> announcementItem() const { return announcementItem_; }
    std::shared_ptr<platform::ui::ImageView> headImageView() const { return headImageView_; }
    std::shared_ptr<platform::ui::Label> titleLabel() const { return titleLabel_; }
    std::shared_ptr<platform::ui::Label> contentLabel() const { return contentLabel_; }
    std::shared_ptr<platform::ui::Label> timeLabel() const { return timeLabel_; }
    std::shared_ptr<platform::ui::Label> stickImageView() const { return stickImageView_; }
    double titleLeadingConstraint() const { return titleLeadingConstraint_; }

  private:
    std::shared_ptr<QVAnnouncementItem> announcementItem_;
    std::shared_ptr<platform::ui::ImageView> headImageView_;
    std::shared_ptr<platform::ui::Label> titleLabel_, contentLabel_, timeLabel_;
    // The pin mark; a small text badge stands in for the pin picture.
    std::shared_ptr<platform::ui::Label> stickImageView_;
    double titleLeadingConstraint_ = 14;
};
