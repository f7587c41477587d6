/*
 * Builds the app's look on top of the chat kit's style object. The base constructor runs first, so
 * a field not assigned here keeps the kit's default. Colours come either from the constants below
 * or from "#" texts parsed by hex(), and appStyle hands out a finished object.
 */
#include "QVBaseLib/QVCustomerService/QVChatStyle.h"

using platform::services::ChatFont;
using platform::services::ChatStyle;

namespace {

// Colours are packed as alpha, red, green, blue, one byte each: 0xFFC8A556 is opaque with red 200,
// green 165 and blue 86.
constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr std::uint32_t kGold = 0xFFC8A556;
constexpr std::uint32_t kSearchBlue = 0xFF2068EB;  // red 32, green 104, blue 235
constexpr std::uint32_t kDarkGray = 0xFF555555;    // one third white
constexpr double kTitleFontSize = 19;              // the app's title font

// A text that does not parse gives opaque black instead of an error.
std::uint32_t hex(const char* text) { return ChatStyle::colorFromHex(text).value_or(0xFF000000); }

}  // namespace

QVChatStyle::QVChatStyle() {
    outgoingTextColor = kWhite;
    outgoingBubbleColor = kGold;
    outgoingBubbleImage = platform::services::kChatSendingBubbleSolidImage;
    outgoingVoiceDurationColor = hex("#999999");
    incomingTextColor = hex("#313F48");
    incomingBubbleImage = platform::services::kChatReceivingBubbleSolidImage;
    incomingVoiceDurationColor = hex("#999999");
    messageListBackgroundColor = kWhite;
    timestampColor = hex("#C3CDD4");
    inputBarBackgroundColor = kWhite;
    inputFieldBackgroundColor = kWhite;
    messageFont = ChatFont{"system", 16};
    timestampFont = ChatFont{"system", 12};
    backButtonColor = kGold;
    backButtonImage = platform::services::kChatBackArrowImage;
    navigationBarColor = 0xFF373737;
    navigationBarBackgroundImage.reset();
    transferToAgentButtonColor = kGold;
    titleColor = kGold;
    titleFont = ChatFont{"system", kTitleFontSize};
    voiceRecordingBackgroundColor = hex("#F2F2F7");
    searchCancelButtonColor = kSearchBlue;
    searchContactUsColor = kSearchBlue;
    searchContactUsBorderColor = kSearchBlue;
    promptTextColor = kDarkGray;
    productCardBackgroundColor = hex("#ECEFF1");
    productCardTitleColor = hex("#313F48");
    productCardDetailColor = hex("#FF3B30");
    productCardSendButtonBackgroundColor = hex("#FF3B30");
    productCardSendButtonTitleColor = kWhite;
}

// Each call makes a separate object, and the pointer to const keeps callers from changing it
// through the result.
std::shared_ptr<const ChatStyle> QVChatStyle::appStyle() { return std::make_shared<QVChatStyle>(); }
