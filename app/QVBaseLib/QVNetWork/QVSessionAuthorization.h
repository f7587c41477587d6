#pragma once
// The signed-in session as the new protocol's "Authorization" header carries it, and where a
// plain fetch (a picture) may carry it too.

#include <string>

// "basic " and the Base64 of "userId:token".
std::string QVSessionAuthorization();
// Whether the address is on the app's own server (the scheme, host and port of the request
// base address): the only place a plain fetch may send the session.
bool QVIsAppServerAddress(const std::string& url);
