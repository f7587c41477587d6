/*
 * Declares rows that keep a shared reference to the model object they were given, next to the
 * views they fill from it. A screen asks the static height functions for row sizes, which needs no
 * cell, then makes a cell, runs init(), sets its blocks and passes in the data. Many views are
 * exposed through accessors that return the live objects, so the screen can write texts and switch
 * visibility itself where a cell has no setter for it. The management page's list cell is also the
 * data source and delegate of the table it contains.
 */
#pragma once
// The rows of the automatic turn-in screens:
//  - QVAutoTurnInCell: the form's one row (the day box, the amount per period, the pay-way
//    box or the prompt to bind a card, the card warning, the agreement box and title, the
//    confirm button);
//  - QVTurnInTopCell and QVTurnInWayCell: the pay-way sheet's head row and pay-way rows;
//  - QVManageTurnInDetailCell (the next turn-in with a restriction notice),
//    QVManageAutoTurnInListCell (totals and the records, a table of its own) and
//    QVManageAutoTurnInRecordCell: the management page's cards.
// Cells report taps through blocks their screen sets; a tap whose block is not set does
// nothing. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "QVBaseUI/QVTargetAction.h"
#include "QVDreamPlan/Model/ProtocolModel/QVAutoTurnIn/QVAutoTurnInRequests.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

// A declaration is enough for a shared_ptr member and its accessor. Code that calls methods on
// confirmButton() or converts it to a base type has to include the button's own header.
class QVCommonButton;

inline constexpr const char KQVAutoTurnInWeeklyAmountTitle[] = "每周自动转入金额(元)";
inline constexpr const char KQVAutoTurnInMonthlyAmountTitle[] = "每月自动转入金额(元)";
// init() puts this title on the button. The modify variant below is not applied by the cell; it
// can be set through confirmButton().
inline constexpr const char KQVAutoTurnInConfirmTitle[] = "确 定";
inline constexpr const char KQVAutoTurnInModifyConfirmTitle[] = "确 定 修 改";

// turnInBlock's argument.
enum QVAutoTurnInCellEvent : std::uint64_t {
    // The block receives these as plain 64-bit numbers, so a receiver compares against the
    // enumerators and should ignore values it does not know.
    QVAutoTurnInCellEventProtocol = 1,
    QVAutoTurnInCellEventConfirm = 2,
};

// The form combines two kinds of state: what the screen pushes in (bank status, setting info,
// texts through accessors) and what the user changes here, which is only the agreement box. The
// confirm button depends on both. The day, amount, achievement and pay-way texts are not filled by
// a setter of this class.
class QVAutoTurnInCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kIdentifier = "QVAutoTurnInCell";
    using platform::ui::TableViewCell::TableViewCell;
    void init() override;
    void layoutSubviews() override;
    // Depends on the device only, not on the content, so hiding the card warning does not shorten
    // the row. layoutSubviews() uses the same function for the card, so the table has to give the
    // row this height.
    static double cellHeight();

    // Setting it re-evaluates the confirm button.
    std::uint64_t bankStatus() const { return bankStatus_; }
    void setBankStatus(std::uint64_t status);
    // Fills the turn-in title, the agreement title and the amount caption.
    std::shared_ptr<QVAutoTurnInSettingInfoParser> turnInSettingInfoParser() const {
        return settingInfo_;
    }
    // Null replaces the stored parser but leaves the texts as they were.
    void setTurnInSettingInfoParser(std::shared_ptr<QVAutoTurnInSettingInfoParser> parser);
    // The confirm button is enabled exactly when bankStatus is not 2 and the agreement box
    // is in its normal (accepted) state.
    void checkButtonStatus();

    const std::function<void()>& showDatePickerBlock() const { return showDatePickerBlock_; }
    const std::function<void()>& chooseTurnInWayBlock() const { return chooseTurnInWayBlock_; }
    // Setting a block replaces the earlier one, and an empty function switches that tap off. The
    // cell keeps the block, so a screen that holds the cell should capture itself weakly.
    void setShowDatePickerBlock(std::function<void()> b) { showDatePickerBlock_ = std::move(b); }
    void setChooseTurnInWayBlock(std::function<void()> b) { chooseTurnInWayBlock_ = std::move(b); }
    void setTurnInBlock(std::function<void(std::uint64_t)> b) { turnInBlock_ = std::move(b); }

    // The button actions end here, and the methods can also be called directly with the same
    // effect. None of them uses the sender.
    void handleShowDatePickerController(QVSender sender);
    void handleChooseTurnInWay(QVSender sender);
    void handleJumpToProtocolEvent(QVSender sender);
    void handleConfirmEvent(QVSender sender);
    void handleCheckBoxBtnEvent(QVSender sender);

    std::shared_ptr<platform::ui::Label> turnInTitleLabel() const { return turnInTitleLabel_; }
    std::shared_ptr<platform::ui::Button> turnInDateTextField() const { return dateBox_; }
    // Returns the day text inside the date box. The text of the pay way is in bankCardLabel().
    std::shared_ptr<platform::ui::Label> autoTurnInWayLabel() const { return dayLabel_; }
    std::shared_ptr<platform::ui::Label> autoTurnInTipsLabel() const { return amountTipsLabel_; }
    std::shared_ptr<platform::ui::Label> autoTurnInAmountLabel() const { return amountLabel_; }
    std::shared_ptr<platform::ui::Label> anticipateAchieveDreamTipLabel() const {
        return achieveLabel_;
    }
    // This and turnInDateTextField() return buttons, not editable fields: they react to a tap, and
    // the text shown is in a label inside them.
    std::shared_ptr<platform::ui::Button> turnInWayTextField() const { return wayBox_; }
    std::shared_ptr<platform::ui::View> bankCardView() const { return bankCardView_; }
    std::shared_ptr<platform::ui::ImageView> bankCardImageView() const {
        return bankCardImageView_;
    }
    std::shared_ptr<platform::ui::Label> bankCardLabel() const { return bankCardLabel_; }
    std::shared_ptr<platform::ui::Label> notBindCardView() const { return notBindCardView_; }
    std::shared_ptr<platform::ui::ImageView> tipsWarningImageView() const {
        return tipsWarningImageView_;
    }
    std::shared_ptr<platform::ui::Label> tipsWarningLabel() const { return tipsWarningLabel_; }
    std::shared_ptr<platform::ui::Button> checkBoxButton() const { return checkBoxButton_; }
    // The agreement title is a button's title, so it is changed with setTitle() for the normal
    // state, as setTurnInSettingInfoParser() does.
    std::shared_ptr<platform::ui::Button> protocolNameLabel() const { return protocolButton_; }
    std::shared_ptr<QVCommonButton> confirmButton() const { return confirmButton_; }
    std::shared_ptr<platform::ui::View> backgroundContainView() const { return container_; }
    // Shows or hides the card warning (the pay way is the bank card).
    void setWarningVisible(bool visible);
    // The chosen way's picture: the server's, or the app's own for a way sent without one
    // (the slot never stays empty).
    void setWayIcon(const std::string& url, bool bankCard);

  private:
    // Only the value 2 blocks confirming. The starting value 0 therefore counts as allowed until
    // the screen sets something else.
    std::uint64_t bankStatus_ = 0;
    std::shared_ptr<QVAutoTurnInSettingInfoParser> settingInfo_;
    std::function<void()> showDatePickerBlock_;
    std::function<void()> chooseTurnInWayBlock_;
    std::function<void(std::uint64_t)> turnInBlock_;
    std::shared_ptr<platform::ui::View> container_;
    std::shared_ptr<platform::ui::Label> turnInTitleLabel_;
    std::shared_ptr<platform::ui::Label> dayCaptionLabel_;
    std::shared_ptr<platform::ui::Button> dateBox_;
    std::shared_ptr<platform::ui::Label> dayLabel_;
    std::shared_ptr<platform::ui::Label> amountTipsLabel_;
    std::shared_ptr<platform::ui::Label> amountLabel_;
    std::shared_ptr<platform::ui::Label> achieveLabel_;
    std::shared_ptr<platform::ui::Label> wayCaptionLabel_;
    // Holds both bankCardView_ and notBindCardView_, laid over each other; one of the two has to
    // be hidden.
    std::shared_ptr<platform::ui::Button> wayBox_;
    std::shared_ptr<platform::ui::View> bankCardView_;
    std::shared_ptr<platform::ui::ImageView> bankCardImageView_;
    std::shared_ptr<platform::ui::Label> bankCardLabel_;
    std::shared_ptr<platform::ui::Label> notBindCardView_;
    std::shared_ptr<platform::ui::ImageView> tipsWarningImageView_;
    std::shared_ptr<platform::ui::Label> tipsWarningLabel_;
    std::shared_ptr<platform::ui::Button> checkBoxButton_;
    std::shared_ptr<platform::ui::Button> protocolButton_;
    std::shared_ptr<QVCommonButton> confirmButton_;
};

// Carries no data of its own: a fixed title and a close button, whose tap goes through
// hideActionSheetClicked() to the block. Closing the sheet is left to that block.
class QVTurnInTopCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kIdentifier = "QVTurnInTopCell";
    using platform::ui::TableViewCell::TableViewCell;
    void init() override;
    void layoutSubviews() override;
    // The title and the button take their full height from this value, so a row of another height
    // would leave them off centre.
    static double cellHeight() { return 50; }
    void setTopCellCloseBlock(std::function<void()> b) { topCellCloseBlock_ = std::move(b); }
    void hideActionSheetClicked(QVSender sender);
    std::shared_ptr<platform::ui::Button> closeButton() const { return closeButton_; }

  private:
    std::function<void()> topCellCloseBlock_;
    std::shared_ptr<platform::ui::Label> titleLabel_;
    std::shared_ptr<platform::ui::Button> closeButton_;
};

// Shows one pay way in one of two looks, available or not, chosen in setPaymentInfo(). The row
// height is not derived from the cell's own data: the table picks it, and layoutSubviews() adapts
// to the bounds it gets.
class QVTurnInWayCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kIdentifier = "QVTurnInWayCell";
    using platform::ui::TableViewCell::TableViewCell;
    void init() override;
    void layoutSubviews() override;
    // 72 when every pay way is available, 77 with room for a reason line.
    static double cellHeightWithPaymentAvailableStatus(bool isAvailable) {
        // The extra 5 matter for the reason line, which is placed 22 above the bottom: at 77 it
        // starts at 55, right below the number line that ends at 54, while at 72 it would start at
        // 50 and overlap it.
        return isAvailable ? 72 : 77;
    }
    std::shared_ptr<QVAutoTurnInPaymentInfo> paymentInfo() const { return paymentInfo_; }
    // Switches the row's touch handling as well as its look, so a row given an unavailable way
    // stops reacting until an available one is set.
    void setPaymentInfo(std::shared_ptr<QVAutoTurnInPaymentInfo> info);

    std::shared_ptr<platform::ui::ImageView> bankImageView() const { return bankImageView_; }
    std::shared_ptr<platform::ui::Label> paymentTitleLabel() const { return paymentTitleLabel_; }
    std::shared_ptr<platform::ui::Label> bankcardNumLabel() const { return bankcardNumLabel_; }
    std::shared_ptr<platform::ui::Label> paymentSubTitleLabel() const {
        return paymentSubTitleLabel_;
    }
    std::shared_ptr<platform::ui::ImageView> tipsImageView() const { return tipsImageView_; }
    std::shared_ptr<platform::ui::ImageView> arrowImageView() const { return arrowImageView_; }
    // Reads 3 for an available way and 0 for an unavailable one. It is a plain number added to the
    // top of the title and number lines in layoutSubviews(), not a constraint object.
    double paymentTitleTopLayoutConstraint() const { return titleTop_; }

  private:
    std::shared_ptr<QVAutoTurnInPaymentInfo> paymentInfo_;
    std::shared_ptr<platform::ui::ImageView> bankImageView_;
    std::shared_ptr<platform::ui::Label> paymentTitleLabel_;
    std::shared_ptr<platform::ui::Label> bankcardNumLabel_;
    std::shared_ptr<platform::ui::Label> paymentSubTitleLabel_;
    std::shared_ptr<platform::ui::ImageView> tipsImageView_;
    std::shared_ptr<platform::ui::ImageView> arrowImageView_;
    std::shared_ptr<platform::ui::View> lineImageView_;
    double titleTop_ = 3;
};

// Its two setters are independent: one fills the title and description, the other decides the
// notice and the vertical positions. They can be called in either order, and the screen should
// call both, since each touches only its own part.
class QVManageTurnInDetailCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kIdentifier = "QVManageTurnInDetailCell";
    using platform::ui::TableViewCell::TableViewCell;
    void init() override;
    void layoutSubviews() override;
    static double cellHeight();
    // The title, and the description with its "##" pieces coloured (gold, then grey).
    void setNextTurnInInfo(std::shared_ptr<QVAutoTurnInNextTurnInInfo> info);
    // The notice shows only for a restriction whose status is 1; null or another status hides it.
    // It also requests the layout pass that applies the new positions.
    void setRestrictionInfo(std::shared_ptr<QVDreamPlanForRestrictionItem> info);
    std::shared_ptr<QVAutoTurnInNextTurnInInfo> nextTurnInInfo() const { return nextInfo_; }
    std::shared_ptr<QVDreamPlanForRestrictionItem> restrictionInfo() const { return restriction_; }

    std::shared_ptr<platform::ui::Label> titleLabel() const { return titleLabel_; }
    std::shared_ptr<platform::ui::Label> descriptionLabel() const { return descriptionLabel_; }
    std::shared_ptr<platform::ui::ImageView> iconTipsImageView() const { return iconTips_; }
    std::shared_ptr<platform::ui::Label> tipsLabel() const { return tipsLabel_; }
    std::shared_ptr<platform::ui::View> backgroundContainView() const { return container_; }
    // One of three values: 28 without a notice, 21 with one on a narrow phone, 16 with one on a
    // wider phone.
    double riLiImageViewTopConstraint() const { return riLiTop_; }
    double tipsLabelForHeightConstraint() const { return tipsHeight_; }
    double tipsImageViewForLeftConstraint() const { return tipsLeft_; }
    double tipLabelConstraint() const { return tipLabelGap_; }

  private:
    std::shared_ptr<QVAutoTurnInNextTurnInInfo> nextInfo_;
    std::shared_ptr<QVDreamPlanForRestrictionItem> restriction_;
    std::shared_ptr<platform::ui::View> container_;
    std::shared_ptr<platform::ui::ImageView> calendarImageView_;
    std::shared_ptr<platform::ui::Label> titleLabel_;
    std::shared_ptr<platform::ui::Label> descriptionLabel_;
    std::shared_ptr<platform::ui::ImageView> iconTips_;
    std::shared_ptr<platform::ui::Label> tipsLabel_;
    // These numbers are the inputs of layoutSubviews(). Their starting values match the state
    // without a notice, so the title and description are placed correctly even before
    // setRestrictionInfo() runs. Code that changes one must call setNeedsLayout().
    double riLiTop_ = 28;
    double tipsHeight_ = 15;
    double tipsLeft_ = 20;
    double tipLabelGap_ = 7;
    // Either 0 or 15; it is added to both the card and the tips label, so that the two grow
    // together.
    double extraHeight_ = 0;
};

// One record line, date on the left and amount on the right, used as a row of the table inside
// QVManageAutoTurnInListCell.
class QVManageAutoTurnInRecordCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kIdentifier = "QVManageAutoTurnInRecordCell";
    using platform::ui::TableViewCell::TableViewCell;
    void init() override;
    void layoutSubviews() override;
    // The list cell returns this to its table as the row height, and the labels use it for their
    // own, so changing it here keeps both in step.
    static double cellHeight() { return 50; }
    // Unlike the other data setters that leave old texts on null, this one blanks the row.
    void setListInfo(std::shared_ptr<QVAutoTurnInRecordListInfo> info);
    std::shared_ptr<QVAutoTurnInRecordListInfo> listInfo() const { return listInfo_; }
    std::shared_ptr<platform::ui::Label> dateLabel() const { return dateLabel_; }
    std::shared_ptr<platform::ui::Label> amountLabel() const { return amountLabel_; }

  private:
    std::shared_ptr<QVAutoTurnInRecordListInfo> listInfo_;
    std::shared_ptr<platform::ui::Label> dateLabel_;
    std::shared_ptr<platform::ui::Label> amountLabel_;
};

// A row of the outer table that contains a scrolling table itself. Its height stays the same
// however many records there are; a longer list scrolls inside the card.
class QVManageAutoTurnInListCell : public platform::ui::TableViewCell,
                                   public platform::ui::TableViewDataSource,
                                   public platform::ui::TableViewDelegate {
  public:
    static constexpr const char* kIdentifier = "QVManageAutoTurnInListCell";
    using platform::ui::TableViewCell::TableViewCell;
    void init() override;
    void layoutSubviews() override;
    static double cellHeight() { return 365; }
    // Replaces all that is shown at once, the three totals, the records and the no-record text,
    // and reloads the inner table. Null empties the cell.
    void setRecordInfo(std::shared_ptr<QVAutoTurnInRecordInfo> info);
    std::shared_ptr<QVAutoTurnInRecordInfo> recordInfo() const { return recordInfo_; }
    // The reference points into the cell: it is valid while the cell lives, and its contents
    // change with the next setRecordInfo(). Copy it to keep the records longer.
    const std::vector<std::shared_ptr<QVAutoTurnInRecordListInfo>>& recordList() const {
        return recordList_;
    }

    std::shared_ptr<platform::ui::Label> periodsLabel() const { return periodsLabel_; }
    std::shared_ptr<platform::ui::Label> successTimesLabel() const { return successTimesLabel_; }
    std::shared_ptr<platform::ui::Label> totalAmountLabel() const { return totalAmountLabel_; }
    std::shared_ptr<platform::ui::Label> noRecordView() const { return noRecordView_; }
    std::shared_ptr<platform::ui::TableView> tableView() const { return tableView_; }

    // The section is ignored here and in the cell lookup, so the table is treated as a single
    // section holding all the records.
    long tableView_numberOfRowsInSection(platform::ui::TableView& tableView, long section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableView_cellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    double tableView_heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                             const platform::ui::IndexPath& indexPath) override;

  private:
    std::shared_ptr<QVAutoTurnInRecordInfo> recordInfo_;
    // What the table callbacks read. It must change only together with a reloadData(), or the
    // table would work with an outdated row count.
    std::vector<std::shared_ptr<QVAutoTurnInRecordListInfo>> recordList_;
    std::shared_ptr<platform::ui::View> container_;
    std::shared_ptr<platform::ui::Label> periodsLabel_;
    std::shared_ptr<platform::ui::Label> successTimesLabel_;
    std::shared_ptr<platform::ui::Label> totalAmountLabel_;
    std::shared_ptr<platform::ui::Label> noRecordView_;
    std::shared_ptr<platform::ui::TableView> tableView_;
};
