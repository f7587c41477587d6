#pragma once
// QVDreamPlanSettingTitleViewController: step 0 of the creation wizard. The category's sub
// tags (a tag list the wizard hands over) and, behind the list's last tag, an own title of at
// most 15 UTF-16 units with its Next button. A preset tag moves on at once; an own title is
// handed to the wizard, which checks it with the server first.
//
// The page knows nothing of the wizard beyond its two blocks and the wizard's table, which it
// scrolls while it observes the keyboard (the wizard switches observation per step).
// Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "QVBaseUI/QVBaseViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

class QVTagListView;
class QVCommonButton;

// The bottom area's heights: collapsed (only the other-dreams button) and open (own title).
inline constexpr double KQVHeightOfOtherBgView = 20;
inline constexpr double KQVHeightOfTextFieldBgView = 134;

class QVDreamPlanSettingTitleViewController : public QVBaseViewController {
  public:
    // Text and whether it is an own title (true) or a preset tag's name (false).
    using NextEventBlock = std::function<void(const std::string& text, bool isOwnTitle)>;
    using OtherDreamEventBlock = std::function<void()>;
    static constexpr std::size_t kMaxTitleUnits = 15;
    static constexpr double kFocusDelay = 0.2;

    ~QVDreamPlanSettingTitleViewController() override;
    void viewDidLoad() override;

    // Keeps the list, shows it in the content area and takes its taps.
    void setTagListView(const std::shared_ptr<QVTagListView>& tagListView);
    std::shared_ptr<QVTagListView> tagListView() const { return tagListView_; }

    void addTextNSNotification();
    void removeTextNSNotification();
    bool isObservingKeyboard() const { return !keyboardTokens_.empty(); }
    void keyboardWillShow(const platform::Notification& note);
    void keyboardWillHidden(const platform::Notification& note);

    void handleClickTagExtendEvent(const std::optional<std::string>& title, bool isLast);
    void textFieldDidChange(platform::ui::TextField& field);
    void handleNextEvent(QVSender sender);
    void handleOtherDreamEvent(QVSender sender);

    // Cuts a title to at most 15 UTF-16 units, never inside a character.
    static std::string limitedTitle(const std::string& text);

    const NextEventBlock& nextEventBlock() const { return nextEventBlock_; }
    void setNextEventBlock(NextEventBlock b) { nextEventBlock_ = std::move(b); }
    const OtherDreamEventBlock& otherDreamEventBlock() const { return otherDreamEventBlock_; }
    void setOtherDreamEventBlock(OtherDreamEventBlock b) { otherDreamEventBlock_ = std::move(b); }
    std::weak_ptr<platform::ui::TableView> tableView() const { return tableView_; }
    void setTableView(const std::shared_ptr<platform::ui::TableView>& t) { tableView_ = t; }

    std::shared_ptr<platform::ui::View> contentBgView() const { return contentBgView_; }
    double heightConstantOfContentBgView() const { return heightConstantOfContentBgView_; }
    std::shared_ptr<platform::ui::View> textFieldContainView() const {
        return textFieldContainView_;
    }
    double heightOfBottomArea() const { return heightOfBottomArea_; }
    std::shared_ptr<platform::ui::TextField> titleTextField() const { return titleTextField_; }
    std::shared_ptr<QVCommonButton> nextButton() const { return nextButton_; }
    std::shared_ptr<platform::ui::Button> otherDreamButton() const { return otherDreamButton_; }

  private:
    std::shared_ptr<QVDreamPlanSettingTitleViewController> self();
    void setBottomAreaHeight(double height);
    void layoutPage();

    std::shared_ptr<QVTagListView> tagListView_;
    std::shared_ptr<platform::ui::View> contentBgView_;
    double heightConstantOfContentBgView_ = 0;
    std::shared_ptr<platform::ui::View> bottomAreaView_;
    std::shared_ptr<platform::ui::View> textFieldContainView_;
    double heightOfBottomArea_ = KQVHeightOfOtherBgView;
    std::shared_ptr<platform::ui::TextField> titleTextField_;
    std::shared_ptr<QVCommonButton> nextButton_;
    std::shared_ptr<platform::ui::Button> otherDreamButton_;
    std::weak_ptr<platform::ui::TableView> tableView_;
    NextEventBlock nextEventBlock_;
    OtherDreamEventBlock otherDreamEventBlock_;
    std::vector<platform::ObserverToken> keyboardTokens_;
    // The bottom inset added to the table while the keyboard is up.
    double keyboardRoom_ = 0;
};
