#pragma once
// Constants of the older protocol's network library: time-out, fixed headers and the
// user messages of transport failures. Plain constants: usable from any thread.

#include <cstdint>

// The integer that names an older-protocol request to its delegate, to same-type
// cancellation and, echoed by the server, in the reply's control "type".
using QVConnectionType = std::int64_t;

// The type that is never cancelled by a later request.
inline constexpr QVConnectionType QVConnectionTypeNone = 0;

// Seconds without progress before an older-protocol request fails.
inline constexpr double KQVNetworkTimeOutTime = 60.0;

inline constexpr const char KQVNetworkHttpHeaderUA[] = "iOS_chengmuzhou";
inline constexpr const char KQVNetworkHttpHeaderAccept[] =
    "application/json,text/json,text/javascript,text/html,application/x-gzip";
// Defined for completeness; never sent.
inline constexpr const char KQVNetworkHttpHeaderAcceptEncoding[] = "compress,gzip,identity";

// The two transport messages differ in one character (稍后 / 稍候).
inline constexpr const char KQVServerErrorMessage[] = "您的网络信号不给力，请稍后重试。";
inline constexpr const char KQVNetErrorMessage[] = "您的网络信号不给力，请稍候重试。";
// Defined; not used.
inline constexpr const char KQVNetErrorCancel[] = "此次网络请求被取消";
// What callers show when a reply body cannot be read as a JSON object.
inline constexpr const char KQVNetResponseErrorMessage[] = "您的网络信号不给力，请稍候...";
// What callers show when a reply's control "type" is not the connection type they sent.
inline constexpr const char KQVConnectTypeNotMatchMessage[] = "您请求的服务暂无响应";
