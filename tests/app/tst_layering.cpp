// The core never depends on a screen: no file under src/core includes one under src/features.
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

namespace tst_layering {

class TestLayering : public QObject {
    Q_OBJECT
private slots:
    void theCoreIncludesNoFeature() {
        const QString core = qEnvironmentVariable("KPOS_SOURCE_DIR") + QStringLiteral("/src/core");
        QVERIFY2(QFileInfo(core).isDir(), qPrintable(core));
        static const QRegularExpression featureInclude(QStringLiteral("^\\s*#\\s*include\\s*[\"<]features/"),
                                                       QRegularExpression::MultilineOption);
        QStringList offenders;
        int files = 0;
        QDirIterator it(core, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            ++files;
            if (featureInclude.match(QString::fromUtf8(file.readAll())).hasMatch())
                offenders.append(QDir(core).relativeFilePath(file.fileName()));
        }
        QVERIFY(files > 50);
        QVERIFY2(offenders.isEmpty(), qPrintable(offenders.join(QStringLiteral(", "))));
    }
};

} // namespace tst_layering

QTEST_GUILESS_MAIN(tst_layering::TestLayering)
#include "tst_layering.moc"
