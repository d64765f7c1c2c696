// The floors of src and which may include which: the core builds on nothing above it, the shared
// views on the core, the screens (src/features) on both, start-up (src/app) on everything; inside
// the core the models stand below the services, the services below the providers, and the root of
// all shared instances (app_services.h) is seen from above the core only, so that a core piece
// takes the few pieces it uses rather than everything. One screen reaches into another
// only where the list below names the exception and why. Every header folder is on the include
// path, so an include is resolved to its file (by bare name as well) before it is judged.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <algorithm>

namespace tst_layering {

namespace {

struct Include {
    QString from; // relative to src
    int line = 0;
    QString to; // relative to src
};

QString where(const Include &include) {
    return QStringLiteral("src/%1:%2 includes src/%3").arg(include.from).arg(include.line).arg(include.to);
}

// Every .h and .cpp under src with its includes resolved as the compiler finds them: a quoted name
// next to the including file first, then against src, then in every folder that holds a header.
class SourceTree {
public:
    explicit SourceTree(const QString &src) {
        const QDir root(src);
        QDirIterator it(src, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = root.relativeFilePath(it.next());
            _files.insert(file);
            if (file.endsWith(QLatin1String(".h")))
                _headerFolders.insert(folderOf(file));
        }
        for (const QString &file : std::as_const(_files))
            readIncludes(root, file);
    }

    bool holdsFilesUnder(const QString &floor) const {
        return std::any_of(_files.cbegin(), _files.cend(),
                           [&floor](const QString &file) { return file.startsWith(floor); });
    }
    const QList<Include> &includes() const { return _includes; }

private:
    static QString folderOf(const QString &file) {
        const qsizetype slash = file.lastIndexOf(QLatin1Char('/'));
        return slash < 0 ? QString() : file.left(slash);
    }
    QString within(const QString &folder, const QString &name) const {
        const QString path = QDir::cleanPath(folder.isEmpty() ? name : folder + QLatin1Char('/') + name);
        return _files.contains(path) ? path : QString();
    }

    // Every file the name may stand for: where two header folders hold it, either could be meant.
    QStringList resolve(const QString &includer, const QString &name, bool quoted) const {
        if (quoted) {
            if (const QString here = within(folderOf(includer), name); !here.isEmpty())
                return {here};
        }
        if (const QString fromRoot = within(QString(), name); !fromRoot.isEmpty())
            return {fromRoot};
        QStringList found;
        for (const QString &folder : _headerFolders) {
            if (const QString inFolder = within(folder, name); !inFolder.isEmpty())
                found.append(inFolder);
        }
        return found; // empty for the system's and libraries' headers
    }

    void readIncludes(const QDir &root, const QString &file) {
        static const QRegularExpression include(QStringLiteral("^[ \\t]*#[ \\t]*include[ \\t]*([<\"])([^>\"]+)[>\"]"),
                                                QRegularExpression::MultilineOption);
        QFile source(root.filePath(file));
        if (!source.open(QIODevice::ReadOnly))
            qFatal("cannot read %s", qPrintable(source.fileName()));
        const QString text = QString::fromUtf8(source.readAll());
        QRegularExpressionMatchIterator matches = include.globalMatch(text);
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            const int line = int(QStringView(text).left(match.capturedStart()).count(QLatin1Char('\n'))) + 1;
            const bool quoted = match.captured(1) == QLatin1String("\"");
            for (const QString &target : resolve(file, match.captured(2).trimmed(), quoted))
                _includes.append({file, line, target});
        }
    }

    QSet<QString> _files;
    QSet<QString> _headerFolders;
    QList<Include> _includes;
};

const SourceTree &sources() {
    static const SourceTree tree(qEnvironmentVariable("KPOS_SOURCE_DIR") + QStringLiteral("/src"));
    return tree;
}

// The folder under src/features a file belongs to ("features/order/"), empty outside them.
QString featureOf(const QString &file) {
    static const QRegularExpression feature(QStringLiteral("^features/[^/]+/"));
    const QRegularExpressionMatch match = feature.match(file);
    return match.hasMatch() ? match.captured(0) : QString();
}

struct FeatureException {
    QString feature;  // the including screen's folder
    QString included; // the one file of another screen it may include
    QString why;
};

// A screen that includes another's file: each one needed, and why it is not moved down a floor.
const QList<FeatureException> featureExceptions = {
    {QStringLiteral("features/table_map/"), QStringLiteral("features/order/bonier_protokoll_screen.h"),
     QStringLiteral("the seat menu opens the order entry's log page of the seat, a page of the order screen")},
    {QStringLiteral("features/table_map/"), QStringLiteral("features/change_server/change_server_dialog.h"),
     QStringLiteral("the map's menu is where the change-server dialog is opened")},
    {QStringLiteral("features/shift_closure/"), QStringLiteral("features/closing/closing_texts.h"),
     QStringLiteral("the shift closure reads the backend's dates with the day closing's reader")},
};

} // namespace

class TestLayering : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY2(sources().holdsFilesUnder(QStringLiteral("core/")),
                 qPrintable(qEnvironmentVariable("KPOS_SOURCE_DIR") + QStringLiteral("/src")));
        QVERIFY(sources().includes().size() > 1000);
    }

    void noIncludeRunsUpward_data() {
        QTest::addColumn<QString>("lower");
        QTest::addColumn<QString>("upper");
        QTest::addColumn<QString>("except"); // the one file of the lower floor that may
        struct Forbidden {
            const char *lower;
            const char *upper;
            const char *except = "";
        };
        const QList<Forbidden> forbidden = {
            {"core/", "shared/"},          {"core/", "features/"},          {"core/", "app/"},
            {"shared/", "features/"},      {"shared/", "app/"},             {"features/", "app/"},
            {"core/models/", "core/services/"}, {"core/models/", "core/providers/"},
            {"core/services/", "core/providers/"},
            {"core/", "core/app_services.h", "core/app_services.cpp"},
            // The on-demand modules are reached through their interfaces only: an include of one
            // would link its Qt libraries into the core again, loaded at every start.
            {"core/", "modules/"},         {"shared/", "modules/"},         {"features/", "modules/"},
            {"app/", "modules/"},
        };
        for (const Forbidden &row : forbidden)
            QTest::addRow("%s -> %s", row.lower, row.upper)
                << QString::fromLatin1(row.lower) << QString::fromLatin1(row.upper) << QString::fromLatin1(row.except);
    }
    void noIncludeRunsUpward() {
        QFETCH(QString, lower);
        QFETCH(QString, upper);
        QFETCH(QString, except);
        // A renamed folder or file would let the row pass with nothing to look at.
        QVERIFY2(sources().holdsFilesUnder(lower), qPrintable(QStringLiteral("no file under src/") + lower));
        QVERIFY2(sources().holdsFilesUnder(upper), qPrintable(QStringLiteral("no file under src/") + upper));
        QVERIFY2(except.isEmpty() || sources().holdsFilesUnder(except),
                 qPrintable(QStringLiteral("no file src/") + except));
        QStringList offenders;
        for (const Include &include : sources().includes()) {
            if (include.from.startsWith(lower) && include.to.startsWith(upper) && include.from != except)
                offenders.append(where(include));
        }
        QVERIFY2(offenders.isEmpty(), qPrintable(offenders.join(QLatin1Char('\n'))));
    }

    void screensReachEachOtherOnlyWhereListed() {
        QSet<int> used;
        QStringList offenders;
        for (const Include &include : sources().includes()) {
            const QString from = featureOf(include.from);
            const QString to = featureOf(include.to);
            if (from.isEmpty() || to.isEmpty() || from == to)
                continue;
            int listed = -1;
            for (int i = 0; i < featureExceptions.size(); ++i) {
                if (featureExceptions[i].feature == from && featureExceptions[i].included == include.to)
                    listed = i;
            }
            if (listed < 0)
                offenders.append(where(include));
            else
                used.insert(listed);
        }
        for (int i = 0; i < featureExceptions.size(); ++i) {
            if (!used.contains(i))
                offenders.append(QStringLiteral("no file of src/%1 includes src/%2 any more: take it off the list")
                                     .arg(featureExceptions[i].feature, featureExceptions[i].included));
        }
        QVERIFY2(offenders.isEmpty(), qPrintable(offenders.join(QLatin1Char('\n'))));
    }
};

} // namespace tst_layering

QTEST_GUILESS_MAIN(tst_layering::TestLayering)
#include "tst_layering.moc"
