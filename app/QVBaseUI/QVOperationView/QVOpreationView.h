#pragma once
// A full-width advertising slot: given a banner type, it asks the server (for a logged-in
// user) which banner belongs there, shows its picture and opens its link in the in-app web
// screen when tapped. It stays hidden until the server says the banner is to be shown.
//
// Main thread only. The request's completion holds the view weakly: a view that has gone
// ignores its reply. A failed request changes nothing but hiding the app-wide toast.

#include <cstdint>
#include <memory>
#include <string>

#include "QVBaseLib/QVNetWork/QVBaseResponse.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

class QVOpreationView : public platform::ui::View {
  public:
    using platform::ui::View::View;
    // configureUI (the view comes from interface files or from code alike).
    void init() override;

    // Hides the view, builds the image view (screen width × width·4/15) and the button
    // over it ("button_dot" when selected or highlighted; buttonClickAction on touch-up).
    void configureUI();
    std::uint64_t bannerType() const { return bannerType_; }
    // Stores the type and loads at once (again for the same type).
    void setBannerType(std::uint64_t bannerType);
    // Starts the banner request for a logged-in user; nothing otherwise.
    void loadDataNetRequest();
    // Applies a successful reply: picture, link, shown only for "bannerStatus" 1.
    void handleOperationData(const std::shared_ptr<QVBaseResponse>& response);
    // Opens the link in the web screen when there is one.
    void buttonClickAction(platform::ui::Control& sender);

    std::shared_ptr<platform::ui::ImageView> imageView() const { return imageView_; }
    void setImageView(std::shared_ptr<platform::ui::ImageView> v) { imageView_ = std::move(v); }
    std::shared_ptr<platform::ui::Button> button() const { return button_; }
    void setButton(std::shared_ptr<platform::ui::Button> b) { button_ = std::move(b); }
    const std::string& linkUrl() const { return linkUrl_; }
    void setLinkUrl(std::string url) { linkUrl_ = std::move(url); }

  private:
    void loadImage(const std::string& imageUrl);

    std::uint64_t bannerType_ = 0;
    std::shared_ptr<platform::ui::ImageView> imageView_;
    std::shared_ptr<platform::ui::Button> button_;
    std::string linkUrl_;
};
