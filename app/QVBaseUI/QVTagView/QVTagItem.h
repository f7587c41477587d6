#pragma once
// One tag of QVTagView. Shared between the screen and the view (the view writes
// tagStatus on a tap, the screen reads its own list), so handed around as shared_ptr.

#include <memory>
#include <string>
#include <vector>

enum QVTagStatus : unsigned long {
    QVTagStatusNormal = 0,
    QVTagStatusSelected = 1,
    QVTagStatusDisabled = 2,
};

struct QVTagItem {
    std::string title;
    // 0 normal, 1 selected, 2 disabled.
    QVTagStatus tagStatus = QVTagStatusNormal;
};

using QVTagItemArray = std::vector<std::shared_ptr<QVTagItem>>;
