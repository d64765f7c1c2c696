// The checkout's split editor, voucher panel and customer selection against the fake backend:
// parts of the amount due and when they are complete, a voucher checked and applied or refused,
// and customers searched, chosen, dropped and created.
#include "core/auth/auth_state_provider.h"
#include "core/error/message_center.h"
#include "core/routing/app_router.h"
#include "core/routing/route_paths.h"
#include "core/services/customer_notifier.h"
#include "features/checkout/checkout_screen_state.h"
#include "features/checkout/checkout_split_rules.h"
#include "features/checkout/customer_selection_dialog_state.h"
#include "shared/widgets/new_customer_dialog_state.h"
#include "core/dialogs/dialog_service.h"
#include "test_env.h"

#include <QJsonArray>
#include <QTest>

namespace tst_checkout_sections {

namespace {
// Used both to set the reply and to look up the request, so the two can't drift apart.
const QString validatePath = QStringLiteral("/api/pos/voucher/validate");

// A cart line with a fixed product. open() leaves the quantity at 1, so the price given is also
// the total of the cart.
QJsonObject line(double price, int quantity = 1) {
    return QJsonObject{{"productId", "p-pils"}, {"productName", "Pils vom Fass 0,5 l"},
                       {"quantity", quantity}, {"price", price}, {"tax", 20}};
}
} // namespace

// Works without any QML: a CheckoutScreenState is bound to the services of env and called as the
// page would call it. A test first puts data or faults into the fake backend, then open() adds a
// cart, sets the route and waits until the state has loaded. Results are read from the state, from
// the requests the backend has noted and from the dialog on top of the dialog service. Every test
// gets its own env, so nothing carries over from one to the next.
class TestCheckoutSections : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    std::unique_ptr<AppRouter> router;
    // Declared last and so destroyed first: it is bound to the services of env and was given the
    // router's page.
    std::unique_ptr<CheckoutScreenState> state;

    FakeBackend &backend() { return env->backend(); }
    DialogService &dialogs() { return env->services().dialogs(); }

    // The seat "t1" holding one line of `total`, opened at checkout.
    CheckoutScreenState *open(double total, const QString &seat = QStringLiteral("t1")) {
        QJsonArray carts = backend().state().value("carts").toArray();
        // The ids come from the seat: "t1" gives the cart "cart-t1" on "/seat/t1", while the route
        // below takes the bare "t1".
        carts.append(QJsonObject{{"id", "cart-" + seat}, {"seatId", "/seat/" + seat}, {"branchId", "/branch/mitte"},
                                 {"status", "checkout"}, {"createdAt", "2026-12-14T17:00:00.000Z"},
                                 {"updatedAt", "2026-12-14T17:00:00.000Z"}, {"items", QJsonArray{line(total)}}});
        // In place before bind() below, since the state can only load the cart once it has the
        // services.
        backend().state().insert("carts", carts);
        router = std::make_unique<AppRouter>(RedirectInputs{true, RouteSession{true, false, "/branch/mitte", "s-anna"}});
        router->go(RoutePaths::checkout("mitte", "u", "s", seat));
        state = std::make_unique<CheckoutScreenState>();
        // The page is set before the services, so the route is known when loading can start.
        state->setPage(router->currentPage());
        state->bind(env->services());
        // QTRY_VERIFY contains a plain return, which would not compile in a function that returns
        // a pointer, so a lambda takes it. After a timeout the failure is recorded and open()
        // still returns the state. The methods are waited for on their own, because the content
        // view alone does not say that they are loaded.
        [&] { QTRY_VERIFY(state->contentView() == "content" && !state->isLoadingPaymentMethods()); }();
        return state.get();
    }

    // The amounts in the order of the parts, so that one comparison covers both their number and
    // their values.
    QList<double> amounts() const {
        QList<double> list;
        for (const PaymentSplitEntry &split : state->paymentSplits())
            list.append(split.amount);
        return list;
    }

private slots:
    void init() { env = std::make_unique<TestEnv>(); }
    void cleanup() {
        // Relies on dismiss() taking the dialog off the top at once; if it stayed there, this loop
        // would not end.
        while (DialogState *open = dialogs().top())
            open->dismiss();
        // Gives closing dialogs and late replies time to finish while the state and the services
        // still exist.
        QTest::qWait(50);
        // The reverse of the order in which they were made: the state uses the router's page and
        // the services, so it goes first.
        state.reset();
        router.reset();
        env.reset();
    }

    // On with 42.00 due: one part "Bar" of the whole amount, nothing open.
    void splitStartsWithTheWholeAmount() {
        CheckoutScreenState *checkout = open(42.0);
        checkout->setSplitPaymentOn(true);
        QCOMPARE(checkout->paymentSplits().size(), 1);
        QCOMPARE(checkout->paymentSplits().first().method->name, QStringLiteral("Bar"));
        QCOMPARE(amounts(), QList<double>{42.0});
        QCOMPARE(checkout->splitRestText(), QStringLiteral("€0,00"));
        QVERIFY(checkout->splitRestIsZero());
        QVERIFY(checkout->paymentActionsEnabled());
        // While the bill is split the methods belong to the parts, so no single one is selected,
        // and the actions are enabled all the same.
        QVERIFY(!checkout->selectedPaymentMethod());
        QCOMPARE(checkout->splitRows()->rowCount(), 1);
        // The last part stays; off and on starts over.
        checkout->removeSplit(0);
        QCOMPARE(checkout->paymentSplits().size(), 1);
        // Leaves two parts behind, one of them with a typed 10, so the single 42.0 at the end
        // shows that switching off really dropped them.
        checkout->addSplit();
        checkout->setSplitAmountText(0, "10");
        checkout->setSplitPaymentOn(false);
        QVERIFY(checkout->paymentSplits().isEmpty());
        checkout->setSplitPaymentOn(true);
        QCOMPARE(amounts(), QList<double>{42.0});
    }

    // Two parts typed or halved against the amount due: complete only to the cent, every part
    // with a method; the rest shows in the primary colour only when exactly 0.
    void splitCompleteness_data() {
        QTest::addColumn<double>("due");
        QTest::addColumn<QStringList>("typed"); // "half" presses "50%"
        QTest::addColumn<bool>("secondHasMethod");
        QTest::addColumn<bool>("complete");
        QTest::addColumn<bool>("restIsZero");
        QTest::newRow("50% twice of 24,60") << 24.6 << QStringList{"half", "half"} << true << true << true;
        // 10.004 + 9.999 = 20.003, which is 0.003 more than is due: the split is complete and the
        // rest counts as zero.
        QTest::newRow("10.004 + 9.999") << 20.0 << QStringList{"10.004", "9.999"} << true << true << true;
        // The sum is 19.99, a whole cent short, so the split is not complete. The second amount is
        // typed with a comma.
        QTest::newRow("10.00 + 9.99") << 20.0 << QStringList{"10.00", "9,99"} << true << false << false;
        // 10 + 9.999 leaves 0.001 open. That is less than a cent, so the split is complete, yet
        // the rest is not exactly 0.
        QTest::newRow("sum 19.999") << 20.0 << QStringList{"10", "9.999"} << true << true << false;
        // The amounts add up to 20 and the rest is zero, so the missing method alone keeps the
        // actions disabled.
        QTest::newRow("a part without method") << 20.0 << QStringList{"10", "10"} << false << false << true;
    }
    void splitCompleteness() {
        QFETCH(double, due);
        QFETCH(QStringList, typed);
        QFETCH(bool, secondHasMethod);
        QFETCH(bool, complete);
        QFETCH(bool, restIsZero);
        CheckoutScreenState *checkout = open(due);
        checkout->setSplitPaymentOn(true);
        checkout->addSplit();
        // addSplit() leaves the new part without a method; the row without one depends on that.
        if (secondHasMethod)
            checkout->setSplitMethod(1, "pm-karte");
        // Each row types exactly two entries, one for each part. The first amount replaces the
        // whole sum that the first part started with.
        for (int i = 0; i < 2; ++i) {
            if (typed[i] == "half")
                checkout->halfSplit(i);
            else
                checkout->setSplitAmountText(i, typed[i]);
        }
        // Each press takes half of the whole amount due, 24.60 / 2 = 12.30. Half of what was still
        // open would have made the second part 6.15. The extra brackets keep the commas in the
        // list from splitting the macro's arguments.
        if (typed[0] == "half")
            QCOMPARE(amounts(), (QList<double>{12.3, 12.3}));
        // Two separate answers: whether the bill may be closed, and whether the rest is exactly 0.
        // The row with 19.999 has them differ.
        QCOMPARE(checkout->paymentActionsEnabled(), complete);
        QCOMPARE(checkout->splitRestIsZero(), restIsZero);
        // The text is rounded to the cent and the flag is not, so the 0.001 still open reads
        // "€0,00". The tag is a plain char pointer; QByteArray makes this compare the text and not
        // the address.
        if (QTest::currentDataTag() == QByteArray("sum 19.999"))
            QCOMPARE(checkout->splitRestText(), QStringLiteral("€0,00"));
    }

    // The amount field: a comma is the decimal point, the field shows two decimals once editing
    // ends, text that is no number counts 0 and leaves the field empty; no SumUp in the list.
    void splitAmountText_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("field");
        QTest::newRow("12,5") << "12,5" << 12.5 << "12.50";
        // A number as it stands halfway through typing, with nothing after the point yet.
        QTest::newRow("12.") << "12." << 12.0 << "12.00";
        QTest::newRow("abc") << "abc" << 0.0 << "";
        // The sign survives parsing, so the amount is -3, but the field shows nothing for it.
        QTest::newRow("negative") << "-3" << -3.0 << "";
    }
    // The field's text is made from the parsed amount and not from what was typed, so the two
    // functions are checked as a chain. The field writes a point, as in "12.50", where the amounts
    // on the labels have a comma.
    void splitAmountText() {
        QFETCH(QString, typed);
        QFETCH(double, amount);
        QFETCH(QString, field);
        QCOMPARE(CheckoutSplitRules::parseAmount(typed), amount);
        QCOMPARE(CheckoutSplitRules::amountFieldText(CheckoutSplitRules::parseAmount(typed)), field);
    }
    void splitOffersNoSumUp() {
        QJsonArray methods = backend().state().value("paymentMethods").toArray();
        methods.append(QJsonObject{{"id", "pm-sumup"}, {"name", "SumUp"}, {"isSumUp", true}, {"isDefault", false},
                                   {"isCash", false}, {"isCard", true}, {"isDisabled", false}});
        // Has to happen before open(), which loads the methods.
        backend().state().insert("paymentMethods", methods);
        CheckoutScreenState *checkout = open(10.0);
        QStringList names;
        for (const QVariant &choice : checkout->splitMethodChoices())
            names.append(choice.toMap().value("name").toString());
        QVERIFY(!names.contains("SumUp"));
        // Without this check an empty list would pass the one above.
        QVERIFY(names.contains("Bar"));
        checkout->setSplitPaymentOn(true);
        // The method is refused when set directly too: the call changes nothing and the part keeps
        // "Bar".
        checkout->setSplitMethod(0, "pm-sumup");
        QCOMPARE(checkout->paymentSplits().first().method->id, QStringLiteral("pm-bar"));
    }

    // Checking a code: the request, and what each reply does to the amount due and the panel.
    void voucherReplies_data() {
        // With 20.00 to pay, the amount due is 20 less what the reply redeems: 20 leaves 0 and 5
        // leaves 15. A refused or failed check leaves the full 20 and no code.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<double>("amountDue");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("code");
        // The blanks around the typed code are not sent, and the code kept is the one from the
        // reply, in its spelling.
        QTest::newRow("covers all") << " gut-1 " << 200
                                    << QByteArray(R"({"valid":true,"redeemableAmount":20,"code":"GUT-1","remainingValue":30,"type":"value"})")
                                    << 0.0 << "" << "GUT-1";
        // When the reply names no code, the typed one is kept in capitals.
        QTest::newRow("no code in reply") << "abc" << 200 << QByteArray(R"({"valid":true,"redeemableAmount":5})")
                                          << 15.0 << "" << "ABC";
        // A refusal without a reason gets a standard text; the next row shows that the reply's own
        // reason goes before it.
        QTest::newRow("invalid, no error") << "abc" << 200 << QByteArray(R"({"valid":false})") << 20.0
                                           << "Gutschein ungültig." << "";
        QTest::newRow("invalid with reason") << "abc" << 200
                                             << QByteArray(R"({"valid":false,"error":"Gutschein abgelaufen."})")
                                             << 20.0 << "Gutschein abgelaufen." << "";
        QTest::newRow("500") << "abc" << 500 << QByteArray("{}") << 20.0 << "Fehler beim Prüfen des Gutscheins." << "";
        // The amount comes as a string. Although the reply says valid, it is handled like a failed
        // request: same message, nothing taken off.
        QTest::newRow("amount not a number") << "abc" << 200 << QByteArray(R"({"valid":true,"redeemableAmount":"20"})")
                                             << 20.0 << "Fehler beim Prüfen des Gutscheins." << "";
    }
    void voucherReplies() {
        QFETCH(QString, typed);
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(double, amountDue);
        QFETCH(QString, error);
        QFETCH(QString, code);
        // Replaces the backend's own answer for this path, so the row alone decides the status and
        // the body.
        backend().setFault(validatePath, {status, 0, false, reply});
        CheckoutScreenState *checkout = open(20.0);
        // The first tap only opens the panel; a tap on a chip that is already selected clears the
        // voucher, as voucherEntryAndRemoval() shows.
        checkout->voucherChipTapped();
        QVERIFY(checkout->showVoucherSection());
        checkout->setVoucherCodeText(typed);
        checkout->validateVoucher();
        // The reply comes later, so the checks must wait until the state has worked it in.
        await(checkout->settled());
        // Compared byte for byte: the key order, the trimmed code and the "20.0" with its decimal
        // all count. For " gut-1 " this is {"code":"gut-1","orderTotal":20.0}, so the letters are
        // sent as typed.
        const QByteArray expected = "{\"code\":\"" + typed.trimmed().toUtf8() + "\",\"orderTotal\":20.0}";
        QCOMPARE(backend().requestsTo(validatePath).first().body, expected);
        QCOMPARE(checkout->amountDue(), amountDue);
        QCOMPARE(checkout->voucherError(), error);
        // Without a voucher the code has no value; an empty string stands in, so such rows can
        // simply expect "".
        QCOMPARE(checkout->voucherCode().value_or(""), code);
        QVERIFY(!checkout->isValidatingVoucher());
        // Only the row that covers all of the bill gets here, and it is also the one whose reply
        // carries a remaining value and a type.
        if (amountDue == 0) {
            // The whole bill covered: the voucher method is chosen.
            QCOMPARE(checkout->selectedPaymentMethod()->name, QStringLiteral("Gutschein"));
            // Made for display from the reply: remainingValue 30 becomes "€30,00" and the type
            // "value" becomes "Wert".
            QCOMPARE(checkout->voucherDetails().value("remaining").toString(), QStringLiteral("€30,00"));
            QCOMPARE(checkout->voucherDetails().value("type").toString(), QStringLiteral("Wert"));
        }
    }

    // No code: a message and no request. "Entfernen" and the selected chip give the whole bill
    // back and close the panel; the demo's vouchers answer for themselves.
    void voucherEntryAndRemoval() {
        // One checkout goes through all the steps, so each starts from what the last one left. No
        // fault is set, so the fake backend checks the codes against its own vouchers.
        CheckoutScreenState *checkout = open(20.0);
        checkout->voucherChipTapped();
        // Blanks alone count as no code, since the text is trimmed before it is judged.
        checkout->setVoucherCodeText("   ");
        checkout->validateVoucher();
        await(checkout->settled());
        QCOMPARE(checkout->voucherError(), QStringLiteral("Bitte Gutschein-Code eingeben."));
        QVERIFY(backend().requestsTo(validatePath).isEmpty());

        // Typed in small letters and still accepted.
        checkout->setVoucherCodeText("gut-2025-0002");
        checkout->validateVoucher();
        await(checkout->settled());
        // 10 of the 20 are covered, so 10 are left to pay.
        QCOMPARE(checkout->voucherDiscount(), 10.0);
        QCOMPARE(checkout->amountDueText(), QStringLiteral("€10,00"));
        QVERIFY(checkout->voucherChipSelected());
        // Besides the discount, this closes the panel and empties the text field, so the next code
        // starts with a new tap on the chip.
        checkout->clearVoucher();
        QCOMPARE(checkout->amountDue(), 20.0);
        QVERIFY(!checkout->showVoucherSection());
        QVERIFY(checkout->voucherCodeText().isEmpty());

        checkout->voucherChipTapped();
        checkout->setVoucherCodeText("GUT-2025-0003"); // 10 %
        checkout->validateVoucher();
        await(checkout->settled());
        // 10 % of 20.00 is 2.00: the discount is an amount of money even for a percentage voucher.
        QCOMPARE(checkout->voucherDiscount(), 2.0);
        QCOMPARE(checkout->voucherDetails().value("type").toString(), QStringLiteral("Prozent"));
        checkout->voucherChipTapped(); // the selected chip clears
        QCOMPARE(checkout->voucherDiscount(), 0.0);
        QVERIFY(!checkout->showVoucherSection());

        // The tap before closed the panel, so it is opened again for the next code.
        checkout->voucherChipTapped();
        checkout->setVoucherCodeText("GUT-2025-0004"); // used up
        checkout->validateVoucher();
        await(checkout->settled());
        // A refused voucher gives a message and takes nothing off the bill.
        QCOMPARE(checkout->voucherError(), QStringLiteral("Gutschein ist bereits aufgebraucht."));
        QCOMPARE(checkout->voucherDiscount(), 0.0);
    }

    // The button: nothing, an unknown id (kept, yet "Kunde auswählen"), a known one.
    void customerButton() {
        // The seat "customer-9999" stands for a customer of its own: the state starts with the id
        // "/customer/9999" taken from it.
        CheckoutScreenState *checkout = open(10.0, "customer-9999");
        QCOMPARE(checkout->selectedCustomerId().value_or(""), QStringLiteral("/customer/9999"));
        // The list has to be loaded first, so that the id counts as unknown and not just as not
        // yet loaded.
        await(env->services().customerNotifier().loadCustomers());
        QCOMPARE(checkout->customerButtonText(), QStringLiteral("Kunde auswählen"));
        QVERIFY(!checkout->hasCustomer());
        QTRY_VERIFY(!dialogs().top()); // nothing opened by itself
        checkout->showCustomerSelection();
        QTRY_VERIFY(dialogs().top<CustomerSelectionDialogState>());
        auto *dialog = dialogs().top<CustomerSelectionDialogState>();
        // Offered because an id is assigned, even though no customer matches it; customerSearch()
        // has none assigned and is not offered it.
        QVERIFY(dialog->offersNoCustomer());
        dialog->choose("cust-1002");
        // Retried, because the choice reaches the checkout only after the dialog has answered.
        QTRY_COMPARE(checkout->selectedCustomerId().value_or(""), QStringLiteral("cust-1002"));
        QCOMPARE(checkout->customerButtonText(), QStringLiteral("Dr. Sabine Krämer"));
        QVERIFY(checkout->hasCustomer());

        // The X keeps the assignment; "Keine Kundenzuordnung" drops it.
        checkout->showCustomerSelection();
        QTRY_VERIFY(dialogs().top<CustomerSelectionDialogState>());
        dialogs().top<CustomerSelectionDialogState>()->dismiss();
        // A fixed wait, because nothing is supposed to change: a retrying check would pass at once
        // on the old value and miss a late change.
        QTest::qWait(50);
        QCOMPARE(checkout->selectedCustomerId().value_or(""), QStringLiteral("cust-1002"));
        checkout->showCustomerSelection();
        QTRY_VERIFY(dialogs().top<CustomerSelectionDialogState>());
        dialogs().top<CustomerSelectionDialogState>()->chooseNoCustomer();
        QTRY_VERIFY(!checkout->selectedCustomerId());
        QCOMPARE(checkout->customerButtonText(), QStringLiteral("Kunde auswählen"));
    }

    // Search as typed (case ignored, blanks kept), the business without a company name, the
    // reload when the last search found nobody.
    void customerSearch_data() {
        // Each row lists the names in the order in which the dialog shows them, since the lists
        // are compared as a whole.
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("capitals") << "KRÄMER" << QStringList{"Dr. Sabine Krämer", "Krämer Bau GmbH"};
        // The blank is part of the search: it matches inside "Dr. Sabine Krämer" but not "Krämer
        // Bau GmbH", where nothing stands before the name.
        QTest::newRow("leading blank") << " krämer" << QStringList{"Dr. Sabine Krämer"};
        QTest::newRow("e-mail part") << "t.weber@" << QStringList{"Thomas Weber"};
        QTest::newRow("nobody") << "zzz" << QStringList{};
    }
    void customerSearch() {
        QFETCH(QString, query);
        QFETCH(QStringList, names);
        QJsonArray customers = backend().state().value("customers").toArray();
        // Added before open(), so that both are in the list when the dialog first shows it.
        customers.append(QJsonObject{{"id", "cust-2001"}, {"type", "business"}, {"companyName", "Krämer Bau GmbH"}});
        // A business without a company name; its first name must not be shown in place of one.
        customers.append(QJsonObject{{"id", "cust-2002"}, {"type", "business"}, {"firstName", "Jan"}});
        backend().state().insert("customers", customers);
        CheckoutScreenState *checkout = open(10.0);
        checkout->showCustomerSelection();
        QTRY_VERIFY(dialogs().top<CustomerSelectionDialogState>());
        auto *dialog = dialogs().top<CustomerSelectionDialogState>();
        // Stays false if the customer is missing from the rows, so the check below covers its
        // presence as well as its text.
        bool firmaShown = false;
        for (const QVariant &row : dialog->rows()) {
            const QVariantMap values = row.toMap();
            if (values.value("id") == "cust-2002")
                firmaShown = values.value("displayName") == "Firma" && values.value("avatar") == "F";
        }
        QVERIFY(firmaShown);
        dialog->setSearchText(query);
        QStringList found;
        for (const QVariant &row : dialog->rows())
            found.append(row.toMap().value("displayName").toString());
        QCOMPARE(found, names);
        // The seat "t1" has no customer, so there is no assignment to drop.
        QVERIFY(!dialog->offersNoCustomer());
        dialog->dismiss();
        // Applies to the "zzz" row alone. The dialog was closed with its search still in it, so
        // its last result was empty.
        if (names.isEmpty()) {
            // Nobody in the last result: the next opening loads the list first.
            const qsizetype loads = backend().requestsTo("/api/pos/customers").size();
            checkout->showCustomerSelection();
            QTRY_VERIFY(dialogs().top<CustomerSelectionDialogState>());
            // Exactly one more request, and it must have been made by the time the dialog is open.
            QCOMPARE(backend().requestsTo("/api/pos/customers").size(), loads + 1);
        }
    }

    void avatars_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("avatar");
        // A business gets "F" whatever its name, so this is not the "K" of the company.
        QTest::newRow("business") << "business" << "Krämer Bau GmbH" << "F";
        // The first letter of a person's name, made a capital; without a name it is "?", as the
        // next row shows.
        QTest::newRow("person") << "private" << "sabine Krämer" << "S";
        QTest::newRow("nameless person") << "private" << "" << "?";
    }
    void avatars() {
        QFETCH(QString, type);
        QFETCH(QString, name);
        QFETCH(QString, avatar);
        QCOMPARE(CustomerSelectionDialogState::avatarFor(type, name), avatar);
    }

    // The form: inert without a name; what it sends; success reloads the list without choosing;
    // a refusal keeps the form with its input.
    void newCustomer_data() {
        QTest::addColumn<bool>("business");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // The last name is typed as " Kunz " and sent without the blanks. An empty first name is
        // still sent, while a company name never entered is left out.
        QTest::newRow("last name only") << false << 200
                                        << QByteArray(R"({"type":"private","firstName":"","lastName":"Kunz","isActive":true})");
        // The company name entered under "business" stays when the type goes back to "private",
        // and it is sent along with that type.
        QTest::newRow("company kept after Privat")
            << true << 200
            << QByteArray(R"({"type":"private","companyName":"Kunz AG","firstName":"","lastName":"Kunz","isActive":true})");
        // The body stays empty here because the refused case returns before bodies are compared.
        QTest::newRow("refused") << false << 400 << QByteArray();
    }
    void newCustomer() {
        QFETCH(bool, business);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        if (status != 200)
            backend().setFault("/api/pos/customers", {status, 0, false, "{}"});
        CheckoutScreenState *checkout = open(10.0);
        // Listing and creating customers share one path, and the fault names only the path. It is
        // lifted here so that the selection can load its list, and set again before the form is
        // sent.
        if (status != 200)
            backend().clearFault("/api/pos/customers");
        checkout->showCustomerSelection();
        QTRY_VERIFY(dialogs().top<CustomerSelectionDialogState>());
        // Set so that the end of the test can show that the search outlives the form.
        dialogs().top<CustomerSelectionDialogState>()->setSearchText("kunz");
        if (status != 200)
            backend().setFault("/api/pos/customers", {status, 0, false, "{}"});
        dialogs().top<CustomerSelectionDialogState>()->openNewCustomerForm();
        QTRY_VERIFY(dialogs().top<NewCustomerDialogState>());
        auto *form = dialogs().top<NewCustomerDialogState>();
        // Sent with nothing filled in. The count of exactly one POST further down shows that this
        // call made no request.
        form->create();
        // Gives a request sent by mistake the time to reach the backend.
        QTest::qWait(50);
        QVERIFY(!form->canCreate());
        if (business) {
            // The order matters: the company name goes in while the type is "business", and only
            // then does the type change back.
            form->setProperty("type", "business");
            form->setProperty("companyName", "Kunz AG");
            form->setProperty("type", "private");
        }
        form->setProperty("lastName", " Kunz ");
        QVERIFY(form->canCreate());
        // Counted just before the form is sent, so the requests made while the dialog opened don't
        // matter.
        const qsizetype loads = backend().requestsTo("/api/pos/customers").size();
        form->create();
        if (status != 200) {
            // The message has to give the status as well, here 400, and not just say that
            // something failed.
            QTRY_VERIFY(env->services().messages().message().startsWith("Fehler: "));
            QVERIFY2(env->services().messages().message().contains("400"),
                     qPrintable(env->services().messages().message()));
            // The same object as before, so the form stayed open and was not closed and made anew.
            // Its text still has the blanks; they are cut only for the request.
            QVERIFY(dialogs().top<NewCustomerDialogState>() == form);
            QCOMPARE(form->property("lastName").toString(), QStringLiteral(" Kunz "));
            // What follows concerns a customer that was created.
            return;
        }
        // Once the form has closed, the selection beneath it is on top again.
        QTRY_VERIFY(dialogs().top<CustomerSelectionDialogState>());
        QList<FakeRequest> posts;
        // The path's requests include the list's GETs, so the POSTs are picked out first.
        for (const FakeRequest &request : backend().requestsTo("/api/pos/customers")) {
            if (request.method == "POST")
                posts.append(request);
        }
        QCOMPARE(posts.size(), 1);
        QCOMPARE(posts.first().body, body);
        QTRY_COMPARE(backend().requestsTo("/api/pos/customers").size(), loads + 2); // the POST and a new GET
        // The list must have finished loading, so that the search and the assignment are checked
        // after the reload and not during it.
        QTRY_VERIFY(!env->services().customerNotifier().isLoading());
        QCOMPARE(dialogs().top<CustomerSelectionDialogState>()->searchText(), QStringLiteral("kunz"));
        // The new customer is only in the list; assigning one still takes a choice in the dialog.
        QVERIFY(!checkout->selectedCustomerId());
    }
};

} // namespace tst_checkout_sections

// Makes main() for this class; the include below brings in the moc code for the class declared
// here.
QTEST_MAIN(tst_checkout_sections::TestCheckoutSections)
#include "tst_checkout_sections.moc"
