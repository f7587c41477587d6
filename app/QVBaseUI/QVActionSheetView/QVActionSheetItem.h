#pragma once
// One row of the app's own bottom action sheet. A plain record; shared between the caller
// and the sheet, so it is handed around as std::shared_ptr.

#include <memory>
#include <string>
#include <vector>

struct QVActionSheetItem {
    std::string title;
    // 1 shows the "new" marker beside the title; any other value shows none.
    long newIdentifierShowType = 0;
};

using QVActionSheetItemArray = std::vector<std::shared_ptr<QVActionSheetItem>>;
