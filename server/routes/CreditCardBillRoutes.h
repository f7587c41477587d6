#pragma once
// Credit cards: bill import by SMS, mailbox and online bank, import tasks, imported bills.
//
// An SMS import: the modes query offers the bank's number and a text that names the card
// and carries a one-time reference; the phone sends it and the bank's answer brings the
// bill (receiveCreditCardBillSms). The app does not poll for it.
// A started import is a task of the signed-in user: its status runs a few polls (phase 5),
// may ask for one code (phase 2 SMS, 3 picture, 4 a question; a wrong code asks again), then
// finishes (phase 1) with the bills it brought in. A mailbox the task read becomes one of the
// user's known mailboxes. Passwords and codes are checked on arrival and never stored.
//
// The seed member "creditCardBill" (an object, all optional) shapes what a user meets:
//   "mailboxes": [{"mailName", "lastImportTime"}]   known mailboxes (ids are given here)
//   "polls": n (2)          running polls before the question and before the end
//   "ask": 0|2|3|4 (2)       what the task asks once: none, SMS code, picture code, question
//   "code": "123456"         the answer a picture code or question accepts (an SMS code
//                            is sent to the user's phone when asked, and is that code)
//   "refusedMail": "x@y"     a mailbox whose import cannot start (-10506)
//   "wrongPassword": "..."   a password the mailbox or bank refuses (status -10507)
//   "bills": [{"bankName", "cardTailNo", "billNum", "bankIconUrl"}]   what a task imports
//                            ([] imports nothing)
//   "billTotal", "billMin": "3000.00", "300.00"; "billRepayDate": yyyy-MM-dd (20 days on)
//                            the bill a finished task puts on the card's list row and
//                            repayment page (unpaid)
//   "ways": [1, 2, 3]        the import ways offered
// A finished task is dropped 5 minutes after it finished, an unfinished one 30 minutes after
// it started (server clock), checked whenever a task is started or asked about.
// Thread-safe: every table change happens under one lock.

#include <cstddef>
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace qvserver {

class Router;
class ServerCore;

// The bank's number an import SMS goes to.
inline constexpr const char kCcBillSmsNumber[] = "95555";

void registerCreditCardBillRoutes(Router& router);

// A text arrived from a phone at a number: when it is the import text the modes query last
// offered for a card (good once, for 30 minutes of the server clock), the bank answers with
// the card's bill, which the card list and the repayment page then show; a text that comes
// too late, or finds no bill, is told on the card's row, whose import button stays. False
// for any other text.
bool receiveCreditCardBillSms(ServerCore& core, const std::string& fromPhone,
                              const std::string& toNumber, const std::string& text);

// How many import tasks of the user the server holds (tests).
std::size_t creditCardBillTaskCount(const std::string& userId);

}  // namespace qvserver
