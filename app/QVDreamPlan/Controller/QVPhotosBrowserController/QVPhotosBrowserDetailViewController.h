#pragma once
// QVPhotosBrowserDetailViewController: one template picture full size, with a button that
// makes it the plan's background ("v1/plan/dreamPlan/template/update"). On success the first
// dream plan detail page on the stack gets the new picture and, after "更换成功", the app
// returns to it. The browser keeps one preview and sets its inputs before each push.
// Main thread only; replies for a preview that is gone are dropped.

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "QVBaseUI/QVBaseViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"

class QVPhotosBrowserDetailViewController : public QVBaseViewController {
  public:
    static constexpr const char* kSettingTitle = "设为背景";
    static constexpr const char* kChangedText = "更换成功";
    static constexpr const char* kLoadFailedText = "图片加载失败!";
    static constexpr double kLoadDelay = 0.1;

    void viewDidLoad() override;

    const std::string& imageUrlStr() const { return imageUrlStr_; }
    // Keeps the URL and, 0.1 s later, loads it with the loading indicator; an empty URL
    // changes nothing.
    void setImageUrlStr(const std::string& url);
    const std::string& templatePicId() const { return templatePicId_; }
    void setTemplatePicId(std::string v) { templatePicId_ = std::move(v); }
    const std::string& dreamPlanId() const { return dreamPlanId_; }
    void setDreamPlanId(std::string v) { dreamPlanId_ = std::move(v); }

    void handleSettingBgViewEvent(QVSender sender);
    void handleUpdateBgImageReply(const nlohmann::json& data);

    std::shared_ptr<platform::ui::ImageView> imageView() const { return imageView_; }
    std::shared_ptr<platform::ui::Button> settingButton() const { return settingButton_; }
    double settingButtonBottomConstraint() const { return settingButtonBottomConstraint_; }

  private:
    std::weak_ptr<QVPhotosBrowserDetailViewController> weakSelf();
    void loadImage();

    std::string imageUrlStr_;
    std::string templatePicId_;
    std::string dreamPlanId_;
    std::shared_ptr<platform::ui::ImageView> imageView_;
    std::shared_ptr<platform::ui::Button> settingButton_;
    double settingButtonBottomConstraint_ = 0;
};
