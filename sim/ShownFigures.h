#pragma once
// The money figures drawn on the page on screen that the ledger check holds against the
// books: found by their views' identifiers, or by the caption beside them where two pages
// share an identifier. A figure counts only while a person can look at it: in the key
// window, shown, inside the screen, not under another page, sheet, layer or toast (the
// view taking a touch at its middle belongs to the figure's own page) and seen on the drawn
// frame (not under a bar of its own page). Main thread only;
// nothing here changes the app.

#include <memory>
#include <string>
#include <vector>

namespace platform::ui {
class Window;
}

namespace qvsim {

// The position (or the rule's figure) of the books a drawn figure stands for.
enum class BooksFigure {
    TotalAssets,        // every position
    Demand,             // the balance
    SevenDays,          // the seven-days plan's holding
    SevenDaysExitable,  // what may leave the seven-days plan now
    SevenDaysExitMax,   // today's most a seven-days exit takes, in whole yuan
    AddRate,            // the add-rate plan's holding
    Dream,              // every dream plan's holding
    Salary,             // the salary plan's own position
    Others,             // what the total-assets detail sums as its other row
};

struct ShownFigure {
    std::string view;  // "the account tab's 总资产 (#accountTotalAssetsLabel)"
    std::string text;  // as drawn: "8,026.80元"
    BooksFigure books = BooksFigure::TotalAssets;
};

std::vector<ShownFigure> shownFigures(const std::shared_ptr<platform::ui::Window>& window);

}  // namespace qvsim
