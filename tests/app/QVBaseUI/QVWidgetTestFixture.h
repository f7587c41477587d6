#pragma once
// A fresh phone for the widget tests: the test environment (temporary app home with the
// app's resources, manual clock, no process state from an earlier test), a fresh
// application and screen (size class 3 unless a test picks another).

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "QVSourcePaths.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/media/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/QVTestEnvironment.h"

class QVWidgetTest : public ::testing::Test {
  protected:
    QVWidgetTest() : home_(env_.home()), clock_(env_.clock()) {}

    void SetUp() override {
        platform::media::Image::clearNamedCache();
        platform::ui::Application::sharedApplication().reset();
        platform::ui::Screen::mainScreen().reset();
    }

    void TearDown() override {
        if (window_) window_->removeFromScreen();
        window_.reset();
        platform::ui::Application::sharedApplication().reset();
        platform::ui::Screen::mainScreen().reset();
    }

    // A key window on screen whose root screen is `root` (a plain white screen when null).
    std::shared_ptr<platform::ui::ViewController> showRoot(
        std::shared_ptr<platform::ui::ViewController> root = nullptr) {
        if (!root) root = platform::ui::ViewController::make<platform::ui::ViewController>();
        window_ = platform::ui::View::make<platform::ui::Window>(
            platform::ui::Screen::mainScreen().bounds());
        window_->setRootViewController(root);
        window_->makeKeyAndVisible();
        root->view()->setBackgroundColor(platform::ui::Color::white());
        return root;
    }

    // Puts a bare view into a key window.
    void showView(const std::shared_ptr<platform::ui::View>& view) {
        auto root = showRoot();
        root->view()->addSubview(view);
        root->view()->layoutIfNeeded();
    }

    void advance(double seconds) { platform::RunLoop::main().advance(seconds); }
    void runPending() { platform::RunLoop::main().runUntilIdle(); }

    qvtest::QVTestEnvironment env_;  // first: made before, and ended after, everything else
    std::string home_;
    std::shared_ptr<platform::ManualClock> clock_;
    std::shared_ptr<platform::ui::Window> window_;
};
