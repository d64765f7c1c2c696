// Rows keyed by id for a view: a new list with the same ids keeps the view's delegates and
// changes only the rows that differ; other ids or another order give the view new delegates.
#include "shared/widgets/keyed_rows_model.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace tst_keyed_rows_model {

namespace {
QVariantMap row(const QString &id, const QString &badge) {
    return {{QStringLiteral("id"), id}, {QStringLiteral("badge"), badge}};
}
} // namespace

class TestKeyedRowsModel : public QObject {
    Q_OBJECT

    QQmlEngine engine;
    QQuickWindow window;

private slots:
    void initTestCase() {
        window.resize(400, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    void aChangedRowKeepsTheViewsDelegates() {
        KeyedRowsModel model;
        model.setRows({row("a", "0/4"), row("b", "1/4"), row("c", "0/2")});
        QQmlComponent component(&engine);
        component.setData(R"(import QtQuick
ListView {
    width: 200; height: 300
    delegate: Text {
        required property var modelData
        objectName: "row-" + modelData.id
        text: modelData.badge
        height: 20
    }
})", QUrl(QStringLiteral("qrc:/test/KeyedRows.qml")));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        std::unique_ptr<QQuickItem> view(qobject_cast<QQuickItem *>(component.create()));
        view->setParentItem(window.contentItem());
        view->setProperty("model", QVariant::fromValue(&model));
        // A view's rows are items of its content, not children of the view as objects.
        const auto rowItem = [&view](const char *id) -> QQuickItem * {
            auto *content = view->property("contentItem").value<QQuickItem *>();
            const QList<QQuickItem *> rows = content ? content->childItems() : QList<QQuickItem *>{};
            for (QQuickItem *item : rows) {
                if (item->objectName() == QStringLiteral("row-") + QLatin1String(id) && item->isVisible())
                    return item;
            }
            return nullptr;
        };
        QTRY_VERIFY(rowItem("c"));
        QQuickItem *const rowB = rowItem("b");
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);

        model.setRows({row("a", "0/4"), row("b", "2/4"), row("c", "0/2")});
        QCOMPARE(resets.count(), 0);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes.at(0).at(0).toModelIndex().row(), 1);
        QCOMPARE(rowItem("b"), rowB);
        QCOMPARE(rowB->property("text").toString(), QStringLiteral("2/4"));

        QSignalSpy counts(&model, &KeyedRowsModel::countChanged);
        model.setRows({row("a", "0/4"), row("c", "0/2")});
        QCOMPARE(resets.count(), 1);
        QCOMPARE(counts.count(), 1);
        QCOMPARE(model.count(), 2);
        QTRY_VERIFY(!rowItem("b"));
        model.setRows({row("c", "0/2"), row("a", "0/4")}); // another order: new rows as well
        QCOMPARE(resets.count(), 2);
        QCOMPARE(counts.count(), 1);
    }
};

} // namespace tst_keyed_rows_model

QTEST_MAIN(tst_keyed_rows_model::TestKeyedRowsModel)
#include "tst_keyed_rows_model.moc"
