#pragma once
// Credit cards: bill import by SMS, mailbox and online bank, import tasks, imported bills.

namespace qvserver {

class Router;

void registerCreditCardBillRoutes(Router& router);

}  // namespace qvserver
