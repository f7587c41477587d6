#include "QVBindCards/Controller/QVFaceIntroductionViewController.h"

void QVFaceIntroductionViewController::viewDidLoad() { QVBaseViewController::viewDidLoad(); }
void QVFaceIntroductionViewController::handleNextButtonEvent(QVSender) {}
platform::services::PresentingScreen
QVFaceIntroductionViewController::presentingScreenForFaceVerify() {
    return shared_from_this();
}
platform::services::FaceVerifyExternalParams
QVFaceIntroductionViewController::externalParamsForFaceVerify() {
    return {false, false, true};
}
void QVFaceIntroductionViewController::faceVerifyDidFinish(
    const platform::services::FaceVerifyResult&) {}
std::string QVFaceIntroductionViewController::faceIntroductionImageName(long) {
    return "faceIntroduction_2";
}
