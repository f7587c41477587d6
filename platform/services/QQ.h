#pragma once
// The QQ client library, as far as the app reaches it: whether the QQ app is there and the
// address of its install page. Sharing to QQ goes through the share kit.
//
// Threading: any thread; nothing is answered asynchronously.

#include <string>

#include "platform/services/StandIn.h"

namespace platform::services {

class QQ {
  public:
    virtual ~QQ() = default;
    virtual bool isQQInstalled() = 0;
    virtual std::string getQQInstallUrl() = 0;
};

class QQStandIn : public StandIn, public QQ {
  public:
    QQStandIn();
    bool isQQInstalled() override;
    std::string getQQInstallUrl() override;

    // Installed by default.
    void setInstalled(bool installed);
    bool installed() const;

  protected:
    void resetState() override { installed_ = true; }

  private:
    bool installed_ = true;
};

}  // namespace platform::services
