#include "QVBaseLib/QVApplication/QVApplicationSteps.h"

QVApplicationSteps& QVApplicationSteps::shared() {
    static QVApplicationSteps steps;
    return steps;
}

void QVApplicationSteps::reset() { *this = QVApplicationSteps(); }
