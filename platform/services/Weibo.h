#pragma once
// The Weibo client library, as far as the app reaches it: whether the Weibo app is there
// and the address of its install page. Sharing to Weibo goes through the share kit.
//
// Threading: any thread; nothing is answered asynchronously.

#include <string>

#include "platform/services/StandIn.h"

namespace platform::services {

class Weibo {
  public:
    virtual ~Weibo() = default;
    virtual bool isWeiboAppInstalled() = 0;
    virtual std::string getWeiboAppInstallUrl() = 0;
};

class WeiboStandIn : public StandIn, public Weibo {
  public:
    WeiboStandIn();
    bool isWeiboAppInstalled() override;
    std::string getWeiboAppInstallUrl() override;

    // Installed by default.
    void setInstalled(bool installed);
    bool installed() const;

  protected:
    void resetState() override { installed_ = true; }

  private:
    bool installed_ = true;
};

}  // namespace platform::services
