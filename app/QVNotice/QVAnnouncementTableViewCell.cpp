/*
 * Draws one notice. init builds the subviews once, setAnnouncementItem fills them and picks
 * colours, dimming and the title's indent, and layoutSubviews then places them from that indent
 * and the width of the time text. Cells are reused, so whatever one row changes the next must set
 * again.
 */
#include "QVNotice/QVAnnouncementTableViewCell.h"

#include <algorithm>
#include <cmath>

#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "platform/media/Image.h"
#include "platform/ui/Font.h"

namespace ui = platform::ui;

namespace {
constexpr double kAvatar = 40, kAvatarX = 14;
}

QVAnnouncementTableViewCell::QVAnnouncementTableViewCell()
    : ui::TableViewCell(ui::TableViewCellStyle::Default, KQVAnnouncementTableViewCellIdentifier) {}

void QVAnnouncementTableViewCell::init() {
    ui::TableViewCell::init();
    auto selected = platform::ui::View::make<ui::View>();
    selected->setBackgroundColor(QVColor::colorWithValue(0xFFF2F2F2));
    setSelectedBackgroundView(selected);

    headImageView_ =
        platform::ui::View::make<ui::ImageView>(ui::Rect{kAvatarX, 12, kAvatar, kAvatar});
    // Half the side, 20, turns the square avatar into a circle, provided clipping is on.
    headImageView_->layer().setCornerRadius(kAvatar / 2);
    headImageView_->setClipsToBounds(true);
    stickImageView_ = platform::ui::View::make<ui::Label>(ui::Rect{0, 12, 28, 16});
    stickImageView_->setText("置顶");
    stickImageView_->setFont(ui::Font::systemFont(10));
    stickImageView_->setTextColor(QVColor::colorWithValue(0xFFFF5A5A));
    stickImageView_->setHidden(true);
    titleLabel_ = platform::ui::View::make<ui::Label>();
    titleLabel_->setFont(ui::Font::systemFont(14));
    contentLabel_ = platform::ui::View::make<ui::Label>();
    contentLabel_->setFont(ui::Font::systemFont(13));
    timeLabel_ = platform::ui::View::make<ui::Label>();
    timeLabel_->setFont(ui::Font::systemFont(11));
    timeLabel_->setTextColor(QVColor::colorWithValue(0xFF999999));
    for (const auto& v : std::vector<std::shared_ptr<ui::View>>{
             headImageView_, stickImageView_, titleLabel_, contentLabel_, timeLabel_})
        contentView()->addSubview(v);
}

void QVAnnouncementTableViewCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const double w = bounds().size.width;
    // Gives 14 + 40 + 14 = 68 for a normal row and 14 + 40 + 45 = 99 for a pinned one, which
    // clears the badge that spans 66 to 94.
    const double left = kAvatarX + kAvatar + titleLeadingConstraint_;
    stickImageView_->setFrame({kAvatarX + kAvatar + 12, 12, 28, 16});
    // The time takes what its text needs at the right, the name and position the rest: on a
    // 320-point phone a fixed 100-point box left the name cut short.
    const double timeWidth = std::min(100.0, std::ceil(timeLabel_->sizeThatFits({100, 20}).width));
    // In a very narrow cell the time never starts left of the title; the title's width would then
    // be -6 and is held at 0.
    const double timeX = std::max(left, w - 14 - timeWidth);
    titleLabel_->setFrame({left, 10, std::max(0.0, timeX - 6 - left), 20});
    timeLabel_->setFrame({timeX, 10, timeWidth, 20});
    // Ignores the indent, so the body of pinned and normal rows lines up at 68. At a width of 320
    // it is 238 wide and ends at 306, leaving 14 on the right.
    contentLabel_->setFrame({kAvatarX + kAvatar + 14, 36, std::max(0.0, w - kAvatar - 42), 28});
}

void QVAnnouncementTableViewCell::setAnnouncementItem(
    const std::shared_ptr<QVAnnouncementItem>& item) {
    announcementItem_ = item;
    // With null the labels keep what they showed.
    if (!item) return;
    const bool pinned = item->stickStatus == 1;
    const auto dark = QVColor::colorWithValue(0xFF333333);
    // Read and unpinned rows go grey with a half-transparent avatar; pinned ones keep dark text
    // and fade as a whole once read. The badge's alpha is set in the second branch alone, since
    // the first hides it.
    if (item->isRead && !pinned) {
        titleLabel_->setTextColor(QVColor::colorWithValue(0xFFCCCCCC));
        contentLabel_->setTextColor(QVColor::colorWithValue(0xFFCCCCCC));
        timeLabel_->setTextColor(QVColor::colorWithValue(0xFF999999));
        headImageView_->setAlpha(0.5);
        for (const auto& l : {titleLabel_, contentLabel_, timeLabel_}) l->setAlpha(1);
    } else {
        titleLabel_->setTextColor(dark);
        contentLabel_->setTextColor(dark);
        const double alpha = item->isRead ? 0.5 : 1;
        for (const auto& l : {titleLabel_, contentLabel_, timeLabel_, stickImageView_})
            l->setAlpha(alpha);
        headImageView_->setAlpha(alpha);
    }
    stickImageView_->setHidden(!pinned);
    titleLeadingConstraint_ = pinned ? 45 : 14;
    setBackgroundColor(pinned ? QVColor::colorWithValue(0xFFF5F5F5) : ui::Color::clear());
    // The avatar's download is left to the image cache; the placeholder shows meanwhile.
    headImageView_->setImage(platform::media::Image::named("defaultHeadPicture"));
    titleLabel_->setText(item->nameAndPosition);
    contentLabel_->setText(item->content);
    timeLabel_->setText(item->time);
    // The indent and the time text both feed layoutSubviews, so the frames have to be worked out
    // again.
    setNeedsLayout();
}

void QVAnnouncementTableViewCell::registerInterfaceFile() {
    // Makes repeated calls harmless; the list screen calls this on every load.
    if (QVBaseUICommon::hasNib(KQVAnnouncementTableViewCellIdentifier)) return;
    QVBaseUICommon::registerNib(KQVAnnouncementTableViewCellIdentifier, [] {
        return std::vector<std::shared_ptr<ui::View>>{
            ui::View::make<QVAnnouncementTableViewCell>()};
    });
}
