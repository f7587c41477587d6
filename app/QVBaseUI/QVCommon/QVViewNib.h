#pragma once
// Interface files whose one object is a view of a given class (most cells), and the cells
// tables take from them.

#include <memory>
#include <string>
#include <vector>

#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "platform/ui/TableView.h"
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

// A T the table can reuse under T::kReuseIdentifier, else the one of T's interface file
// (registered first), else a new T.
template <class T>
std::shared_ptr<T> QVDequeueViewNibCell(platform::ui::TableView& tableView) {
    T::registerNib();
    if (auto reused = std::dynamic_pointer_cast<T>(
            tableView.dequeueReusableCellWithIdentifier(T::kReuseIdentifier)))
        return reused;
    auto objects = QVBaseUICommon::loadNibNamed(T::kReuseIdentifier);
    auto cell = objects.empty() ? nullptr : std::dynamic_pointer_cast<T>(objects.back());
    return cell ? cell : platform::ui::View::make<T>();
}
