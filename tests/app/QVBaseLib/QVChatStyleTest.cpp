/*
 * Checks the look the app gives the customer service chat: colors, bubble images, font sizes and
 * the navigation bar. The style comes back ready to use from a single factory call, so the test
 * just reads its fields and compares them with fixed values.
 */
#include <gtest/gtest.h>

#include "QVBaseLib/QVCustomerService/QVChatStyle.h"

namespace {

TEST(QVChatStyleTest, AppLookReplacesTheKitDefaults) {
    auto style = QVChatStyle::appStyle();
    // The result is held through a more general type; the cast proves that the object behind it is
    // the app's own.
    ASSERT_TRUE(dynamic_cast<const QVChatStyle*>(style.get()));
    EXPECT_NE(style, QVChatStyle::appStyle());  // a new style per opening
    EXPECT_EQ(style->outgoingBubbleColor, 0xFFC8A556u);
    EXPECT_EQ(style->outgoingBubbleImage, platform::services::kChatSendingBubbleSolidImage);
    EXPECT_EQ(style->incomingTextColor, 0xFF313F48u);
    EXPECT_EQ(style->incomingBubbleImage, platform::services::kChatReceivingBubbleSolidImage);
    EXPECT_EQ(style->timestampColor, 0xFFC3CDD4u);
    EXPECT_EQ(style->messageFont.pointSize, 16);
    EXPECT_EQ(style->timestampFont.pointSize, 12);
    EXPECT_EQ(style->navigationBarColor, 0xFF373737u);
    EXPECT_FALSE(style->navigationBarBackgroundImage);
    EXPECT_EQ(style->titleFont.pointSize, 19);
    EXPECT_EQ(style->voiceRecordingBackgroundColor, 0xFFF2F2F7u);
    EXPECT_EQ(style->searchCancelButtonColor, 0xFF2068EBu);
    EXPECT_EQ(style->promptTextColor, 0xFF555555u);
    EXPECT_EQ(style->productCardDetailColor, 0xFFFF3B30u);
    EXPECT_EQ(style->productCardSendButtonTitleColor, 0xFFFFFFFFu);
}

}  // namespace
