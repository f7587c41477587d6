#pragma once
// Interface files whose one object is a view of a given class (most cells).

#include <memory>
#include <string>
#include <vector>

#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "platform/ui/View.h"

// Registers, once, a file whose one object is a T, woken as a file's objects are.
template <class T>
void QVRegisterViewNib(const std::string& name) {
    if (QVBaseUICommon::hasNib(name)) return;
    QVBaseUICommon::registerNib(name, [] {
        auto object = platform::ui::View::make<T>();
        if constexpr (requires(T & t) { t.awakeFromNib(); }) object->awakeFromNib();
        return std::vector<std::shared_ptr<platform::ui::View>>{object};
    });
}
