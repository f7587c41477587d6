#pragma once
// The rows of the trade record detail page: the three-step progress, the tip, one detail
// line, and the footer view shown under a trade in status 2. Each cell is made from its
// interface file, registered under its class name, which is also its reuse identifier.
// Server texts of a detail line are HTML and go through the safe subset renderer.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "QVBaseUI/QVTargetAction.h"
#include "QVTradeRecords/Model/QVTradeRecordsRecords.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/TableViewCell.h"

// Accepted, handling and finished, with the icons and lines between them.
class QVTradeRecordProgressCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVTradeRecordProgressCell";
    static constexpr std::uint32_t kGreyColor = 0xFF777777;
    static constexpr std::uint32_t kDarkColor = 0xFF333333;

    explicit QVTradeRecordProgressCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    // The icon row's top and the line widths by screen class.
    void awakeFromNib();
    static void registerNib();
    // ceil(150 × width scale).
    static double cellHeight();

    void setItem(const std::shared_ptr<QVTradeRecordDetailProgressItem>& item);
    void handleUIStyle(const QVTradeRecordDetailProgressItem& item);
    std::shared_ptr<QVTradeRecordDetailProgressItem> item() const { return item_; }

    std::shared_ptr<platform::ui::Label> acceptedTitleLabel() const { return acceptedTitleLabel_; }
    std::shared_ptr<platform::ui::Label> acceptedDateLabel() const { return acceptedDateLabel_; }
    std::shared_ptr<platform::ui::Label> handleTitleLabel() const { return handleTitleLabel_; }
    std::shared_ptr<platform::ui::Label> handleDateLabel() const { return handleDateLabel_; }
    std::shared_ptr<platform::ui::Label> finishedTitleLabel() const { return finishedTitleLabel_; }
    std::shared_ptr<platform::ui::Label> finishedDateLabel() const { return finishedDateLabel_; }
    std::shared_ptr<platform::ui::ImageView> acceptedImageView() const {
        return acceptedImageView_;
    }
    std::shared_ptr<platform::ui::ImageView> acceptHandleLineImageView() const {
        return acceptHandleLineImageView_;
    }
    std::shared_ptr<platform::ui::ImageView> handleImageView() const { return handleImageView_; }
    std::shared_ptr<platform::ui::ImageView> handleFinishedLineImageView() const {
        return handleFinishedLineImageView_;
    }
    std::shared_ptr<platform::ui::ImageView> finisheddImageView() const {
        return finisheddImageView_;
    }
    platform::ui::LayoutConstraintPtr imageViewTopConstraint() const {
        return imageViewTopConstraint_;
    }
    platform::ui::LayoutConstraintPtr lineImageViewWidthConstraint() const {
        return lineImageViewWidthConstraint_;
    }

  private:
    void applyDefaultDrawing();

    std::shared_ptr<QVTradeRecordDetailProgressItem> item_;
    std::shared_ptr<platform::ui::Label> acceptedTitleLabel_, acceptedDateLabel_;
    std::shared_ptr<platform::ui::Label> handleTitleLabel_, handleDateLabel_;
    std::shared_ptr<platform::ui::Label> finishedTitleLabel_, finishedDateLabel_;
    std::shared_ptr<platform::ui::ImageView> acceptedImageView_, acceptHandleLineImageView_;
    std::shared_ptr<platform::ui::ImageView> handleImageView_, handleFinishedLineImageView_;
    std::shared_ptr<platform::ui::ImageView> finisheddImageView_;
    std::shared_ptr<platform::ui::ImageView> secondLineImageView_;
    platform::ui::LayoutConstraintPtr imageViewTopConstraint_;
    platform::ui::LayoutConstraintPtr lineImageViewWidthConstraint_;
    platform::ui::LayoutConstraintPtr secondLineWidthConstraint_;
};

// The tip above the detail lines.
class QVTradeRecordWithdrawTipCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVTradeRecordWithdrawTipCell";
    explicit QVTradeRecordWithdrawTipCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    static void registerNib();
    // 22 + the tip's height at 12 pt in the screen width − 58 (at least 13, rounded up).
    static double cellHeight(const std::string& tip);

    std::shared_ptr<platform::ui::Label> tipLabel() const { return tipLabel_; }

  private:
    std::shared_ptr<platform::ui::Label> tipLabel_;
};

// One detail line: title on the left, a description or a look-at-details button on the
// right, an optional bank icon, a separator under it.
class QVTradeRecordDetailsCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVTradeRecordDetailsCell";
    explicit QVTradeRecordDetailsCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    static void registerNib();
    // 44 on a screen at most 480 high, else 50.
    static double cellHeight();

    void setItem(const std::shared_ptr<QVTradeRecordDetailListItem>& item);
    std::shared_ptr<QVTradeRecordDetailListItem> item() const { return item_; }
    void handleTradeRecordLookDetailEvent(QVSender sender);

    const std::function<void()>& tradeRecordDetailCompletionBlock() const {
        return tradeRecordDetailCompletionBlock_;
    }
    void setTradeRecordDetailCompletionBlock(std::function<void()> block) {
        tradeRecordDetailCompletionBlock_ = std::move(block);
    }

    std::shared_ptr<platform::ui::Label> leftTitleLabel() const { return leftTitleLabel_; }
    std::shared_ptr<platform::ui::ImageView> bankImageView() const { return bankImageView_; }
    std::shared_ptr<platform::ui::Label> rightDescriptionLabel() const {
        return rightDescriptionLabel_;
    }
    std::shared_ptr<platform::ui::View> rightLookDetailsView() const {
        return rightLookDetailsView_;
    }
    std::shared_ptr<platform::ui::Label> rightLookDetailsLabel() const {
        return rightLookDetailsLabel_;
    }
    std::shared_ptr<platform::ui::Button> detailClickButton() const { return detailClickButton_; }
    std::shared_ptr<platform::ui::ImageView> lineImageView() const { return lineImageView_; }
    platform::ui::AttributedString& titleMutableAttributeString() {
        return titleMutableAttributeString_;
    }
    platform::ui::AttributedString& descriptionMutableAttributeString() {
        return descriptionMutableAttributeString_;
    }

  private:
    void loadIcon(const std::string& url);

    std::shared_ptr<QVTradeRecordDetailListItem> item_;
    std::function<void()> tradeRecordDetailCompletionBlock_;
    std::shared_ptr<platform::ui::Label> leftTitleLabel_;
    std::shared_ptr<platform::ui::ImageView> bankImageView_;
    std::shared_ptr<platform::ui::Label> rightDescriptionLabel_;
    std::shared_ptr<platform::ui::View> rightLookDetailsView_;
    std::shared_ptr<platform::ui::Label> rightLookDetailsLabel_;
    std::shared_ptr<platform::ui::Button> detailClickButton_;
    std::shared_ptr<platform::ui::ImageView> lineImageView_;
    platform::ui::AttributedString titleMutableAttributeString_;
    platform::ui::AttributedString descriptionMutableAttributeString_;
};

// The table footer of a trade in status 2; no behaviour of its own.
class QVTradeRecordDetailsFooterView : public platform::ui::View {
  public:
    static constexpr const char* kNibName = "QVTradeRecordDetailsFooterView";
    using platform::ui::View::View;
    void init() override;
    static void registerNib();
};
