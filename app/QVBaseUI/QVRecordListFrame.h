#pragma once
// The parts a paged record list is built from (rent and salary records, the dream history,
// the add-rate holdings): a plain table, an empty-state tip and pull-to-refresh paging.

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Geometry.h"

namespace platform::ui {
class TableView;
class View;
}  // namespace platform::ui

// A table without separators filling `bounds` and resizing with its superview.
std::shared_ptr<platform::ui::TableView> QVRecordListTable(const platform::ui::Rect& bounds,
                                                           const std::string& identifier);

// The empty state: a grey tip line `tipTop` down, centred; hidden, not touchable.
std::shared_ptr<platform::ui::View> QVRecordListEmptyView(const platform::ui::Rect& bounds,
                                                          const std::string& text, double tipTop);

// Pulling down runs `refresh`; a hidden auto footer runs `more` once it is shown.
void QVRecordListInstallRefresh(platform::ui::TableView& table, std::function<void()> refresh,
                                std::function<void()> more);

// True while the user's pull (a refresh or the next page) is loading: no loading toast then.
bool QVRecordListIsPulling(const platform::ui::TableView* table);

// Ends the refresh, else the next-page load, that is running.
void QVRecordListEndPulling(const platform::ui::TableView* table);

// A next page waits while another loads or while a reload runs (its cursor would be stale):
// true when it must wait; then a footer left spinning beside the reload stops.
bool QVRecordListHoldsNextPage(const platform::ui::TableView* table, bool reloading,
                               bool loadingMore);

// Stops the next-page spinner (a next page dropped since a reload replaced its rows).
void QVRecordListEndNextPage(const platform::ui::TableView* table);
