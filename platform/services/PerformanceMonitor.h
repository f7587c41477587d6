#pragma once
// The application-performance monitoring client: started once with the edition's token.
//
// Threading: any thread. Fire-and-forget: the client reports nothing back to the app.

#include <string>

#include "platform/services/StandIn.h"

namespace platform::services {

class PerformanceMonitor {
  public:
    virtual ~PerformanceMonitor() = default;
    virtual void startWithApplicationToken(const std::string& token) = 0;
};

class PerformanceMonitorStandIn : public StandIn, public PerformanceMonitor {
  public:
    PerformanceMonitorStandIn();
    void startWithApplicationToken(const std::string& token) override;

    // A client told to fail (or given no token) does not start.
    void setStartFails(bool fails);
    bool isStarted() const;

  protected:
    void resetState() override;

  private:
    bool startFails_ = false;
    bool started_ = false;
};

}  // namespace platform::services
