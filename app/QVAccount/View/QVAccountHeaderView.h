#pragma once
// The account tab's headers. QVAccountHeaderView is the signed-in one: background picture,
// tip title or certification strip, tip description and the total assets (the shared figure
// of QVAppSharedDataMgr, its first "元" in a 20-point font) over a button the tab wires to
// the total-assets page. QVAccountHeaderWithOutLoginView is the visitor's: background,
// tip, description and the login button. Each is the first top-level view of its interface
// file. An empty text of the record leaves what the view showed before. Main thread only.

#include <functional>
#include <memory>

#include "QVAccount/Model/QVAccountRecords.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

class QVAccountHeaderView : public platform::ui::View {
  public:
    static constexpr const char* kNibName = "QVAccountHeaderView";
    explicit QVAccountHeaderView(const platform::ui::Rect& frame = {0, 0, 375, 285})
        : View(frame) {}
    void init() override;
    static void registerNib();
    static std::shared_ptr<QVAccountHeaderView> loadFromNib();

    std::shared_ptr<QVUpdateAccountInfoItem> updateAccountInfoItem() const {
        return updateAccountInfoItem_;
    }
    void setUpdateAccountInfoItem(std::shared_ptr<QVUpdateAccountInfoItem> item);
    // The certification strip's action: records "mine01015", then goToCertificationBlock.
    void handleGoToCertificationEvent(platform::ui::Control& sender);

    std::function<void()> goToCertificationBlock;

    std::shared_ptr<platform::ui::ImageView> viewBgImageView;
    std::shared_ptr<platform::ui::Label> headTipLabel;
    std::shared_ptr<platform::ui::Label> headDescriptionLabel;
    std::shared_ptr<platform::ui::Label> totalAssetsLabel;
    std::shared_ptr<platform::ui::Button> totalAssetsButton;
    std::shared_ptr<platform::ui::View> accountCertificationBgView;
    std::shared_ptr<platform::ui::Label> accountCertificationLabel;

  private:
    std::shared_ptr<QVUpdateAccountInfoItem> updateAccountInfoItem_;
};

class QVAccountHeaderWithOutLoginView : public platform::ui::View {
  public:
    static constexpr const char* kNibName = "QVAccountHeaderWithOutLoginView";
    explicit QVAccountHeaderWithOutLoginView(const platform::ui::Rect& frame = {0, 0, 375, 245})
        : View(frame) {}
    void init() override;
    static void registerNib();
    static std::shared_ptr<QVAccountHeaderWithOutLoginView> loadFromNib();

    std::shared_ptr<QVUpdateAccountWithOutLoginInfo> updateAccountWithOutLoginInfo() const {
        return updateAccountWithOutLoginInfo_;
    }
    void setUpdateAccountWithOutLoginInfo(std::shared_ptr<QVUpdateAccountWithOutLoginInfo> info);
    // Pressing the button dims the tip; releasing it turns the tip white again.
    void handleButtonHighlitedEvent(platform::ui::Control& sender);
    void handleButtonNormalEvent(platform::ui::Control& sender);

    std::shared_ptr<platform::ui::Button> eventButton;
    std::shared_ptr<platform::ui::Label> headTipLabel;
    std::shared_ptr<platform::ui::ImageView> viewBgImageView;
    std::shared_ptr<platform::ui::Label> headDescriptionLabel;

  private:
    std::shared_ptr<QVUpdateAccountWithOutLoginInfo> updateAccountWithOutLoginInfo_;
};
