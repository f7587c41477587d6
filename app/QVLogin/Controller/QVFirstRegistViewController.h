#pragma once
// QVFirstRegistViewController
// For now a base screen whose bar and body show its title, so that every route to it can
// be followed; the full screen comes with its feature. Its close item ("关闭", identifier
// "loginCloseButton") closes the whole login flow and then runs the deep link kept while
// the login was up.
//
// Main thread only.

#include <memory>

#include "QVBaseUI/QVBaseViewController.h"
#include "platform/ui/Label.h"

class QVFirstRegistViewController : public QVBaseViewController {
  public:
    static constexpr const char* kTitle = "登录/注册";

    void viewDidLoad() override;
    void handleCloseEvent(QVSender sender);

    std::shared_ptr<platform::ui::Label> titleLabel() const { return titleLabel_; }

  private:
    std::shared_ptr<platform::ui::Label> titleLabel_;
};
