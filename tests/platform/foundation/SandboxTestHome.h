#pragma once
// A fresh app home in the system temp folder for one test, removed afterwards.

#include <string>

#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Sandbox.h"

namespace platform::testing {

class SandboxTestHome {
  public:
    SandboxTestHome() : path_(Sandbox::useTemporaryHome()) {}
    ~SandboxTestHome() { FileUtil::removeItem(path_); }
    SandboxTestHome(const SandboxTestHome&) = delete;
    SandboxTestHome& operator=(const SandboxTestHome&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

}  // namespace platform::testing
