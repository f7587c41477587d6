// The dialog screen: buttons by title, the message styling and the title spacing, the
// blocks, and showing over a host (with its page record).

#include <memory>
#include <optional>
#include <string>

#include "QVBaseUI/QVDialogViewController.h"
#include "tests/app/QVBaseUI/QVBaseScreenTestFixture.h"

using namespace platform::ui;

class QVDialogViewControllerTest : public QVBaseScreenTest {
  protected:
    // gtest builds a new fixture object for each test, so this dialog starts without titles,
    // blocks or a host from an earlier test.
    std::shared_ptr<QVDialogViewController> dialog = ViewController::make<QVDialogViewController>();
};

TEST_F(QVDialogViewControllerTest, ButtonsFollowTheTitles) {
    using O = std::optional<std::string>;
    struct Case {
        O ok, cancel;
        bool two;
    };
    // The pair of buttons needs both titles to be non-empty. An absent or empty cancel title, or
    // an empty OK title, falls back to the single button.
    for (const Case& c : {Case{"确定", "取消", true}, Case{"确定", "", false},
                          Case{"确定", std::nullopt, false}, Case{"", "取消", false}}) {
        SCOPED_TRACE(c.ok.value_or("<nil>") + "/" + c.cancel.value_or("<nil>"));
        // The same dialog goes through all four cases, so the call must also undo the layout
        // before it: case one shows the pair, case two has to hide it again.
        dialog->setOKButtonTitle(c.ok, c.cancel);
        EXPECT_EQ(!dialog->okButton()->isHidden(), c.two);
        EXPECT_EQ(!dialog->cancelButton()->isHidden(), c.two);
        EXPECT_EQ(!dialog->verlineImageView()->isHidden(), c.two);
        EXPECT_EQ(!dialog->singleOkButton()->isHidden(), !c.two);
        // The single button carries the OK title even while the pair is showing, and takes an
        // empty one as it is.
        for (unsigned state : {ControlStateNormal, ControlStateHighlighted, ControlStateSelected})
            EXPECT_EQ(dialog->singleOkButton()->titleForState(state), c.ok);
    }
}

TEST_F(QVDialogViewControllerTest, MessageStylingAndTitleSpacing) {
    // The alignment has to be set before the message, because the message takes it at the moment
    // its styled text is built.
    dialog->setTextAlignment(TextAlignment::Center);
    dialog->setDiaglogTitle("", "两行\n内容");
    ASSERT_TRUE(dialog->messageLabel()->hasAttributedText());
    auto style = dialog->messageLabel()->attributedText().attributesAt(0).paragraphStyle;
    ASSERT_TRUE(style.has_value());
    EXPECT_EQ(style->lineSpacing, 5);
    EXPECT_EQ(style->alignment, TextAlignment::Center);
    // An empty title keeps the spacing.
    EXPECT_EQ(dialog->meseageTopLayoutConstraint()->constant(),
              QVDialogViewController::kMessageTopSpacing);
    // An alignment set afterwards does not touch the message on show.
    dialog->setTextAlignment(TextAlignment::Right);
    EXPECT_EQ(dialog->messageLabel()->attributedText().attributesAt(0).paragraphStyle->alignment,
              TextAlignment::Center);

    // An absent title moves the message up; an absent or empty message is plain and empty.
    dialog->setDiaglogTitle(std::nullopt, std::nullopt);
    // Absent and empty titles differ: nullopt gives -12, while "" above left kMessageTopSpacing in
    // place.
    EXPECT_EQ(dialog->meseageTopLayoutConstraint()->constant(), -12);
    EXPECT_FALSE(dialog->messageLabel()->hasAttributedText());
    EXPECT_EQ(dialog->messageLabel()->text(), "");
    EXPECT_EQ(dialog->titleLabel()->text(), "");
    // The label shows an empty string, but titleText() still tells that no title was given.
    EXPECT_EQ(dialog->titleText(), std::nullopt);
}

TEST_F(QVDialogViewControllerTest, ButtonsRunTheirBlocksAndTheDialogStays) {
    auto host = showRoot();
    dialog->setDiaglogTitle("标题", "内容");
    dialog->setOKButtonTitle("确定", "取消");
    dialog->showInViewController(host);
    EXPECT_EQ(dialog->view()->frame(), host->view()->frame());
    EXPECT_EQ(host->view()->subviews().back(), dialog->view());
    EXPECT_EQ(dialog->containerView()->layer().cornerRadius(), 5);

    // This tap has to come before the blocks are set, or it would no longer cover a button without
    // one.
    tap(dialog->okButton());  // no block: nothing, it stays
    EXPECT_EQ(dialog->parentViewController(), host);

    QVSender tapped;
    int cancels = 0;
    // The blocks capture locals by reference while the dialog belongs to the fixture and outlives
    // them, so no button may be tapped after the test body ends.
    dialog->setOkButtonBlock([&](QVSender b) { tapped = b; });
    dialog->setCancelButtonBlock([&](QVSender) { ++cancels; });
    tap(dialog->okButton());
    EXPECT_EQ(tapped, dialog->okButton());
    tap(dialog->cancelButton());
    EXPECT_EQ(cancels, 1);
    // Neither button closes the dialog, with or without a block; the caller does that through
    // hidden(), which detaches both the controller and its view.
    EXPECT_EQ(dialog->parentViewController(), host);

    dialog->hidden();
    EXPECT_EQ(dialog->parentViewController(), nullptr);
    EXPECT_EQ(dialog->view()->superview(), nullptr);
}

TEST_F(QVDialogViewControllerTest, IsRecordedAsAPageWhileOnShow) {
    auto host = showRoot();
    dialog->showInViewController(host);
    dialog->hidden();
    EXPECT_EQ(pageRows(), (std::vector<std::string>{"open:QVDialogViewController",
                                                    "close:QVDialogViewController"}));
    const auto rows = QVBuriedPoint::sharedInstance()->handleGetViewDataArray();
    // A row without a type would read as the empty default and fail the comparison.
    EXPECT_EQ(rows.at(0).value("type", ""), "2");  // filed as a pop-up
}
