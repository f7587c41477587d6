#pragma once
// The WeChat account a phone is being bound to: its picture, title and description. The
// first row of login step one in binding mode, and of login step two there. Made from its
// interface file "QVRegistPhotoCell"; main thread only.

#include <memory>
#include <string>

#include "QVLogin/QVThirdPartyLogin/QVThirdPartyBindItem.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/TableViewCell.h"

class QVRegistPhotoCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVRegistPhotoCell";
    explicit QVRegistPhotoCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    static void registerNib();
    static double cellHeight();

    // Title and description from the item; the picture from its address, with the
    // "defaultHeadPicture" placeholder until it arrives. A failed address is tried again
    // on the next configuration.
    void setThirdPartyBindItem(const QVThirdPartyBindItem& item);

    std::shared_ptr<platform::ui::ImageView> bindHeadImageView;
    std::shared_ptr<platform::ui::Label> bindTitleLabel;
    std::shared_ptr<platform::ui::Label> bindDescriptionLabel;
    platform::ui::LayoutConstraintPtr headImageViewTopConstraint;
    platform::ui::LayoutConstraintPtr descriptionLabelTopConstraint;
    platform::ui::LayoutConstraintPtr titleLabelCenterYConstraint;
};
