/*
 * Derives the rows' common layout from the device's screen type and width, so a row's init can
 * place its own views in the returned content view with matching margins.
 */
#include "QVDiscovery/View/QVDiscoveryRowLayout.h"

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"

using namespace platform::ui;

bool QVDiscoveryIsSmallScreen() {
    const auto type = QVDeviceInfo::deviceScreenSizeType();
    return type == KQVDeviceScreenSize4S || type == KQVDeviceScreenSize5S;
}

double QVDiscoveryMargin() { return QVDiscoveryIsSmallScreen() ? 15 : 20; }

std::shared_ptr<View> QVDiscoveryRowSetUp(TableViewCell& row, double height) {
    row.setSelectionStyle(TableViewCellSelectionStyle::None);
    row.setFrame(Rect{0, 0, QVDeviceInfo::screenWidth(), height});
    auto content = row.contentView();
    content->setBackgroundColor(Color::white());
    return content;
}
