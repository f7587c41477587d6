#pragma once
// QVTakePhotoCell
// The one row of the photo-review screens: what to photograph, the holder's name and ID
// number, the photo and the take-photo button (both wired by the host), and a tip. With the
// card change's user info it shows the change's texts; without it the laid-out ones. The
// cell keeps no data of its own. Made from its interface file "QVTakePhotoCell".
//
// Main thread only. Name and ID number are shown as the host passes them, never logged.

#include <memory>
#include <optional>
#include <string>

#include "QVCommonUI/QVCommonButton/QVCommonButton.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/TableViewCell.h"

class QVTakePhotoCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVTakePhotoCell";
    // The laid-out description (used without user info); its two spans are coloured.
    static const char* const kLaidOutDescription;
    static constexpr const char* kChangeCardDescription =
        "请手持新银行卡和身份证拍照，您所提交的照片我们仅作身份验证使用。";
    static constexpr const char* kChangeCardBottomTip =
        "请保证身份证在照片中完整、清晰，反光、模糊、不完整的照片，将对您的绑卡成功率产生影响。";

    explicit QVTakePhotoCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    void layoutSubviews() override;
    static void registerNib();

    // By screen-size class: 583/585 on classes 1 and 2, 665/650 on class 4, else 616/600
    // (with / without user info).
    static double cellHeight(const std::optional<std::string>& userInfo);
    void setupTakePhotoCellEvent(const std::optional<std::string>& userInfo,
                                 const std::optional<std::string>& name,
                                 const std::optional<std::string>& identityCard);

    std::shared_ptr<platform::ui::Label> stepFourLabel;
    std::shared_ptr<platform::ui::Label> headDescriptionLabel;
    std::shared_ptr<platform::ui::Label> nameIDLabel;
    std::shared_ptr<platform::ui::ImageView> photoImageView;
    std::shared_ptr<QVCommonButton> takePhotoButton;
    std::shared_ptr<platform::ui::View> middleContentView;
    std::shared_ptr<platform::ui::Label> bottomTipLabel;
    platform::ui::LayoutConstraintPtr topConstraint;
    platform::ui::LayoutConstraintPtr leftConstraint;
    platform::ui::LayoutConstraintPtr rightConstraint;
};
