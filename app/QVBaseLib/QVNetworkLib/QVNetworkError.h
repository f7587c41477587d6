#pragma once
// The older protocol's transport error, handed to QVConnectionItemDelegate callbacks.
// A plain value: copy it freely, on any thread.

#include <string>

#include "QVBaseLib/QVNetworkLib/QVNetworkDefines.h"

// -1: no network (not reachable, time-out, connection lost, not connected);
// -2: any other transport failure or an HTTP status of 500 and above;
// -3: an HTTP status from 400 to 499.
enum QVNetErrorCodeType : long {
    QVNetErrorCodeTypeNone = 0,
    QVNetErrorCodeTypeNoNetwork = -1,
    QVNetErrorCodeTypeServer = -2,
    QVNetErrorCodeTypeClient = -3,
};

class QVNetworkError {
  public:
    QVNetworkError() = default;
    QVNetworkError(QVNetErrorCodeType errorCodeType, std::string errorMessage)
        : errorCodeType_(errorCodeType), errorMessage_(std::move(errorMessage)) {}

    QVNetErrorCodeType errorCodeType() const { return errorCodeType_; }
    void setErrorCodeType(QVNetErrorCodeType type) { errorCodeType_ = type; }
    // Shown to the user unchanged.
    const std::string& errorMessage() const { return errorMessage_; }
    void setErrorMessage(std::string message) { errorMessage_ = std::move(message); }

    // True exactly for type -1 (no network, time-out, connection lost).
    bool isNetError() const { return errorCodeType_ == QVNetErrorCodeTypeNoNetwork; }

    bool operator==(const QVNetworkError&) const = default;

  private:
    QVNetErrorCodeType errorCodeType_ = QVNetErrorCodeTypeNone;
    std::string errorMessage_;
};
