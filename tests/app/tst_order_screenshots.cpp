// Screenshots of the order screen of the demo's Tisch 2 for a look by eye: wide and narrow, light
// and dark, the catalogue in both presentations, the two sides dialogs ("Wiener Schnitzel" with
// its side groups, "Rostbraten" with plain sides), the cart sheet of the narrow layout, the
// quantity pad, the price dialog, a send on its way, a send with the kitchen printer off (its slip
// kept in the message), the question before a full cancellation and the table held while its
// payment is checked; the voucher seat, a voucher sale found after its reply was lost, and a special booking's cart. Skipped unless KPOS_SHOTS_DIR names a folder;
// run under Xvfb with QT_QPA_PLATFORM=xcb.
#include "demo_recording_printers.h"
#include "screenshot_app.h"
#include "visible_items.h"
#include "core/app_services.h"
#include "core/error/message_center.h"
#include "core/network/api_client.h"
#include "core/providers/catalogue_data_provider.h"
#include "core/services/unsettled_requests.h"
#include "core/utils/clock.h"
#include "core/utils/detached.h"
#include "features/order/flexible_price_dialog_state.h"
#include "features/order/order_screen_state.h"
#include "features/order/quantity_pad_dialog_state.h"
#include "features/order/sides_selection_dialog_state.h"
#include "features/order/voucher_sale_state.h"
#include "core/dialogs/dialog_service.h"
#include "shared/widgets/side_group_selection_dialog_state.h"

#include <QFile>
#include <QJsonArray>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

namespace tst_order_screenshots {

namespace {
// Tisch 2's order screen, once its cart has loaded; null when it did not within 10 s.
OrderScreenState *openTischTwo(ScreenshotApp &app) {
    app.router()->go("/order/mitte/t2");
    OrderScreenState *state = nullptr;
    const bool loaded = QTest::qWaitFor(
        [&] {
            state = app.window()->findChild<OrderScreenState *>("orderState");
            return state && !state->isLoadingCart() && state->seatName() == "Tisch 2";
        },
        10000);
    return loaded ? state : nullptr;
}
} // namespace

class TestOrderScreenshots : public QObject {
    Q_OBJECT

    QString shots;

private slots:
    void initTestCase() {
        shots = ScreenshotApp::shotsFolder();
        if (shots.isEmpty())
            QSKIP("KPOS_SHOTS_DIR not set");
    }

    // The catalogue in both presentations, and the dialogs over it.
    void catalogue_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("allCategories");
        QTest::addColumn<QString>("dialog");
        QTest::newRow("tabs-light") << false << false << "";
        QTest::newRow("tabs-dark") << true << false << "";
        QTest::newRow("all-light") << false << true << "";
        QTest::newRow("all-dark") << true << true << "";
        QTest::newRow("sidegroups-light") << false << false << "p-schnitzel";
        QTest::newRow("sidegroups-dark") << true << false << "p-schnitzel";
        QTest::newRow("sides-light") << false << false << "p-rostbraten";
        QTest::newRow("sides-dark") << true << false << "p-rostbraten";
    }
    void catalogue() {
        QFETCH(bool, dark);
        QFETCH(bool, allCategories);
        QFETCH(QString, dialog);
        const QString suffix = QString::fromLatin1(QTest::currentDataTag());
        ScreenshotApp app;
        KPOS_VERIFY_DONE(app.start(QSize(1280, 800), dark, {{"device_show_all_categories", allCategories}}));
        KPOS_VERIFY_DONE(app.enterMapWithSession());
        OrderScreenState *state = openTischTwo(app);
        QVERIFY(state);
        QTRY_COMPARE(state->catalogue()->presentation(), allCategories ? QStringLiteral("all") : QStringLiteral("tabs"));

        if (!dialog.isEmpty()) {
            // The catalogue arrives after the cart: wait for it, then for the screen to hold it.
            CatalogueDataProvider::Value catalogue;
            QTRY_VERIFY((catalogue = app.services().catalogueData().peek().data.value_or(nullptr)) != nullptr);
            const Product *product = nullptr;
            QTRY_VERIFY((product = state->catalogue()->productById(dialog)) != nullptr);
            std::unique_ptr<DialogState> view;
            if (product->sideGroups) {
                auto groups = std::make_unique<SideGroupSelectionDialogState>(*product, catalogue->sides);
                groups->toggleSide("grp-beilage", "side-bratkartoffeln");
                groups->toggleSide("grp-sauce", "side-pfeffersauce");
                view = std::move(groups);
            } else {
                QList<Side> offered;
                for (const Side &side : catalogue->sides) {
                    if (product->sides && product->sides->contains(side.id))
                        offered.append(side);
                }
                auto sides = std::make_unique<SidesSelectionDialogState>(*product, offered);
                sides->toggle("side-spaetzle");
                view = std::move(sides);
            }
            DialogState *open = view.get();
            runDetached([](DialogService &dialogs, std::unique_ptr<DialogState> view) -> QCoro::Task<> {
                co_await dialogs.open(std::move(view));
            }(app.services().dialogs(), std::move(view)),
                        "Screenshots");
            KPOS_VERIFY_DONE(app.save(shots, "order-catalogue-" + suffix));
            open->dismiss();
            stillFrame(*app.window());
            return;
        }
        KPOS_VERIFY_DONE(app.save(shots, "order-catalogue-" + suffix));
    }

    void tableTwo_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("extra");
        QTest::newRow("wide-light") << false << QSize(1280, 800) << "";
        QTest::newRow("wide-dark") << true << QSize(1280, 800) << "";
        QTest::newRow("narrow-light") << false << QSize(700, 1000) << "";
        QTest::newRow("narrow-dark") << true << QSize(700, 1000) << "";
        QTest::newRow("sheet-light") << false << QSize(700, 1000) << "sheet";
        QTest::newRow("sheet-dark") << true << QSize(700, 1000) << "sheet";
        QTest::newRow("pad-light") << false << QSize(1280, 800) << "pad";
        QTest::newRow("pad-dark") << true << QSize(1280, 800) << "pad";
        QTest::newRow("price-light") << false << QSize(1280, 800) << "price";
        QTest::newRow("price-dark") << true << QSize(1280, 800) << "price";
        QTest::newRow("sending-light") << false << QSize(1280, 800) << "sending";
        QTest::newRow("sending-dark") << true << QSize(1280, 800) << "sending";
        QTest::newRow("clear-light") << false << QSize(1280, 800) << "clear";
        QTest::newRow("clear-dark") << true << QSize(1280, 800) << "clear";
        QTest::newRow("held-light") << false << QSize(1280, 800) << "held";
        QTest::newRow("held-narrow-dark") << true << QSize(700, 1000) << "held";
    }
    void tableTwo() {
        QFETCH(bool, dark);
        QFETCH(QSize, size);
        QFETCH(QString, extra);
        const QString suffix = QString::fromLatin1(QTest::currentDataTag());
        ScreenshotApp app;
        KPOS_VERIFY_DONE(app.start(size, dark));
        QQuickWindow *window = app.window();
        KPOS_VERIFY_DONE(app.signInAsAnna());
        OrderScreenState *state = openTischTwo(app);
        QVERIFY(state);
        // A pick of two beers, so the panel shows new units next to the printed ones; staff see
        // the beer once the catalogue has arrived, which may be after the cart.
        QTRY_VERIFY(state->catalogue()->productById("p-pils") != nullptr);
        state->catalogue()->tapProduct("p-pils");
        state->catalogue()->tapProduct("p-pils");
        DialogService &dialogs = app.services().dialogs();
        if (extra == "sheet") {
            // Opened as staff open it: the sheet is made on its first opening.
            QQuickItem *summary = nullptr;
            QTRY_VERIFY((summary = visibleItem(window->contentItem(), "cartSummaryRow")) != nullptr);
            QMetaObject::invokeMethod(summary, "clicked");
            QTRY_VERIFY(window->findChild<QObject *>("cartBottomSheet"));
        } else if (extra == "pad") {
            state->catalogue()->longPressProduct("p-pils");
            QTRY_VERIFY(dialogs.top<QuantityPadDialogState>());
            dialogs.top<QuantityPadDialogState>()->appendDigit("1");
            dialogs.top<QuantityPadDialogState>()->appendDigit("2");
        } else if (extra == "sending") {
            // The "checkout" save held for a while: the send shows its spinner.
            QTRY_VERIFY(!state->isSaving());
            app.backend().setFault("/api/pos/cart", {0, 3000, false, {}});
            state->sendOrder();
            QTRY_VERIFY(state->isSending());
        } else if (extra == "held") {
            // The table's payment is being checked: the layer says until when.
            QTRY_VERIFY(!state->isSaving());
            UnsettledRequest payment;
            payment.key = "checkout|mitte|t2";
            payment.branch = "mitte";
            payment.seat = "t2";
            payment.sentAt = app.services().clock().now();
            payment.recheckAt = payment.sentAt.addSecs(65);
            payment.label = "Zahlung Tisch 2 (€73,95)";
            payment.waitText = "Zahlung wird noch geprüft – bitte bis 14:02:05 Uhr warten";
            QVERIFY(app.services().unsettledRequests().write(payment));
            QTRY_COMPARE(state->seatHoldText(), payment.waitText);
        } else if (extra == "clear") {
            state->clearCart();
            QTRY_VERIFY(dialogs.top());
        } else if (extra == "price") {
            state->catalogue()->tapProduct("p-tagesgericht");
            QTRY_VERIFY(dialogs.top<FlexiblePriceDialogState>());
            QTRY_VERIFY(window->activeFocusItem() && window->activeFocusItem()->inherits("QQuickTextInput"));
            for (const char key : QByteArray("12,5"))
                QTest::keyClick(window, key);
        }
        KPOS_VERIFY_DONE(app.save(shots, "order-tisch2-" + suffix));
        if (DialogState *open = dialogs.top())
            open->dismiss();
        // The held send ends on the map: its save and its printed marks each read the cart and
        // write it, four requests of 3 s.
        if (extra == "sending")
            QTRY_VERIFY_WITH_TIMEOUT(app.router()->currentLocation() == "/map/mitte", 20000);
        else
            QTRY_VERIFY(!state->isSaving());
    }

    // "Absenden" on Tisch 2 with the kitchen printer off: the bar's slip prints, the kitchen's
    // stays on screen over the table map with the table, its items and "Erneut drucken".
    void sendWithTheKitchenDown_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280x800") << QSize(1280, 800);
        QTest::newRow("1024x768") << QSize(1024, 768);
    }
    void sendWithTheKitchenDown() {
        QFETCH(QSize, size);
        const QString suffix = QString::fromLatin1(QTest::currentDataTag());
        QTemporaryDir printouts;
        ScreenshotApp app;
        KPOS_VERIFY_DONE(app.startBackend());
        DemoRecordingPrinters printers(printouts.path());
        QVERIFY(printers.start(app.backend()));
        // The demo restaurant's way: slips and the kitchen monitor.
        QJsonArray settings = app.backend().state().value("posSettings").toArray();
        for (QJsonValueRef entry : settings) {
            QJsonObject branch = entry.toObject();
            branch.insert("orderOutputMode", "both");
            entry = branch;
        }
        app.backend().state().insert("posSettings", settings);
        QVERIFY(printers.setRunning("kitchen", false));
        KPOS_VERIFY_DONE(app.start(size, false));
        KPOS_VERIFY_DONE(app.signInAsAnna());
        OrderScreenState *state = openTischTwo(app);
        QVERIFY(state);
        QTRY_VERIFY(state->catalogue()->productById("p-maultaschen") != nullptr);
        state->catalogue()->tapProduct("p-maultaschen");
        state->catalogue()->tapProduct("p-kaiserschmarrn");
        state->catalogue()->tapProduct("p-kaiserschmarrn");
        state->catalogue()->tapProduct("p-pils");
        QTRY_VERIFY(!state->isSaving());
        state->sendOrder();
        QTRY_VERIFY_WITH_TIMEOUT(app.router()->currentLocation() == "/map/mitte", 10000);
        MessageCenter &messages = app.services().messages();
        QTRY_COMPARE_WITH_TIMEOUT(messages.title(), QStringLiteral("Küchenbon an Küche nicht gedruckt"), 10000);
        QVERIFY(QFile::exists(printouts.filePath("bar-1.escpos")));
        KPOS_VERIFY_DONE(app.save(shots, "order-send-kitchen-down-" + suffix));
    }

    // Tisch 2 with what a broken back office may store: the longest amounts the till books, a
    // line at 1e300 (left out, with its message), a name of 10,000 characters and one with a bidi
    // override; at the sizes staff use.
    void hostileValues_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280x800") << QSize(1280, 800);
        QTest::newRow("1024x768") << QSize(1024, 768);
        QTest::newRow("narrow") << QSize(700, 1000);
    }
    void hostileValues() {
        QFETCH(QSize, size);
        const QString suffix = QString::fromLatin1(QTest::currentDataTag());
        ScreenshotApp app;
        KPOS_VERIFY_DONE(app.startBackend());
        const auto line = [](const QString &id, const QString &name, double price, int quantity) {
            return QJsonObject{{"productId", id}, {"productName", name}, {"price", price}, {"quantity", quantity},
                               {"tax", 20}, {"printedQuantity", 0}, {"addedAt", "2026-12-14T18:01:00.000"}};
        };
        QJsonArray carts = app.backend().state().value("carts").toArray();
        for (qsizetype i = 0; i < carts.size(); ++i) {
            QJsonObject cart = carts[i].toObject();
            if (cart.value("seatId").toString() != "/seat/t2")
                continue;
            cart.insert("items", QJsonArray{line("p-a", "Bankett pauschal", 99999.99, 9999),
                                            line("p-b", "Bankett pauschal", 99999.99, 9999),
                                            line("p-c", QString(10000, 'W'), 4.8, 2),
                                            line("p-d", QString::fromUtf8("Pils ‮salg 0,5‬"), 4.8, 1),
                                            line("p-e", "Teuer", 1e300, 1)});
            carts[i] = cart;
        }
        app.backend().state().insert("carts", carts);
        KPOS_VERIFY_DONE(app.start(size, false));
        KPOS_VERIFY_DONE(app.signInAsAnna());
        OrderScreenState *state = openTischTwo(app);
        QVERIFY(state);
        KPOS_VERIFY_DONE(app.save(shots, "order-hostile-" + suffix));
    }

    // The voucher seat (sold, with its code; with articles booked on it by mistake) and a special
    // booking's cart with "Abschließen".
    void specialSeats_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("seat");
        QTest::newRow("voucher-code-light") << false << "special-voucher-mitte";
        QTest::newRow("voucher-code-dark") << true << "special-voucher-mitte";
        QTest::newRow("voucher-warning-light") << false << "special-voucher-mitte";
        QTest::newRow("voucher-warning-dark") << true << "special-voucher-mitte";
        QTest::newRow("booking-light") << false << "special-eigenverbrauch-mitte";
        QTest::newRow("booking-dark") << true << "special-eigenverbrauch-mitte";
    }
    void specialSeats() {
        QFETCH(bool, dark);
        QFETCH(QString, seat);
        const QString suffix = QString::fromLatin1(QTest::currentDataTag());
        ScreenshotApp app;
        KPOS_VERIFY_DONE(app.startBackend());
        if (!suffix.startsWith("voucher-code")) {
            const auto line = [](const QString &id, const QString &name, double price, int quantity) {
                return QJsonObject{{"productId", id}, {"productName", name}, {"price", price}, {"quantity", quantity},
                                   {"tax", 20}, {"printedQuantity", 0}, {"addedAt", "2026-12-14T18:01:00.000"}};
            };
            QJsonArray carts = app.backend().state().value("carts").toArray();
            carts.append(QJsonObject{{"id", "cart-special"}, {"seatId", "/seat/" + seat}, {"status", "active"},
                                     {"createdAt", "x"}, {"updatedAt", "y"},
                                     {"items", QJsonArray{line("p-pils", "Pils vom Fass 0,5 l", 4.8, 2),
                                                          line("p-espresso", "Espresso", 2.6, 1),
                                                          line("p-apfelschorle", "Apfelschorle 0,5 l", 4.2, 3)}}});
            app.backend().state().insert("carts", carts);
        }
        KPOS_VERIFY_DONE(app.start(QSize(1280, 800), dark));
        QQuickWindow *window = app.window();
        KPOS_VERIFY_DONE(app.signInAsAnna());
        app.router()->go("/order/mitte/" + seat);
        OrderScreenState *state = nullptr;
        QTRY_VERIFY((state = window->findChild<OrderScreenState *>("orderState")) != nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(!state->isLoadingCart(), 10000);
        if (suffix.startsWith("voucher")) {
            VoucherSaleState *sale = state->voucherSale();
            QTRY_VERIFY(!sale->isLoadingPaymentMethods());
            if (suffix.startsWith("voucher-code")) {
                sale->setCustomerName("Anna Beispiel");
                sale->sell();
                QTRY_VERIFY_WITH_TIMEOUT(!sale->lastVoucherCodeText().isEmpty() && !sale->isSellingVoucher(), 10000);
            }
        }
        KPOS_VERIFY_DONE(app.save(shots, "order-special-" + suffix));
    }

    // A voucher sale the backend booked after the till stopped waiting, handed over on the map
    // the staff went back to: its code in the message that stays, the receipt's outcome under it.
    void voucherSaleFoundLate_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280x800") << QSize(1280, 800);
        QTest::newRow("1024x768") << QSize(1024, 768);
    }
    void voucherSaleFoundLate() {
        QFETCH(QSize, size);
        ScreenshotApp app;
        KPOS_VERIFY_DONE(app.startBackend());
        KPOS_VERIFY_DONE(app.start(size, false));
        KPOS_VERIFY_DONE(app.signInAsAnna());
        app.services().apiClient().setTimeouts(std::chrono::seconds(5), std::chrono::seconds(1));
        app.backend().setFault("/api/pos/voucher/sell", FakeFault::heldUntilActedOn(), "POST");
        app.router()->go("/order/mitte/special-voucher-mitte");
        OrderScreenState *state = nullptr;
        QTRY_VERIFY((state = app.window()->findChild<OrderScreenState *>("orderState")) != nullptr);
        VoucherSaleState *sale = state->voucherSale();
        QTRY_VERIFY_WITH_TIMEOUT(sale->selectedPaymentMethod(), 10000);
        sale->setAmountText("25");
        sale->sell();
        QTRY_VERIFY_WITH_TIMEOUT(!sale->isSellingVoucher(), 10000);
        app.backend().actOnHeld();
        KPOS_VERIFY_DONE(app.backToMap());
        QTRY_VERIFY_WITH_TIMEOUT(app.services().messages().message().contains("Gutschein-Code: GUT-"), 20000);
        KPOS_VERIFY_DONE(app.save(shots, "order-voucher-found-late-" + QString::fromLatin1(QTest::currentDataTag())));
    }
};

} // namespace tst_order_screenshots

QTEST_MAIN(tst_order_screenshots::TestOrderScreenshots)
#include "tst_order_screenshots.moc"
