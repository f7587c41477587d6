#pragma once
// qv-sim's `ledger <phone>`: the user's positions in qv-server's ledger and the checks that
// every figure comes from them, run inside the simulator's own server:
//   - the ledger's rules for the user (money neither made nor lost outside an entry, no
//     position below zero, one entry per order number);
//   - every row of the trade records is one ledger entry of the user, each shown once, and
//     every entry an action made is a row;
//   - the pages' totals (home, account header, total-assets detail) are the sum of the
//     positions, the detail's rows are their own positions, and its rows add up to its
//     total;
//   - every position holding money has a road back to the balance the app offers (a saving
//     dream plan's stop, a term's end, an exit within its rule: the seven-days exit takes
//     whole hundreds of yuan, so fen left with no term running are kept for good); money
//     kept where none leads is broken;
//   - every money figure drawn on the page on screen (ShownFigures.h) is the books' figure
//     it stands for.
// The pages are asked through their routes' handlers at the server's now, as a request of
// the user would ask them.

#include <string>
#include <vector>

#include "sim/ShownFigures.h"

namespace qvserver {
class ServerCore;
}

namespace qvsim {

struct LedgerCheck {
    bool found = false;               // the phone has an account
    std::string positions;            // one line per position, the total, the figures read
    std::vector<std::string> broken;  // one line per rule or figure that does not hold
};

LedgerCheck checkLedger(qvserver::ServerCore& core, const std::string& phone,
                        const std::vector<ShownFigure>& onScreen = {});

// One line per drawn figure that is not the books': the view, what it shows, the books'.
// A figure that reads as no amount ("****", "--", "") is not compared.
std::vector<std::string> shownFiguresBroken(qvserver::ServerCore& core, const std::string& userId,
                                            const std::vector<ShownFigure>& onScreen);

}  // namespace qvsim
