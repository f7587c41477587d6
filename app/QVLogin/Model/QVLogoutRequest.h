#pragma once
// The new-protocol logout, a GET of "v1/logout" without parameters; the session travels in
// the Authorization header. The settings page sends it and, on success (envelope type
// 180), runs the local logout (QVUserLoginMgr::handleUserExitLoginEvent).
//
// Main thread only, like every request.

#include <string>

#include "QVBaseLib/QVNetWork/QVBaseRequest.h"

inline constexpr const char KQVLogoutRequestPath[] = "v1/logout";
// The envelope type of the logout reply.
inline constexpr std::int64_t KQVLogoutResponseType = 180;

class QVLogoutRequest : public QVBaseRequest {
  public:
    std::string requestUrl() const override { return KQVLogoutRequestPath; }
};
