#pragma once
// The customer-service chat kit: set up once with an organisation and a customer; later a
// chat manager made with a style shows the kit's chat screen (robot and human agents).
//
// Ordering and threading:
//  - initWithOrganization may run on a background queue; showChat belongs to the main thread.
//  - showChat never answers inside the call; its completion (when given) hears once, on the
//    main loop, whether the chat screen came up. A kit that was never set up fails.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/services/StandIn.h"

namespace platform::services {

inline constexpr const char* kChatErrorDomain = "CustomerServiceChat";

struct ChatOrganization {
    std::string domain;
    std::string appKey;
    std::string appId;
};

struct ChatCustomer {
    std::string sdkToken;
};

struct ChatFont {
    std::string family = "system";
    double pointSize = 15;
    bool operator==(const ChatFont&) const = default;
};

// Names of the kit's own images.
inline constexpr const char* kChatSendingBubbleImage = "chat_bubble_sending";
inline constexpr const char* kChatSendingBubbleSolidImage = "chat_bubble_sending_solid";
inline constexpr const char* kChatReceivingBubbleImage = "chat_bubble_receiving";
inline constexpr const char* kChatReceivingBubbleSolidImage = "chat_bubble_receiving_solid";
inline constexpr const char* kChatBackArrowImage = "chat_back_arrow";

// The look of the kit's chat screens, by role. Colours are 0xAARRGGBB. The defaults are the
// kit's; an app derives its own style and replaces them in its constructor.
struct ChatStyle {
    virtual ~ChatStyle() = default;

    // "#RRGGBB" (or "RRGGBB") as an opaque colour; nullopt for anything else.
    static std::optional<std::uint32_t> colorFromHex(const std::string& text);

    std::uint32_t outgoingTextColor = 0xFFFFFFFF;
    std::uint32_t outgoingBubbleColor = 0xFF1E90FF;
    std::string outgoingBubbleImage = kChatSendingBubbleImage;
    std::uint32_t outgoingVoiceDurationColor = 0xFF666666;
    std::uint32_t incomingTextColor = 0xFF000000;
    std::string incomingBubbleImage = kChatReceivingBubbleImage;
    std::uint32_t incomingVoiceDurationColor = 0xFF666666;
    std::uint32_t messageListBackgroundColor = 0xFFF0F0F0;
    std::uint32_t timestampColor = 0xFF999999;
    std::uint32_t inputBarBackgroundColor = 0xFFF7F7F7;
    std::uint32_t inputFieldBackgroundColor = 0xFFFFFFFF;
    ChatFont messageFont{"system", 15};
    ChatFont timestampFont{"system", 11};
    std::uint32_t backButtonColor = 0xFF1E90FF;
    std::string backButtonImage = kChatBackArrowImage;
    std::uint32_t navigationBarColor = 0xFFF7F7F7;
    std::optional<std::string> navigationBarBackgroundImage;
    std::uint32_t transferToAgentButtonColor = 0xFF1E90FF;
    std::uint32_t titleColor = 0xFF000000;
    ChatFont titleFont{"system", 17};
    std::uint32_t voiceRecordingBackgroundColor = 0xFFFFFFFF;
    std::uint32_t searchCancelButtonColor = 0xFF1E90FF;
    std::uint32_t searchContactUsColor = 0xFF1E90FF;
    std::uint32_t searchContactUsBorderColor = 0xFF1E90FF;
    std::uint32_t promptTextColor = 0xFF999999;
    std::uint32_t productCardBackgroundColor = 0xFFFFFFFF;
    std::uint32_t productCardTitleColor = 0xFF000000;
    std::uint32_t productCardDetailColor = 0xFF999999;
    std::uint32_t productCardSendButtonBackgroundColor = 0xFF1E90FF;
    std::uint32_t productCardSendButtonTitleColor = 0xFFFFFFFF;
};

enum class ChatPresentation { Push, Present };

// One opening of the chat: the manager's style, the robot's navigation title (may be
// empty), and how and from which screen (by class name) the kit shows its screen.
struct ChatOpenRequest {
    std::shared_ptr<const ChatStyle> style;
    std::string robotNavigationTitle;
    ChatPresentation presentation = ChatPresentation::Push;
    std::string fromScreen;
};

class CustomerServiceChat {
  public:
    virtual ~CustomerServiceChat() = default;
    virtual void initWithOrganization(const ChatOrganization& organization,
                                      const ChatCustomer& customer) = 0;
    // The completion may be empty.
    virtual void showChat(const ChatOpenRequest& request,
                          std::function<void(const std::optional<Error>& error)> completion) = 0;
};

class CustomerServiceChatStandIn : public StandIn, public CustomerServiceChat {
  public:
    CustomerServiceChatStandIn();

    void initWithOrganization(const ChatOrganization& organization,
                              const ChatCustomer& customer) override;
    void showChat(const ChatOpenRequest& request,
                  std::function<void(const std::optional<Error>& error)> completion) override;

    // Opening answers (default success; cancel and failure leave no chat screen).
    AnswerScript<NoValue>& openAnswers() { return openAnswers_; }
    bool isInitialized() const;
    // The chat screen the kit shows now, if any, and the request that opened it.
    bool isChatShowing() const;
    std::optional<ChatOpenRequest> shownChat() const;
    // The user leaves the chat screen.
    void closeChat();

  protected:
    void resetState() override;

  private:
    bool initialized_ = false;
    std::optional<ChatOpenRequest> shown_;
    AnswerScript<NoValue> openAnswers_;
};

}  // namespace platform::services
