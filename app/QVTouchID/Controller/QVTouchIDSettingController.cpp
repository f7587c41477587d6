#include "QVTouchID/Controller/QVTouchIDSettingController.h"

#include "QVTouchID/View/QVSettingCell.h"
#include "QVTouchID/View/QVTouchIDSettingHeadCell.h"
