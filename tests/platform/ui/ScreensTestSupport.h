/*
 * Gives each test clean global state and one shared log, in which the lifecycle calls of several
 * screens appear in the order they happened. A test derives from the fixture, creates named
 * screens through it, shows a root in a window and compares the log with the expected sequence.
 */
#pragma once
// Shared fixtures of the screen tests: a manual clock, a fresh application and screen, and
// screens that log their lifecycle calls.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"

namespace screens_test {

using Log = std::vector<std::string>;

// Writes entries of the form name.event, with "(a)" added when the appearance call is animated,
// such as "home.willAppear(a)". None of the overrides calls the base class.
class LoggingScreen : public platform::ui::ViewController {
  public:
    LoggingScreen(std::string name, std::shared_ptr<Log> log)
        : name_(std::move(name)), log_(std::move(log)) {}
    void viewDidLoad() override { add("load"); }
    void viewWillAppear(bool a) override { add(a ? "willAppear(a)" : "willAppear"); }
    void viewDidAppear(bool a) override { add(a ? "didAppear(a)" : "didAppear"); }
    void viewWillDisappear(bool a) override { add(a ? "willDisappear(a)" : "willDisappear"); }
    void viewDidDisappear(bool a) override { add(a ? "didDisappear(a)" : "didDisappear"); }
    const std::string& name() const { return name_; }

  protected:
    void add(const std::string& what) { log_->push_back(name_ + "." + what); }

  private:
    std::string name_;
    std::shared_ptr<Log> log_;
};

class ScreensTest : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::RunLoop::main().reset();
        platform::RunLoop::main().useManualClock();
        platform::ui::Application::sharedApplication().reset();
        platform::ui::Screen::mainScreen().reset();
        platform::ui::WebView::resetSharedState();
        // A new log for each test, so no entries carry over; screens share its ownership and can
        // still write to it after the fixture lets go.
        log = std::make_shared<Log>();
    }
    void TearDown() override {
        platform::ui::Application::sharedApplication().reset();
        platform::RunLoop::main().reset();
    }

    // Valid only after SetUp has created the log, which is handed to every screen made here.
    std::shared_ptr<LoggingScreen> screen(const std::string& name) {
        return platform::ui::ViewController::make<LoggingScreen>(name, log);
    }
    // A key window on screen with the given root.
    std::shared_ptr<platform::ui::Window> showInWindow(
        std::shared_ptr<platform::ui::ViewController> root) {
        auto w = platform::ui::View::make<platform::ui::Window>(
            platform::ui::Screen::mainScreen().bounds());
        // The root is in place before the window becomes visible, so showing the window already
        // has a screen to present. The caller receives the window and should hold on to it while
        // the test needs it.
        w->setRootViewController(std::move(root));
        w->makeKeyAndVisible();
        return w;
    }

    std::shared_ptr<Log> log;
};

}  // namespace screens_test
