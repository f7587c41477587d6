#include "QVBaseLib/QVApplication/QVApplicationSteps.h"

#include "platform/foundation/ProcessState.h"

QVApplicationSteps& QVApplicationSteps::shared() {
    // The shell fills it at every launch.
    return *platform::sharedInstance<QVApplicationSteps>("QVApplicationSteps");
}

void QVApplicationSteps::reset() { *this = QVApplicationSteps(); }
