// The simple sides dialog answered through its state: the result keeps the offered order, the
// price lines, the total from the stored price, and a blank note as null.
#include "features/order/sides_selection_dialog_state.h"
#include "core/dialogs/dialog_service.h"

#include <QTest>

namespace tst_sides_selection_dialog {

namespace {
// The name is derived from the id, so a second side("a", 1.5) has the same values as the one
// offered and can serve as the expected result.
Side side(const QString &id, double price) {
    Side s;
    s.id = id;
    s.name = id.toUpper();
    s.price = price;
    return s;
}

Product rostbraten() {
    Product product;
    product.id = "p-rostbraten";
    product.name = "Schwäbischer Zwiebelrostbraten";
    product.price = 27.5;
    return product;
}
} // namespace

class TestSidesSelectionDialog : public QObject {
    Q_OBJECT

private slots:
    // Sides are ticked in the order c, a while the dialog offers a, b, c; the result must come
    // back as a, c.
    void tickOrderDoesNotCount() {
        DialogService dialogs;
        // One price of each sign: a surcharge, a free side and a reduction, since each gives a
        // different price text.
        auto state = std::make_unique<SidesSelectionDialogState>(rostbraten(), QList<Side>{side("a", 1.5), side("b", 0), side("c", -0.8)});
        // Taken before the state is moved into the coroutine; the test drives the dialog through
        // this pointer up to confirm() and not after it.
        SidesSelectionDialogState *dialog = state.get();
        std::optional<std::optional<QVariant>> answer;
        // Everything is passed as a parameter instead of captured: the lambda is a temporary, and
        // captures would be gone once the coroutine resumes after co_await.
        auto wait = [](DialogService &dialogs, std::unique_ptr<DialogState> state,
                       std::optional<std::optional<QVariant>> &answer) -> QCoro::Task<> {
            answer = co_await dialogs.open(std::move(state));
        }(dialogs, std::move(state), answer);

        QCOMPARE(dialog->title(), QStringLiteral("Schwäbischer Zwiebelrostbraten"));
        const QVariantList rows = dialog->sideRows();
        QCOMPARE(rows.at(0).toMap().value("priceText").toString(), QStringLiteral("+€1,50"));
        QCOMPARE(rows.at(1).toMap().value("priceText").toString(), QString()); // no price line
        QCOMPARE(rows.at(2).toMap().value("priceText").toString(), QStringLiteral("-€0,80"));

        dialog->toggle("c");
        dialog->toggle("a");
        // 27.50 + 1.50 - 0.80 = 28.20.
        QCOMPARE(dialog->totalText(), QStringLiteral("€28,20"));
        // Ticked and unticked again, so b must be missing from the result.
        dialog->toggle("b");
        dialog->toggle("b");
        dialog->confirm(" \n ");
        // The coroutine may resume only once the event loop runs, hence the waiting check.
        QTRY_VERIFY(answer.has_value());
        const std::optional<SideSelectionResult> result = SideSelectionResult::fromVariant(answer->value());
        QVERIFY(result);
        QCOMPARE(result->sides, (QList<Side>{side("a", 1.5), side("c", -0.8)}));
        QCOMPARE(result->notes, std::nullopt);
        QVERIFY(answer->value().toMap().value("notes").isNull());
    }

    void emptyChoiceAndCancel() {
        SidesSelectionDialogState dialog(rostbraten(), {});
        QVERIFY(dialog.sideRows().isEmpty());
        QCOMPARE(dialog.totalText(), QStringLiteral("€27,50"));
        std::optional<QVariant> closedWith;
        connect(&dialog, &DialogState::closed, this, [&](std::optional<QVariant> result) { closedWith = result; });
        // The outer spaces are trimmed, the one between the words stays.
        dialog.confirm(" ohne Zwiebeln ");
        QVERIFY(closedWith);
        const std::optional<SideSelectionResult> result = SideSelectionResult::fromVariant(*closedWith);
        // No sides is still a valid answer, distinct from a cancel.
        QVERIFY(result && result->sides.isEmpty());
        QCOMPARE(result->notes, std::optional<QString>("ohne Zwiebeln"));

        SidesSelectionDialogState cancelled(rostbraten(), {side("a", 1)});
        // The outer optional tells whether closed was emitted at all, the inner one is empty for a
        // cancel.
        std::optional<std::optional<QVariant>> cancelResult;
        connect(&cancelled, &DialogState::closed, this, [&](std::optional<QVariant> result) { cancelResult = result; });
        cancelled.cancel();
        QVERIFY(cancelResult && !cancelResult->has_value());
    }
};

} // namespace tst_sides_selection_dialog

QTEST_MAIN(tst_sides_selection_dialog::TestSidesSelectionDialog)
#include "tst_sides_selection_dialog.moc"
