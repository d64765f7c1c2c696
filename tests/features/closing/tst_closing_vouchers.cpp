// The day closing screen against the demo backend's own figures after a voucher sold at the till:
// the vouchers sold show under "Gutscheine" and "Kassen-Soll" with the demo's sums, beside the
// revenue without them and the payment methods with them, in the day's figures and in the
// stored closing's report alike.
#include "core/app_services.h"
#include "core/auth/auth_state_provider.h"
#include "core/network/api_client.h"
#include "core/providers/catalogue_data_provider.h"
#include "core/utils/json.h"
#include "core/utils/money.h"
#include "demo_routes.h"
#include "features/closing/closing_screen_state.h"
#include "features/closing/create_turnover_dialog_state.h"
#include "core/dialogs/dialog_service.h"
#include "test_env.h"

#include <QTest>
#include <cmath>

namespace tst_closing_vouchers {

namespace {
QString demoDataFolder() { return qEnvironmentVariable("KPOS_SOURCE_DIR") + QStringLiteral("/demo/data"); }

QVariantMap sectionOf(const QVariantMap &report, const QString &heading) {
    for (const QVariant &section : report.value("sections").toList()) {
        if (section.toMap().value("heading") == heading)
            return section.toMap();
    }
    return {};
}

// "label value" of each row of a section, "--" for a divider.
QStringList rowsOf(const QVariantMap &section) {
    QStringList rows;
    for (const QVariant &value : section.value("rows").toList()) {
        const QVariantMap row = value.toMap();
        rows.append(row.value("divider").toBool() ? QStringLiteral("--")
                                                  : row.value("label").toString() + " " + row.value("value").toString());
    }
    return rows;
}

QString euro(double value) { return Money::formatEuroPoint(value); }
} // namespace

class TestClosingVouchers : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env;

    AppServices &app() { return env->services(); }

    // The demo's live figures of today for the demo's branch, as its backend computes them.
    QJsonObject demoFigures() { return demoLiveClosing(env->backend().state(), "mitte", QDate::currentDate()); }

    void sellVoucher(double amount) {
        const Json body = {{"type", "value"},           {"amount", amount},
                           {"paymentId", "pm-bar"},     {"branchId", "/branch/mitte"},
                           {"staffId", "/staff/s-anna"}, {"staffName", "Anna Berger"},
                           {"customerName", nullptr},   {"customerEmail", nullptr}};
        await(app().apiClient().post(QStringLiteral("/api/pos/voucher/sell"), body));
    }

private slots:
    void init() {
        env = std::make_unique<TestEnv>();
        QVERIFY(loadDemoBusiness(env->backend(), demoDataFolder(), QDateTime::currentDateTimeUtc()));
        env->clock().set(QDateTime::currentDateTime());
        AuthStateProvider &session = app().authState();
        QTRY_VERIFY(!session.loading());
        await(session.notifier().login("chef", "demo1234"));
        await(session.notifier().selectBranch("/branch/mitte"));
        await(session.notifier().selectStaff("s-anna"));
    }
    void cleanup() { env.reset(); }

    // A voucher of 25 € sold for cash beside the demo's day (which holds a voucher redeemed): the
    // day panel names it under "Gutscheine" and takes it into "Kassen-Soll", whose sum is what
    // cash and cards took (the payment chips less the vouchers redeemed), with the demo's own
    // figures; the stored closing's report after "Tagesabschluss erstellen" says the same.
    void vouchersSoldShowBesideTheRevenue() {
        sellVoucher(25);
        const QJsonObject figures = demoFigures();
        const QJsonObject summary = figures.value("summary").toObject();
        const double revenue = summary.value("totalRevenue").toDouble();
        const double sold = summary.value("voucherSalesTotal").toDouble();
        const double redeemed = summary.value("voucherRedeemedTotal").toDouble();
        QCOMPARE(summary.value("voucherSalesCount").toInt(), 1);
        QCOMPARE(sold, 25.0);
        QVERIFY(redeemed > 0);
        double takenByCashAndCard = 0;
        for (const QJsonValue &method : figures.value("revenueByPayment").toArray()) {
            if (method["paymentMethod"].toString() != QStringLiteral("Gutschein"))
                takenByCashAndCard += method["amount"].toDouble();
        }
        const QString cashTarget = euro(revenue + sold - redeemed);
        QCOMPARE(cashTarget, euro(takenByCashAndCard));
        const QStringList voucherRows{"Verkauft (1x) +" + euro(sold), "Eingelöst -" + euro(redeemed), "--",
                                      "Saldo Gutscheine " + QString(sold >= redeemed ? "+" : "-") +
                                          euro(std::abs(sold - redeemed))};
        const QStringList cashRows{"Umsatz (Brutto) " + euro(revenue), "Gutscheinverkauf +" + euro(sold),
                                   "Gutschein eingelöst -" + euro(redeemed), "--", "Kassen-Soll " + cashTarget};

        auto state = std::make_unique<ClosingScreenState>();
        state->setBranchId("mitte");
        state->bind(app());
        QTRY_COMPARE(state->dayState(), QStringLiteral("data"));
        const QVariantMap panel = state->dayPanel();
        QCOMPARE(panel.value("kpis").toList().first().toMap().value("value").toString(), euro(revenue));
        QCOMPARE(rowsOf(sectionOf(panel, "Gutscheine")), voucherRows);
        QCOMPARE(rowsOf(sectionOf(panel, "Kassen-Soll")), cashRows);
        QCOMPARE(sectionOf(panel, "Kassen-Soll").value("kind").toString(), QStringLiteral("cashTarget"));

        state->showCreateTurnoverDialog();
        QTRY_VERIFY(app().dialogs().top<CreateTurnoverDialogState>() != nullptr);
        app().dialogs().top<CreateTurnoverDialogState>()->closeWithoutPrint();
        QTRY_VERIFY(state->detailView());
        QTRY_COMPARE(state->detailState(), QStringLiteral("data"));
        await(state->settled());
        const QVariantMap report = state->report();
        QCOMPARE(rowsOf(sectionOf(report, "Gutscheine")), voucherRows);
        QCOMPARE(rowsOf(sectionOf(report, "Kassen-Soll")), cashRows);
        // Back on the day, closed now: no voucher movement is left open either.
        state->back();
        QTRY_VERIFY(!state->dayPanel().value("open").toBool());
        QVERIFY(state->dayPanel().value("sections").toList().isEmpty());
    }

    // A day without any voucher sold or redeemed shows neither section.
    void noVoucherNoSections() {
        QJsonArray orders;
        for (const QJsonValue &order : env->backend().state().value("orders").toArray()) {
            const QJsonObject invoice = order.toObject();
            if (!invoice.value("paymentMethod").toString().contains("Gutschein") && !invoice.contains("paymentSplits"))
                orders.append(invoice);
        }
        env->backend().state().insert("orders", orders);
        QCOMPARE(demoFigures().value("summary").toObject().value("voucherRedeemedTotal").toDouble(), 0.0);
        auto state = std::make_unique<ClosingScreenState>();
        state->setBranchId("mitte");
        state->bind(app());
        QTRY_COMPARE(state->dayState(), QStringLiteral("data"));
        QVERIFY(state->dayPanel().value("open").toBool());
        QVERIFY(state->dayPanel().value("sections").toList().isEmpty());
    }
};

} // namespace tst_closing_vouchers

QTEST_MAIN(tst_closing_vouchers::TestClosingVouchers)
#include "tst_closing_vouchers.moc"
