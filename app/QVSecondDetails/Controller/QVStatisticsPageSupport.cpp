/*
 * Builds the views the statistics pages share and handles the end of their requests. A page calls
 * endRefreshing for each reply, and showFailure when the reply is a failure; that uses failureCode
 * to decide whether anything is shown. No state is kept here between calls.
 */
#include "QVSecondDetails/Controller/QVStatisticsPageSupport.h"

#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"

using namespace platform::ui;

std::shared_ptr<Label> QVStatisticsPageSupport::makeEmptyLabel(const std::string& text,
                                                               const Rect& frame) {
    auto empty = View::make<Label>(frame);
    empty->setText(text);
    empty->setTextAlignment(TextAlignment::Center);
    empty->setTextColor(QVColor::colorWithValue(0xFF999999));
    empty->setFont(QVFont::fontBiggerWithName("HelveticaNeue-Light", 14));
    // Lets touches through to a table lying under the label.
    empty->setUserInteractionEnabled(false);
    return empty;
}

std::shared_ptr<TableView> QVStatisticsPageSupport::makeTable(
    const Rect& frame, const std::string& accessibilityIdentifier,
    const std::shared_ptr<TableViewDataSource>& dataSource,
    const std::shared_ptr<TableViewDelegate>& delegate) {
    auto table = View::make<TableView>(frame);
    table->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    table->setBackgroundColor(Color::clear());
    table->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    table->setAccessibilityIdentifier(accessibilityIdentifier);
    // Both links are weak because the page owns the table; strong ones would form a cycle.
    table->setDataSource(std::weak_ptr<TableViewDataSource>(dataSource));
    table->setDelegate(std::weak_ptr<TableViewDelegate>(delegate));
    return table;
}

void QVStatisticsPageSupport::endRefreshing(const std::shared_ptr<platform::ui::TableView>& table) {
    if (!table) return;
    auto header = table->refreshHeader();
    auto footer = table->refreshFooter();
    // A control that is not refreshing is left alone, so a footer already at its end keeps that
    // state.
    if (header && header->isRefreshing())
        header->endRefreshing();
    else if (footer && footer->isRefreshing())
        footer->endRefreshing();
}

void QVStatisticsPageSupport::dismissLoadingToast(std::shared_ptr<QVToastView>& toast) {
    if (!toast) return;
    toast->hide();
    toast.reset();
}

long QVStatisticsPageSupport::failureCode(const std::shared_ptr<QVBaseResponse>& response,
                                          const std::optional<QVRequestError>& error) {
    // A response decides alone, even with code 0; the error counts just when there is no response,
    // and with neither the code is 0.
    if (response) return static_cast<long>(response->error());
    return error ? error->code() : 0;
}

void QVStatisticsPageSupport::showFailure(QVBaseViewController& page,
                                          const std::shared_ptr<QVBaseResponse>& response,
                                          const std::optional<QVRequestError>& error,
                                          bool hasContent, std::function<void()> retry) {
    if (QVPortMgr::isKickedOffline(failureCode(response, error))) return;
    // A failure without an error still gets a default one, so the page has a message to show.
    const QVRequestError e = error.value_or(QVRequestError::errorWithNSError(std::nullopt));
    page.showLoadFailure(hasContent, e, std::move(retry));
}
