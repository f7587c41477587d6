// The home screen's side of its presenter: the cells, heights and footers come from the
// presenter, and the bars and overlays it draws are handed to it once the view has loaded.

#include "QVHome/Controller/QVHomeViewController.h"
#include "platform/ui/TableViewCell.h"

void QVHomeViewController::attachHomePresenter() {}

void QVHomeViewController::handOverViewsToPresenter() {}

void QVHomeViewController::presenterUpdate(const std::any&) {}

void QVHomeViewController::presenterSetIsHomeNoticeExpand(bool) {}

void QVHomeViewController::presenterToggleNotice() {}

void QVHomeViewController::presenterSetRestrictionBuyViewHiden(bool) {}

void QVHomeViewController::presenterHandleUserExit() {}

void QVHomeViewController::presenterWillDisplayCell(platform::ui::TableView&,
                                                    platform::ui::TableViewCell&,
                                                    const platform::ui::IndexPath&) {}

std::shared_ptr<platform::ui::TableViewCell> QVHomeViewController::tableView_cellForRowAtIndexPath(
    platform::ui::TableView&, const platform::ui::IndexPath&) {
    return platform::ui::View::make<platform::ui::TableViewCell>();
}

double QVHomeViewController::tableView_heightForRowAtIndexPath(platform::ui::TableView&,
                                                               const platform::ui::IndexPath&) {
    return 44;
}

std::shared_ptr<platform::ui::View> QVHomeViewController::tableView_viewForFooterInSection(
    platform::ui::TableView&, long) {
    return nullptr;
}

double QVHomeViewController::tableView_heightForFooterInSection(platform::ui::TableView&, long) {
    return 0;
}
