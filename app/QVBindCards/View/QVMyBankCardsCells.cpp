#include "QVBindCards/View/QVMyBankCardsCells.h"

using namespace platform::ui;

QVMyBankCardsYESCell::QVMyBankCardsYESCell(TableViewCellStyle style, std::string id)
    : TableViewCell(style, std::move(id)) {}
void QVMyBankCardsYESCell::init() { TableViewCell::init(); }
void QVMyBankCardsYESCell::registerNib() {}
double QVMyBankCardsYESCell::cellHeight(std::uint64_t) { return 150; }
void QVMyBankCardsYESCell::setBankcardInfo(const QVMyBankCardInfo&) {}
void QVMyBankCardsYESCell::handleChangeCardEvent() {}
QVMyBankAuthenticationCell::QVMyBankAuthenticationCell(TableViewCellStyle style, std::string id)
    : TableViewCell(style, std::move(id)) {}
void QVMyBankAuthenticationCell::init() { TableViewCell::init(); }
void QVMyBankAuthenticationCell::registerNib() {}
QVMybankHeaderCell::QVMybankHeaderCell(TableViewCellStyle style, std::string id)
    : TableViewCell(style, std::move(id)) {}
void QVMybankHeaderCell::init() { TableViewCell::init(); }
void QVMybankHeaderCell::registerNib() {}
QVMyBankCardsNoCell::QVMyBankCardsNoCell(TableViewCellStyle style, std::string id)
    : TableViewCell(style, std::move(id)) {}
void QVMyBankCardsNoCell::init() { TableViewCell::init(); }
void QVMyBankCardsNoCell::registerNib() {}
void QVMyBankCardsNoCell::handleAddBankCardButtonEvent() {}
void QVMyBankCardsFooterView::init() { View::init(); }
void QVMyBankCardsFooterView::registerNib() {}
std::shared_ptr<QVMyBankCardsFooterView> QVMyBankCardsFooterView::loadFromNib() {
    return View::make<QVMyBankCardsFooterView>();
}
void QVMyBankCardsFooterView::setHint(const std::string&) {}
