// Every QML file of the module must compile, and the windows must start, without a single QML
// warning: broken imports and bindings show up here rather than in front of staff.
#include "plain_text_check.h"
#include "qt_warnings.h"

#include <QDirIterator>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QTest>

namespace tst_qml_load {

namespace {
QStringList &warnings = collectedQtWarnings();

QString joined(const QList<QQmlError> &errors) {
    QStringList texts;
    for (const QQmlError &e : errors)
        texts.append(e.toString());
    return texts.join('\n');
}
} // namespace

class TestQmlLoad : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QQuickStyle::setStyle(QStringLiteral("Material"));
        installQtWarningCollector();
    }
    void init() { warnings.clear(); }

    // Outside text is never read as markup: every Text and Label states its format (plain unless
    // it shows fixed markup of our own). Controls that draw their own label (Button,
    // ItemDelegate, Dialog title, ToolTip, ...) read markup in Qt 6.4 and show our own texts only.
    void everyTextStatesItsFormat() {
        QStringList gaps;
        QDirIterator it(QStringLiteral(":/Kelvarion/Pos"), {QStringLiteral("*.qml")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            for (const UnstatedTextFormat &gap : textsWithoutFormat(QString::fromUtf8(file.readAll())))
                gaps.append(QStringLiteral("%1:%2: %3 without textFormat").arg(file.fileName()).arg(gap.line).arg(gap.type));
        }
        QVERIFY2(gaps.isEmpty(), qPrintable(gaps.join('\n')));
    }

    // The check itself: what counts as a declaration and where the format must be stated.
    void textFormatCheck_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QList<int>>("gapLines");
        QTest::newRow("stated") << "Label {\n  textFormat: Text.PlainText\n  text: name\n}" << QList<int>{};
        QTest::newRow("one line") << "Label { text: name; textFormat: Text.PlainText }" << QList<int>{};
        QTest::newRow("left on auto") << "Item {\n  Text {\n    text: name\n  }\n}" << QList<int>{2};
        QTest::newRow("as a property value") << "Button {\n  contentItem: Label { text: name }\n}" << QList<int>{2};
        QTest::newRow("only a child states it")
            << "Label {\n  text: name\n  Text { textFormat: Text.PlainText }\n}" << QList<int>{1};
        QTest::newRow("in a binding block") << "Label {\n  textFormat: { return Text.PlainText }\n}" << QList<int>{};
        QTest::newRow("comments and texts do not count")
            << "// Label {\n/* Text { */\nItem { property string t: \"Label { x }\" }" << QList<int>{};
        QTest::newRow("a format named in a text does not count")
            << "Label {\n  text: \"textFormat: none\"\n}" << QList<int>{1};
        QTest::newRow("other types") << "MonitorLabel { }\nTextField { }\nTextMetrics { }" << QList<int>{};
        QTest::newRow("qualified") << "Controls.Label {\n}" << QList<int>{1};
    }
    void textFormatCheck() {
        QFETCH(QString, source);
        QFETCH(QList<int>, gapLines);
        QList<int> lines;
        for (const UnstatedTextFormat &gap : textsWithoutFormat(source))
            lines.append(gap.line);
        QCOMPARE(lines, gapLines);
    }

    void everyFileCompiles_data() {
        QTest::addColumn<QString>("file");
        QDirIterator it(QStringLiteral(":/Kelvarion/Pos"), {QStringLiteral("*.qml")}, QDir::Files,
                        QDirIterator::Subdirectories);
        int count = 0;
        while (it.hasNext()) {
            const QString path = it.next();
            QTest::newRow(qPrintable(path)) << path;
            ++count;
        }
        QVERIFY(count > 0);
    }
    void everyFileCompiles() {
        QFETCH(QString, file);
        QQmlEngine engine;
        QList<QQmlError> engineWarnings;
        connect(&engine, &QQmlEngine::warnings, this,
                [&](const QList<QQmlError> &list) { engineWarnings += list; });
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc") + file));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        QVERIFY2(engineWarnings.isEmpty(), qPrintable(joined(engineWarnings)));
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }

    // Windows that stand on their own are created too, so binding errors count. The root view
    // needs the app's services and is created by the shell's own tests.
    void windowsStartWithoutWarnings_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QVariantMap>("properties");
        QTest::newRow("startup error") << QStringLiteral("qrc:/Kelvarion/Pos/app/StartupErrorWindow.qml")
                                       << QVariantMap{{"errorText", "Test"}};
        QTest::newRow("message area") << QStringLiteral("qrc:/Kelvarion/Pos/shared/widgets/MessageArea.qml")
                                      << QVariantMap{};
        QTest::newRow("dialog host") << QStringLiteral("qrc:/Kelvarion/Pos/shared/widgets/DialogHost.qml")
                                     << QVariantMap{};
        QTest::newRow("error widget") << QStringLiteral("qrc:/Kelvarion/Pos/shared/widgets/AppErrorWidget.qml")
                                      << QVariantMap{{"contextLabel", "Tischplan laden"}, {"actionLabel", "Server wechseln"}};
        QTest::newRow("icon") << QStringLiteral("qrc:/Kelvarion/Pos/shared/widgets/MaterialIcon.qml")
                              << QVariantMap{{"name", "wifi_off"}};
    }
    void windowsStartWithoutWarnings() {
        QFETCH(QString, file);
        QFETCH(QVariantMap, properties);
        QQmlEngine engine;
        QList<QQmlError> engineWarnings;
        connect(&engine, &QQmlEngine::warnings, this,
                [&](const QList<QQmlError> &list) { engineWarnings += list; });
        QQmlComponent component(&engine, QUrl(file));
        std::unique_ptr<QObject> object(component.createWithInitialProperties(properties));
        QVERIFY2(object, qPrintable(component.errorString()));
        QTest::qWait(50); // let deferred bindings run
        QVERIFY2(engineWarnings.isEmpty(), qPrintable(joined(engineWarnings)));
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }
};

} // namespace tst_qml_load

QTEST_MAIN(tst_qml_load::TestQmlLoad)
#include "tst_qml_load.moc"
