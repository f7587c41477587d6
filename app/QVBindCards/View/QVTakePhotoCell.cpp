#include "QVBindCards/View/QVTakePhotoCell.h"

const char* const QVTakePhotoCell::kLaidOutDescription = "";
QVTakePhotoCell::QVTakePhotoCell(platform::ui::TableViewCellStyle style,
                                 std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}
void QVTakePhotoCell::init() { TableViewCell::init(); }
void QVTakePhotoCell::layoutSubviews() { TableViewCell::layoutSubviews(); }
void QVTakePhotoCell::registerNib() {}
double QVTakePhotoCell::cellHeight(const std::optional<std::string>&) { return 600; }
void QVTakePhotoCell::setupTakePhotoCellEvent(const std::optional<std::string>&,
                                              const std::optional<std::string>&,
                                              const std::optional<std::string>&) {}
