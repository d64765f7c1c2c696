// The order screen's pure rules: cart lines to and from the backend, change detection, the back
// decision, the layout threshold and the seat modes.
#include "core/models/catalogue_data.h"
#include "core/models/map_data.h"
#include "core/utils/json.h"
#include "features/order/local_cart_item.h"
#include "features/order/order_screen_rules.h"

#include <QTest>

// The cart change table stores whole cart lists in its columns, and QTest keeps column values as
// meta types, so the list type is registered here. The macro specialises a Qt template and
// therefore has to stay at global scope, ahead of the namespace and of the first addColumn or
// QFETCH that names the type.
Q_DECLARE_METATYPE(QList<LocalCartItem>)

namespace tst_order_rules {

using namespace OrderRules;

namespace {
// Two calls with the same arguments give equal lines, because the time is fixed by default; the
// change tests rely on that when they build the same cart twice. Notes, sides, printed units and
// deposit marks stay unset, so a test adds only what it is about.
LocalCartItem line(const QString &productId, int quantity, const QString &addedAt = "2026-12-14T18:00:00.000") {
    LocalCartItem item;
    item.productId = productId;
    item.productName = productId;
    item.price = 4.5;
    item.quantity = quantity;
    item.tax = 19;
    item.addedAt = addedAt;
    return item;
}

Side side(const QString &id, double price) {
    Side s;
    s.id = id;
    s.name = id;
    s.price = price;
    return s;
}
} // namespace


// QTest runs each private slot as a test, except that a slot named like another plus _data fills
// the table for it. The plain slot then runs once per row and reads the columns with QFETCH by
// name and exact type, so renaming a slot or a column must be done on both sides.
class TestOrderRules : public QObject {
    Q_OBJECT
private slots:
    // A stored line comes in with the catalogue's tax, its sides at 10 % without group ids and
    // sub-options, the default time when it has none; it goes back with its deposit marks and QR
    // mark and without what the screen does not keep (accepted units, modifiers, staff).
    void backendLineRoundTrip() {
        // The line has no addedAt and its side has no tax, so both have to be filled in on
        // conversion. Keys that must not survive the way back, such as groupId, subOptions and
        // modifiers, are present on purpose.
        const Json stored = JsonText::parse(
            "{\"productId\":\"p-pils\",\"productName\":\"Pils\",\"quantity\":3,\"price\":4.2,\"tax\":19,"
            "\"notes\":\"\",\"printedQuantity\":1,\"acceptedQuantity\":2,\"orderedViaQR\":true,"
            "\"addedByStaffId\":\"s-anna\",\"isAutoAddedDeposit\":true,\"triggeredByProductId\":\"p-x\","
            "\"modifiers\":[{\"id\":\"m1\",\"name\":\"Gross\",\"price\":0.5,\"type\":\"size\"}],"
            "\"sides\":[{\"id\":\"s1\",\"name\":\"Zitrone\",\"price\":0.3,\"groupId\":\"g1\",\"groupName\":\"Extras\","
            "\"subOptions\":[{\"id\":\"o1\",\"name\":\"viel\",\"price\":0}]}]}");
        const CartItem item = CartItem::fromJson(stored);
        CatalogueData catalogue;
        Product pils;
        pils.id = "p-pils";
        pils.name = "Pils";
        // Differs from the stored 19, so the checks below can tell which of the two rates was
        // used.
        pils.tax = 20;
        catalogue.products = {pils};

        const LocalCartItem withCatalogue = LocalCartItem::fromCartItem(item, &catalogue);
        QCOMPARE(withCatalogue.tax, 20.0);
        QCOMPARE(withCatalogue.addedAt, LocalCartItem::defaultAddedAt);
        QCOMPARE(withCatalogue.acceptedQuantity, std::optional<int>(2));
        QCOMPARE(withCatalogue.isAutoAddedDeposit, std::optional<bool>(true));
        QCOMPARE(withCatalogue.triggeredByProductId, std::optional<QString>("p-x"));
        QCOMPARE(withCatalogue.sides.size(), 1);
        QCOMPARE(withCatalogue.sides[0].tax, 10.0);
        QCOMPARE(withCatalogue.sides[0].groupName, std::optional<QString>("Extras"));
        // An empty note stays a present value and does not collapse into no note; it is written
        // back as an empty string.
        QCOMPARE(withCatalogue.notes, std::optional<QString>(""));
        QCOMPARE(withCatalogue.orderedViaQR, std::optional<bool>(true));

        QCOMPARE(LocalCartItem::fromCartItem(item, nullptr).tax, 19.0); // no catalogue: the stored rate
        CatalogueData other;
        QCOMPARE(LocalCartItem::fromCartItem(item, &other).tax, 19.0); // product gone: the stored rate

        const Json saved = withCatalogue.toCartItem().toJson();
        // The whole text is compared, so key order and number format count too: the tax is written
        // as 20.0, the quantity as 3. The price is still the stored 4.2, since only the tax comes
        // from the catalogue.
        QCOMPARE(QString::fromUtf8(JsonText::dump(saved)),
                 QStringLiteral("{\"productId\":\"p-pils\",\"productName\":\"Pils\",\"quantity\":3,\"price\":4.2,"
                                "\"tax\":20.0,\"notes\":\"\",\"sides\":[{\"id\":\"s1\",\"name\":\"Zitrone\",\"price\":0.3,"
                                "\"groupName\":\"Extras\"}],\"orderedViaQR\":true,\"printedQuantity\":1,\"addedAt\":\"2020-01-01T00:00:00.000Z\","
                                "\"isAutoAddedDeposit\":true,\"triggeredByProductId\":\"p-x\"}"));
        // A line without sides, note or deposit marks writes none of these keys.
        const Json bare = line("p-wasser", 1).toCartItem().toJson();
        QVERIFY(!bare.contains("sides") && !bare.contains("notes") && !bare.contains("printedQuantity"));
        QVERIFY(!bare.contains("isAutoAddedDeposit") && !bare.contains("triggeredByProductId"));
        QVERIFY(!bare.contains("orderedViaQR"));
    }

    void totalsAndCopies() {
        LocalCartItem schnitzel = line("p-schnitzel", 2);
        schnitzel.price = 24.9;
        schnitzel.sides = {side("bratkartoffeln", 3.9), side("ohne-salat", -0.5)};
        // Side prices apply per unit and may be negative: 24.9 + 3.9 - 0.5 is 28.3, times 2 gives
        // 56.6.
        QCOMPARE(schnitzel.totalPrice(), (24.9 + 3.9 - 0.5) * 2);
        const QList<LocalCartItem> cart = {schnitzel, line("p-pils", 3)};
        // Counts units, not lines: 2 + 3.
        QCOMPARE(cartItemCount(cart), 5);
        // Sums of decimal fractions are not exact in a double, hence the fuzzy comparison; 13.5 is
        // three units at the helper's 4.5.
        QVERIFY(qFuzzyCompare(cartTotal(cart), 56.6 + 13.5));
        QCOMPARE(cartTotal({}), 0.0);

        // The first argument is the quantity, the second the printed units; nullopt keeps the
        // current value, so it cannot be used to clear a field.
        const LocalCartItem printed = schnitzel.copyWith(std::nullopt, 2);
        QCOMPARE(printed.printedQuantity, std::optional<int>(2));
        QCOMPARE(printed.copyWith(5).printedQuantity, std::optional<int>(2)); // not given: kept
        // Three ordered and two printed leave one unit open; the next check has two of two and
        // leaves none.
        QVERIFY(hasUnprintedUnits({printed.copyWith(3)}));
        QVERIFY(!hasUnprintedUnits({printed}));
    }

    void cartChange_data() {
        QTest::addColumn<QList<LocalCartItem>>("original");
        QTest::addColumn<QList<LocalCartItem>>("current");
        QTest::addColumn<bool>("changed");

        const LocalCartItem pils = line("p-pils", 2);
        LocalCartItem pricier = pils;
        pricier.price = 9.9;
        LocalCartItem noted = pils;
        // Present but empty, unlike the unset note in pils; the comparison treats these as
        // different.
        noted.notes = "";
        LocalCartItem withSide = pils;
        withSide.sides = {side("zitrone", 0)};
        LocalCartItem otherSide = withSide;
        otherSide.sides = {side("limette", 0.2)};
        LocalCartItem later = pils;
        later.addedAt = "2026-12-14T19:00:00.000";

        QTest::newRow("same lines") << QList{pils, line("p-cola", 1)} << QList{pils, line("p-cola", 1)} << false;
        // The carts are compared by their present values, so edits that cancel out leave no
        // change.
        QTest::newRow("raised and lowered back") << QList{pils} << QList{pils.copyWith(3).copyWith(2)} << false;
        QTest::newRow("price only") << QList{pils} << QList{pricier} << false;
        // Only the number of sides counts here, so swapping one for another goes unnoticed, even
        // at a different price.
        QTest::newRow("other side, same count") << QList{withSide} << QList{otherSide} << false;
        QTest::newRow("printed units only") << QList{pils} << QList{pils.copyWith(std::nullopt, 2)} << false;
        QTest::newRow("quantity") << QList{pils} << QList{pils.copyWith(3)} << true;
        QTest::newRow("empty note vs none") << QList{pils} << QList{noted} << true;
        QTest::newRow("side count") << QList{pils} << QList{withSide} << true;
        QTest::newRow("length") << QList{pils} << QList{pils, line("p-cola", 1)} << true;
        // The element type is spelled out because empty braces give the compiler nothing to deduce
        // it from.
        QTest::newRow("emptied") << QList{pils} << QList<LocalCartItem>{} << true;
        // The time is part of what identifies a line, so equal product and quantity are not
        // enough.
        QTest::newRow("same product, other time") << QList{pils} << QList{later} << true;
    }
    void cartChange() {
        QFETCH(QList<LocalCartItem>, original);
        QFETCH(QList<LocalCartItem>, current);
        QFETCH(bool, changed);
        // The current cart goes first, the reverse of the column order.
        QCOMPARE(hasCartChanged(current, original), changed);
    }

    void backDecision_data() {
        QTest::addColumn<int>("trigger");
        QTest::addColumn<bool>("hasLines");
        QTest::addColumn<bool>("sending");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<int>("action");
        // Enums travel through the table as int, which needs no meta type registration; the test
        // casts the trigger back.
        const int send = int(BackAction::send), leave = int(BackAction::leave), nothing = int(BackAction::nothing);
        const QList<QPair<QString, BackTrigger>> triggers = {{"button", BackTrigger::backButton},
                                                             {"system", BackTrigger::systemBack},
                                                             {"fling", BackTrigger::fling}};
        for (const auto &[name, trigger] : triggers) {
            const bool fling = trigger == BackTrigger::fling;
            // The three low bits run through every combination of the flags, giving 8 rows per
            // trigger and 24 in all.
            for (int bits = 0; bits < 8; ++bits) {
                const bool lines = bits & 1, sending = bits & 2, changed = bits & 4;
                // Bits 5 means lines and changed without sending, so the order is sent. Bits 4, a
                // changed but empty cart, just leaves.
                int action = lines && !sending && changed ? send : leave;
                // Comes after the general rule to override it: with bits 7 both back triggers
                // leave, while a fling does nothing.
                if (fling && sending)
                    action = nothing;
                QTest::addRow("%s lines=%d sending=%d changed=%d", qPrintable(name), lines, sending, changed)
                    << int(trigger) << lines << sending << changed << action;
            }
        }
    }
    void backDecision() {
        QFETCH(int, trigger);
        QFETCH(bool, hasLines);
        QFETCH(bool, sending);
        QFETCH(bool, changed);
        QFETCH(int, action);
        QCOMPARE(int(decideBack(BackTrigger(trigger), hasLines, sending, changed)), action);
    }

    void flingAndWidth() {
        // The limit itself does not count: the velocity must be below -300, and a fast positive
        // one is no back fling.
        QVERIFY(!isBackFling(-300));
        QVERIFY(!isBackFling(-299.9));
        QVERIFY(!isBackFling(800));
        QVERIFY(isBackFling(-300.5));
        QVERIFY(isWideLayout(800));
        QVERIFY(!isWideLayout(799));
        // The width is not rounded up; the wide layout starts at exactly 800.
        QVERIFY(!isWideLayout(799.9));
    }

    void seatModes_data() {
        QTest::addColumn<QString>("seatId");
        QTest::addColumn<bool>("voucher");
        QTest::addColumn<bool>("depositReturn");
        QTest::addColumn<bool>("special");
        QTest::addColumn<bool>("kiosk");
        QTest::newRow("table") << "t1" << false << false << false << false;
        QTest::newRow("prefixed table") << "/seat/t1" << false << false << false << false;
        QTest::newRow("kiosk") << "kiosk" << false << false << false << true;
        // The special- prefix alone does not make a special booking: voucher and deposit return
        // seats carry it too and must be kept out.
        QTest::newRow("voucher") << "special-voucher-mitte" << true << false << false << false;
        QTest::newRow("prefixed voucher") << "/seat/special-voucher" << true << false << false << false;
        QTest::newRow("deposit return") << "special-deposit-return-mitte" << false << true << false << false;
        QTest::newRow("bare deposit return") << "deposit-return-1" << false << true << false << false;
        QTest::newRow("own consumption") << "special-eigenverbrauch-mitte" << false << false << true << false;
        // Close to special-deposit-return-mitte, yet it must count as a special booking and not as
        // a deposit return.
        QTest::newRow("deposit booking") << "special-deposit-mitte" << false << false << true << false;
    }
    void seatModes() {
        QFETCH(QString, seatId);
        QFETCH(bool, voucher);
        QFETCH(bool, depositReturn);
        QFETCH(bool, special);
        QFETCH(bool, kiosk);
        // All four predicates are checked on every row, so a row also proves that the other modes
        // stay off.
        QCOMPARE(isVoucherSale(seatId), voucher);
        QCOMPARE(isDepositReturn(seatId), depositReturn);
        QCOMPARE(isSpecialBooking(seatId), special);
        QCOMPARE(isKioskSeat(seatId), kiosk);
    }

    void seatLookup() {
        MapData data;
        Seat t1;
        t1.id = "/seat/t1";
        t1.name = "Tisch 1";
        Seat bare;
        bare.id = "bar";
        bare.name = "Bar";
        data.seats = {t1, bare};
        // The seat is stored with the /seat/ prefix and is found with or without it.
        QCOMPARE(seatFor(data, "t1").name, QStringLiteral("Tisch 1"));
        QCOMPARE(seatFor(data, "/seat/t1").name, QStringLiteral("Tisch 1"));
        QCOMPARE(seatFor(data, "bar").name, QStringLiteral("Bar"));
        // An unknown id still yields a usable seat: it keeps the id asked for, is active and has a
        // generic name.
        const Seat missing = seatFor(data, "t99");
        QCOMPARE(missing.name, QStringLiteral("Tisch"));
        QCOMPARE(missing.id, QStringLiteral("t99"));
        QVERIFY(missing.active);
        QCOMPARE(missing.section, QString());
    }
};

} // namespace tst_order_rules

// Generates main() for the class. Since the Q_OBJECT class is defined in a .cpp, its moc output
// has to be included after it.
QTEST_MAIN(tst_order_rules::TestOrderRules)
#include "tst_order_rules.moc"
