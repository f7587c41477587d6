#pragma once
// The About page's cells. QVAboutCell is one row: icon, title and a disclosure arrow; the
// version row ("版本更新") shows "当前版本<short version>" instead of the arrow and the
// pending-update dot while a newer version has not been seen. QVAboutHeadCell is the
// header picture with the app's name.
//
// Main thread only.

#include <memory>
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

// The title of the version row.
inline constexpr const char KQVAboutVersionUpdateTitle[] = "版本更新";

class QVAboutCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVAboutCell";

    explicit QVAboutCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    void layoutSubviews() override;

    static double cellHeight() { return 50; }
    void setupIconImage(const std::string& iconImageName, const std::string& titleText);

    std::shared_ptr<platform::ui::ImageView> iconImageView() const { return iconImageView_; }
    std::shared_ptr<platform::ui::Label> titleLabel() const { return titleLabel_; }
    std::shared_ptr<platform::ui::Label> versionLabel() const { return versionLabel_; }
    std::shared_ptr<platform::ui::View> redTipView() const { return redTipView_; }
    std::shared_ptr<platform::ui::ImageView> arrowImageView() const { return arrowImageView_; }
    std::shared_ptr<platform::ui::View> lineView() const { return lineView_; }

  private:
    std::shared_ptr<platform::ui::ImageView> iconImageView_;
    std::shared_ptr<platform::ui::Label> titleLabel_;
    std::shared_ptr<platform::ui::Label> versionLabel_;
    std::shared_ptr<platform::ui::View> redTipView_;
    std::shared_ptr<platform::ui::ImageView> arrowImageView_;
    std::shared_ptr<platform::ui::View> lineView_;
};

class QVAboutHeadCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVAboutHeadCell";

    explicit QVAboutHeadCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    void layoutSubviews() override;

    // 190 on screen-size classes 1 and 2, 255 on class 4, 215 otherwise.
    static double cellHeight();
    // The picture's side margins: 105 on classes 1 and 2.
    double leftContraint() const { return sideConstraint_; }
    double rightContraint() const { return sideConstraint_; }

  private:
    double sideConstraint_ = 0;
    std::shared_ptr<platform::ui::ImageView> logoImageView_;
    std::shared_ptr<platform::ui::Label> nameLabel_;
};
