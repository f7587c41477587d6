#pragma once
// Replacing the bound debit card, the last steps:
//   POST "v1/bankCard/change/face/tradeNo"   the face order for the pending new card
//                                            ("cardNo"); at most kChangeCardFaceTries per card
//   POST "v1/bankCard/change/face/auth"      the face result ("tradeNo"): "securityLevel" 1
//                                            asks for a photo review, else the card is
//                                            replaced at once
//   upload "v1/bankCard/change/image/upload" the photo of a change whose face check asked for
//                                            one: a JPEG below kChangeCardPhotoMaxBytes as
//                                            "file", with the RSA-encrypted card line
//                                            "bank|card|code|province|city" as "userInfo";
//                                            the change goes under review
// Each step needs the pending new card the SMS verification left (ChangeCardLedger.h).
//
// User-state members tests and the simulator set (`account PHONE {json}`):
//   "changeCardSecurityLevel": n   what a passed face check answers (default 0)
//   "changeCardFaceFail": 1        the face result is refused (-10501)
// Members the routes keep: "changeCardFace" (the order of the pending card, its tries and
// whether a photo may follow).
//
// Names, ID and card numbers are never logged. Thread-safe (the store is).

#include <cstddef>

namespace qvserver {

class Router;
class ServerCore;

inline constexpr int kChangeCardFaceTries = 3;
inline constexpr std::size_t kChangeCardPhotoMaxBytes = 1572864;

void registerChangeCardFaceRoutes(Router& router, const ServerCore& core);

}  // namespace qvserver
