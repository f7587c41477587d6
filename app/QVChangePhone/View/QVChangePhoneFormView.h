#pragma once
// The form the phone-change screens are laid out in: a content view under the screen's
// top bar, held by a top constraint (the screen's viewTopConstraint), with its rows stacked
// from the top. Rows are plain views laid out by frames inside the form.
//
// Main thread only.

#include <memory>
#include <string>

#include "QVBaseUI/QVTextField/QVTextField.h"
#include "QVCommonUI/QVCommonButton/QVCommonButton.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

class QVChangePhoneFormView {
  public:
    static constexpr double kMargin = 15;
    static constexpr double kRowHeight = 50;

    // Adds the form to `host` (the screen's view), its top `top` points below the host's top.
    QVChangePhoneFormView(const std::shared_ptr<platform::ui::View>& host, double top);

    std::shared_ptr<platform::ui::View> view() const { return view_; }
    platform::ui::LayoutConstraintPtr topConstraint() const { return topConstraint_; }

    // A line of text.
    std::shared_ptr<platform::ui::Label> addLabel(const std::string& text, double height = 30,
                                                  double fontSize = 13);
    // A field row; `trailingWidth` leaves room on its right for a button of the row.
    template <class Field = platform::ui::TextField>
    std::shared_ptr<Field> addField(const std::string& placeholder, const std::string& identifier,
                                    double trailingWidth = 0) {
        auto field = platform::ui::View::make<Field>(
            platform::ui::Rect{kMargin, y_, width() - 2 * kMargin - trailingWidth, kRowHeight});
        styleField(*field, placeholder, identifier);
        return field;
    }
    // A button on the right of the row just added.
    std::shared_ptr<platform::ui::Button> addRowButton(const std::string& title,
                                                       const std::string& identifier, double width);
    // Ends the current row.
    void nextRow(double height = kRowHeight) { y_ += height; }
    // The inline error strip (hidden) with its label.
    std::shared_ptr<platform::ui::View> addErrorView(std::shared_ptr<platform::ui::Label>& label,
                                                     const std::string& identifier);
    // The agreement line: tick box and link.
    void addAgreement(std::shared_ptr<platform::ui::Button>& checkBox,
                      std::shared_ptr<platform::ui::Button>& link);
    // The main button of the form, common style 0.
    std::shared_ptr<QVCommonButton> addMainButton(const std::string& title,
                                                  const std::string& identifier);

    double width() const;
    double y() const { return y_; }

  private:
    void styleField(platform::ui::TextField& field, const std::string& placeholder,
                    const std::string& identifier);

    std::shared_ptr<platform::ui::View> view_;
    platform::ui::LayoutConstraintPtr topConstraint_;
    double y_ = 0;
};
