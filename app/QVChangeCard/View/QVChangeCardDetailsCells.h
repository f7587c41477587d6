/*
 * Declares five table rows that share one pattern: a static registerNib, an init override and
 * public subview pointers that a controller can reach directly. Rows with a fixed height answer
 * cellHeight without an instance, so a table can size them before a cell exists. The two assets
 * cards declare no height and take their content through setItem, both from the same item type.
 * The add-rate card also declares a stored click block, while the other cards with a button expose
 * just the button.
 */
#pragma once
// The rows of the asset details before a replacement: the top tip, the passed check, the
// plain assets card, the add-rate assets card and the bind-new-card row. Each is made from
// its interface file, registered under its class name; the reuse identifier is the class
// name followed by "Identifier", except the add-rate card's, which is its class name.
// Amounts are shown as the texts the server sent. Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "QVChangeCard/Model/ItemModel/QVChangeCardAccountRequests.h"
#include "QVCommonUI/QVCommonButton/QVCommonButton.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/TableViewCell.h"

class QVChangeCardDetailsTopCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kNibName = "QVChangeCardDetailsTopCell";
    static constexpr const char* kReuseIdentifier = "QVChangeCardDetailsTopCellIdentifier";
    // Both arguments have defaults, so a cell made without arguments carries kReuseIdentifier and
    // can be found again by a dequeue with that constant.
    explicit QVChangeCardDetailsTopCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    void layoutSubviews() override;
    static void registerNib();
    // Has to agree with the height laid out in the interface file; nothing here derives one from
    // the other.
    static double cellHeight() { return 90; }

    std::shared_ptr<platform::ui::Label> tipLabel;
};

class QVChangeCardDetailsPassCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kNibName = "QVChangeCardDetailsPassCell";
    static constexpr const char* kReuseIdentifier = "QVChangeCardDetailsPassCellIdentifier";
    explicit QVChangeCardDetailsPassCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    static void registerNib();
    static double cellHeight() { return 183; }

    std::shared_ptr<platform::ui::View> cardView;
};

class QVChangeCardDetailsPropertyCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kNibName = "QVChangeCardDetailsPropertyCell";
    static constexpr const char* kReuseIdentifier = "QVChangeCardDetailsPropertyCellIdentifier";
    explicit QVChangeCardDetailsPropertyCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    void layoutSubviews() override;
    static void registerNib();

    // A dequeued cell still carries the texts and images of the item it showed last, so a reused
    // row needs this call before it is displayed again.
    void setItem(const QVChangeCardDetailsPropertyItem& item);

    std::shared_ptr<platform::ui::View> cardView;
    std::shared_ptr<platform::ui::Label> oneLabel;
    std::shared_ptr<platform::ui::Label> oneValueLabel;
    std::shared_ptr<platform::ui::View> oneLineImageView;
    std::shared_ptr<platform::ui::View> secondLineView;  // the lower block
    std::shared_ptr<platform::ui::Label> twoLabel;
    std::shared_ptr<platform::ui::Label> twoValueLabel;
    std::shared_ptr<platform::ui::View> twoLineImageView;
    std::shared_ptr<platform::ui::ImageView> bankcardIconImageView;
    std::shared_ptr<platform::ui::Label> bankcardLabel;
    std::shared_ptr<platform::ui::ImageView> dealingImageView;
    std::shared_ptr<platform::ui::Label> dealingLabel;
    // Public, so that a controller can attach the action itself; this class declares no click
    // block, unlike the add-rate card.
    std::shared_ptr<QVCommonButton> transOutButton;
    // The lower block's distance below the first separator.
    double secondLineViewTopToOneLineImageViewConstraint = 35;
};

class QVChangeCardHasAddRateDetailsPropertyCell : public platform::ui::TableViewCell {
  public:
    using ClickBlock = std::function<void()>;
    static constexpr const char* kNibName = "QVChangeCardHasAddRateDetailsPropertyCell";
    // Equal to kNibName. Dequeue with this constant: a name built from the class name plus the
    // usual suffix would ask for an identifier this card does not use.
    static constexpr const char* kReuseIdentifier = "QVChangeCardHasAddRateDetailsPropertyCell";
    explicit QVChangeCardHasAddRateDetailsPropertyCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    static void registerNib();

    void layoutSubviews() override;
    void setItem(const QVChangeCardDetailsPropertyItem& item);
    void handleChangeCardEvent();

    // Starts empty. Calling an empty std::function throws std::bad_function_call, so it has to be
    // assigned, or tested, before it is called.
    ClickBlock changeCardHasAddRateCellClickBlock;

    std::shared_ptr<platform::ui::View> cardView;
    std::shared_ptr<platform::ui::Label> addRateValueLable;
    std::shared_ptr<platform::ui::Label> twoLabel, threeLabel, fourLabel;
    std::shared_ptr<platform::ui::Label> twoDetailLabel, threeDetailLabel, fourDetailLabel;
    std::shared_ptr<platform::ui::ImageView> twoImageView, threeImageView, fourImageView;
    std::shared_ptr<platform::ui::View> twoLabelBottomImageView, threeLabelBottomImageView;
    std::shared_ptr<QVCommonButton> changeCardButton;
};

class QVCahngeCardDetAailsBindNewCardCell : public platform::ui::TableViewCell {
  public:
    // The spelling of the class name is repeated in both constants, and the interface file goes by
    // it, so class, file and constants have to be renamed together.
    static constexpr const char* kNibName = "QVCahngeCardDetAailsBindNewCardCell";
    static constexpr const char* kReuseIdentifier = "QVCahngeCardDetAailsBindNewCardCellIdentifier";
    explicit QVCahngeCardDetAailsBindNewCardCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    static void registerNib();
    static double cellHeight() { return 143; }

    // False until setCanBindNewCard(true) has been called, so a row that nobody has configured
    // reports that no card can be bound.
    bool canBindNewCard() const { return canBindNewCard_; }
    // Enables the button exactly when true.
    void setCanBindNewCard(bool can);

    std::shared_ptr<QVCommonButton> bindNewCardButton;

  private:
    // Change it through the setter: writing the flag alone would leave the button in its earlier
    // state.
    bool canBindNewCard_ = false;
};
