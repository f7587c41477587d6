#pragma once
// The replacement's carrier is declared with the bank-card screens that read it.

#include "QVBindCards/Model/QVTakePhotoPassby.h"
