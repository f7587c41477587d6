#pragma once
// A plain screen base that records its own page views with the collector: open when it
// has appeared, close when it has disappeared, under its class name with type 0 (the page
// name decides the kind). Main thread.

#include "platform/ui/ViewController.h"

class QVViewController : public platform::ui::ViewController {
  public:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
};
