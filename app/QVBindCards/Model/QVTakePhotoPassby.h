#pragma once
// What a bound-card replacement hands from its new-card form to the face-check screen, the
// photo review and the result screen. It lives with the bank cards because those screens,
// which the replacement builds on, read it.

#include <memory>
#include <string>

#include "QVBindCards/Model/QVBankInfo.h"

struct QVTakePhotoPassby {
    std::string bankProvince;
    std::string bankCity;
    std::string name;
    std::string identityNo;
    std::string cardNo;
    std::shared_ptr<QVBankInfo> bankInfo;
    std::string userInfo;  // the RSA-encrypted card line sent with the photo
};
