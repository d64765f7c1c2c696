// Screen states keep the members whose names start with "_" private: a test presses the
// invokable that QML presses and awaits the state's settled point, so nothing needs such a member
// in public. Every class under src that derives from ScreenState, directly or through another
// screen state, is read from its header; each member declared in a public section (signals
// included) whose name starts with "_" is named with its file and line.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <algorithm>
#include <functional>

namespace tst_screen_state_members {

namespace {

struct Finding {
    QString file;
    int line = 0;
    QString className;
    QString member;
};

QString describe(const Finding &finding) {
    return QStringLiteral("src/%1:%2 %3::%4 is public").arg(finding.file).arg(finding.line).arg(finding.className,
                                                                                               finding.member);
}

// Yields a null character outside the text, so the scanners can look one place back or ahead at
// either end without a range check.
QChar charAt(const QString &text, qsizetype i) { return i >= 0 && i < text.size() ? text[i] : QChar(); }

// The text with comments, literals, preprocessor lines and Qt's declaration macros turned into
// spaces; line breaks stay, so an offset still tells its line.
QString declarationsOnly(const QString &source) {
    // Directives go first, line by line, so that an unpaired quote in one cannot confuse the scan
    // below. Text is only overwritten with spaces of the same length, not removed, which keeps
    // offsets and line numbers true to the header.
    QStringList lines = source.split(QLatin1Char('\n'));
    bool continued = false;
    for (QString &line : lines) {
        const bool directive = continued || line.trimmed().startsWith(QLatin1Char('#'));
        // Read before the line is filled, since filling wipes the backslash. It carries a macro
        // over its continuation lines.
        continued = directive && line.endsWith(QLatin1Char('\\'));
        if (directive)
            line.fill(QLatin1Char(' '));
    }
    QString text = lines.join(QLatin1Char('\n'));
    const auto blank = [&text](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to && i < text.size(); ++i) {
            if (text[i] != QLatin1Char('\n'))
                text[i] = QLatin1Char(' ');
        }
    };
    // One pass decides comments and literals together: whichever opener comes first wins, so
    // slashes inside a string start no comment and a quote inside a comment starts no string.
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        const QChar next = charAt(text, i + 1);
        if (c == QLatin1Char('/') && next == QLatin1Char('/')) {
            const qsizetype end = text.indexOf(QLatin1Char('\n'), i);
            const qsizetype after = end < 0 ? text.size() : end;
            blank(i, after);
            i = after;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            // Searching from i + 2 keeps the star of the opener from also closing the comment. A
            // comment with no end blanks the rest of the text.
            const qsizetype end = text.indexOf(QStringLiteral("*/"), i + 2);
            const qsizetype after = end < 0 ? text.size() : end + 2;
            blank(i, after);
            i = after;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            // A backslash skips the character after it, so an escaped quote does not end the
            // literal. The line end does, which limits a lone apostrophe to its own line. The
            // quotes themselves stay, and end may pass the text's size, which blank() allows for.
            qsizetype end = i + 1;
            while (end < text.size() && text[end] != c && text[end] != QLatin1Char('\n'))
                end += text[end] == QLatin1Char('\\') ? 2 : 1;
            blank(i + 1, end);
            i = end + 1;
        } else {
            ++i;
        }
    }
    // These macros carry no semicolon, so left in place they would join the next declaration.
    // Q_PROPERTY(int x READ x) before void _load(); would give the name Q_PROPERTY, and Q_OBJECT
    // before public: would keep accessLabel from matching. Arguments may hold one further level of
    // parentheses.
    static const QRegularExpression macros(QStringLiteral(
        "\\b(Q_OBJECT|Q_GADGET|Q_INTERFACES|Q_PROPERTY|Q_ENUM|Q_FLAG|Q_CLASSINFO|Q_DISABLE_COPY\\w*|QML_\\w+)\\b"
        "(\\s*\\((?:[^()]|\\([^()]*\\))*\\))?"));
    QList<std::pair<qsizetype, qsizetype>> spans;
    QRegularExpressionMatchIterator found = macros.globalMatch(text);
    while (found.hasNext()) {
        const QRegularExpressionMatch match = found.next();
        spans.append({match.capturedStart(), match.capturedEnd()});
    }
    for (const auto &[from, to] : spans)
        blank(from, to);
    return text;
}

// The name a member declaration declares: the identifier before its parameter list, or for data
// the last identifier before an initialiser, array bound or bit width. Empty for what declares
// no member (types, friends, aliases, operators).
QStringList declaredNames(const QString &declaration) {
    static const QRegularExpression notAMember(QStringLiteral("^(friend|using|typedef|enum|struct|class|union|template)\\b"));
    static const QRegularExpression trailingName(QStringLiteral("(~?[A-Za-z_]\\w*)\\s*$"));
    const QString head = declaration.trimmed();
    if (head.isEmpty() || notAMember.match(head).hasMatch())
        return {};
    // Inside template brackets nothing counts, so in std::function<void()> _hook the parentheses
    // are passed over and _hook is found. The > of an arrow closes nothing. The first delimiter
    // outside brackets sets cut and ends the loop: _load(QString id, int n = {}) is cut at its
    // parenthesis and never reaches the = sign.
    int angles = 0;
    qsizetype cut = -1;
    bool function = false;
    QList<qsizetype> commas;
    for (qsizetype i = 0; i < head.size() && cut < 0; ++i) {
        const QChar c = head[i];
        if (c == QLatin1Char('<'))
            ++angles;
        else if (c == QLatin1Char('>') && angles > 0 && head[i - 1] != QLatin1Char('-'))
            --angles;
        else if (angles == 0 && c == QLatin1Char('(')) {
            cut = i;
            function = true;
        } else if (angles == 0 && (c == QLatin1Char('=') || c == QLatin1Char('[') || c == QLatin1Char('{')))
            cut = i;
        else if (angles == 0 && c == QLatin1Char(':') && charAt(head, i + 1) != QLatin1Char(':') &&
                 charAt(head, i - 1) != QLatin1Char(':'))
            cut = i;
        else if (angles == 0 && c == QLatin1Char(','))
            commas.append(i);
    }
    const QString declarator = cut < 0 ? head : head.left(cut);
    if (function) {
        const QRegularExpressionMatch name = trailingName.match(declarator);
        if (!name.hasMatch() || declarator.trimmed().endsWith(QLatin1String("operator")))
            return {};
        return {name.captured(1)};
    }
    // Data, perhaps several names in one declaration ("int _a, _b;").
    QStringList names;
    // For int _a, _b the pieces are "int _a" and " _b", and each gives its last identifier. The
    // size is added as a final comma so the last piece is handled like the others.
    qsizetype from = 0;
    commas.append(declarator.size());
    for (qsizetype comma : std::as_const(commas)) {
        if (comma > declarator.size())
            break;
        const QRegularExpressionMatch name = trailingName.match(declarator.mid(from, comma - from));
        if (name.hasMatch())
            names.append(name.captured(1));
        from = comma + 1;
    }
    return names;
}

struct ClassHead {
    QString name;
    QString file;
    QStringList bases;
    bool publicByDefault = false;
    qsizetype bodyStart = 0; // just after the opening brace
};

// Every class with a base list in `headers` (file relative to src → text already reduced to
// declarations), and in it each public member whose name starts with "_" of the classes that
// derive from ScreenState.
QList<Finding> publicUnderscoreMembers(const QHash<QString, QString> &headers) {
    static const QRegularExpression classHead(
        QStringLiteral("\\b(class|struct)\\s+(\\w+)\\s*(?:final\\s*)?:(?!:)([^;{]*)\\{"));
    // Takes the last word before any template arguments: public ns::Base<T> gives Base.
    static const QRegularExpression baseName(QStringLiteral("(\\w+)\\s*(?:<.*)?$"));
    QHash<QString, ClassHead> classes;
    for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
        QRegularExpressionMatchIterator found = classHead.globalMatch(it.value());
        while (found.hasNext()) {
            const QRegularExpressionMatch match = found.next();
            ClassHead head{match.captured(2), it.key(), {}, match.captured(1) == QLatin1String("struct"),
                           match.capturedEnd()};
            for (const QString &base : match.captured(3).split(QLatin1Char(','))) {
                const QRegularExpressionMatch name = baseName.match(base.trimmed());
                if (name.hasMatch())
                    head.bases.append(name.captured(1));
            }
            // Keyed by the bare name, so class names have to be unique across the headers; a
            // repeated one replaces the entry before it.
            classes.insert(head.name, head);
        }
    }
    // Follows the bases upwards until one is called ScreenState. A name not among the collected
    // classes, such as a Qt class, ends that path with false, and seen stops a circle. The class's
    // own name is not tested, so ScreenState itself could pass only through its bases.
    std::function<bool(const QString &, QSet<QString>)> isScreenState = [&](const QString &name, QSet<QString> seen) {
        if (!classes.contains(name) || seen.contains(name))
            return false;
        seen.insert(name);
        for (const QString &base : classes.value(name).bases) {
            if (base == QLatin1String("ScreenState") || isScreenState(base, seen))
                return true;
        }
        return false;
    };

    // Has to match everything since the last declaration, so the colon of a bit field or a
    // constructor's initialiser list is not taken for a label.
    static const QRegularExpression accessLabel(
        QStringLiteral("^(public|protected|private|signals|Q_SIGNALS)(\\s+(slots|Q_SLOTS))?$"));
    QList<Finding> findings;
    for (const ClassHead &head : std::as_const(classes)) {
        if (!isScreenState(head.name, {}))
            continue;
        const QString text = headers.value(head.file);
        bool inPublic = head.publicByDefault;
        int braces = 0;
        int parens = 0;
        qsizetype declarationStart = head.bodyStart;
        // Reads the declaration that stops just before end, then moves the start past it. The move
        // happens in private sections as well, otherwise their text would run into the next public
        // declaration.
        const auto judge = [&](qsizetype end) {
            const QString declaration = text.mid(declarationStart, end - declarationStart);
            if (inPublic) {
                for (const QString &name : declaredNames(declaration)) {
                    if (!name.startsWith(QLatin1Char('_')))
                        continue;
                    const qsizetype at = text.indexOf(name, declarationStart);
                    findings.append({head.file, int(QStringView(text).left(at).count(QLatin1Char('\n'))) + 1,
                                     head.name, name});
                }
            }
            declarationStart = end + 1;
        };
        for (qsizetype i = head.bodyStart; i < text.size(); ++i) {
            const QChar c = text[i];
            // Braces, colons and semicolons within parentheses are skipped, so a default argument
            // such as int n = {} opens no body.
            if (c == QLatin1Char('(')) {
                ++parens;
            } else if (c == QLatin1Char(')')) {
                --parens;
            } else if (parens > 0) {
                continue;
            } else if (c == QLatin1Char('{')) {
                // While this is above zero, semicolons and colons belong to a body or nested type
                // and end nothing: for int count() const { return _count; } only the closing brace
                // leads to judge(), which sees the name count.
                ++braces;
            } else if (c == QLatin1Char('}')) {
                if (braces == 0)
                    break; // the class ends
                // A function's body ends its declaration; an initialiser's or a nested type's
                // ends with the `;` after it.
                if (--braces == 0 && text.mid(declarationStart, i - declarationStart).contains(QLatin1Char('(')))
                    judge(i);
            } else if (braces == 0 && c == QLatin1Char(';')) {
                judge(i);
            } else if (braces == 0 && c == QLatin1Char(':') && charAt(text, i + 1) != QLatin1Char(':') &&
                       charAt(text, i - 1) != QLatin1Char(':')) {
                const QRegularExpressionMatch label =
                    accessLabel.match(text.mid(declarationStart, i - declarationStart).trimmed());
                if (label.hasMatch()) {
                    // Signals are public in Qt, so every label but protected and private opens a
                    // public section.
                    inPublic = label.captured(1) != QLatin1String("protected") &&
                               label.captured(1) != QLatin1String("private");
                    declarationStart = i + 1;
                }
            }
        }
    }
    // The hash hands out classes in no fixed order; sorting by file and line makes the report and
    // the lists compared in the tests repeatable.
    std::sort(findings.begin(), findings.end(), [](const Finding &a, const Finding &b) {
        return std::pair(a.file, a.line) < std::pair(b.file, b.line);
    });
    return findings;
}

QHash<QString, QString> headersUnderSrc() {
    // An unset variable gives the path /src; if nothing is there, the hash is empty and the check
    // for screen_state.h fails.
    const QString src = qEnvironmentVariable("KPOS_SOURCE_DIR") + QStringLiteral("/src");
    const QDir root(src);
    QHash<QString, QString> headers;
    QDirIterator it(src, {QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile header(it.next());
        // Stops the run, since a header left out would hide its members from the check.
        if (!header.open(QIODevice::ReadOnly))
            qFatal("cannot read %s", qPrintable(header.fileName()));
        headers.insert(root.relativeFilePath(header.fileName()), declarationsOnly(QString::fromUtf8(header.readAll())));
    }
    return headers;
}

} // namespace

class TestScreenStateMembers : public QObject {
    Q_OBJECT
private slots:
    // The reader on small headers: what it must name, and what it must leave alone.
    void readerFindsPublicUnderscoreMembers_data() {
        QTest::addColumn<QString>("header");
        QTest::addColumn<QStringList>("found");
        const QString screen = QStringLiteral("class ScreenState : public QObject { public: void bind(); };\n");
        QTest::newRow("public data and functions")
            << screen + "class A : public ScreenState {\n    Q_OBJECT\n    Q_PROPERTY(int x READ x)\npublic:\n"
                        "    int _count = 0;\n    QCoro::Task<> _load(QString id, int n = {});\n"
                        "    static QCoro::Task<> _job(AppServices &app);\n};\n"
            << QStringList{"A::_count", "A::_load", "A::_job"};
        QTest::newRow("an inline body that reads a private member")
            << screen + "class A : public ScreenState {\npublic:\n    int count() const { return _count; }\n"
                        "    std::function<void()> hook() const { return [this] { _run(); }; }\nprivate:\n"
                        "    int _count = 0;\n    void _run();\n};\n"
            << QStringList{};
        // No label stands before _first, so it is private by a class's default; signals count as
        // public.
        QTest::newRow("private, protected, and public again")
            << screen + "class A : public ScreenState {\n    void _first();\nprotected:\n    void _second();\n"
                        "public slots:\n    void _third();\nsignals:\n    void _fourth();\n};\n"
            << QStringList{"A::_third", "A::_fourth"};
        // _inside and _one are within braces, _Alias starts with using and _commented is blanked.
        // _source is found although its type holds parentheses.
        QTest::newRow("nested types, aliases and comments")
            << screen + "class A : public ScreenState {\npublic:\n    struct Part { int _inside; };\n"
                        "    using _Alias = int;\n    // void _commented();\n    enum class Kind { _one };\n"
                        "    std::function<std::optional<QString>()> _source = &A::make;\n};\n"
            << QStringList{"A::_source"};
        // B reaches ScreenState through A, and a struct starts public. C derives from QObject
        // alone and is left out.
        QTest::newRow("through another screen state, struct public by default")
            << screen + "class A : public ScreenState {};\nstruct B : A {\n    bool _flag{false};\n};\n"
                        "class C : public QObject {\npublic:\n    void _notAScreen();\n};\n"
            << QStringList{"B::_flag"};
    }
    void readerFindsPublicUnderscoreMembers() {
        QFETCH(QString, header);
        QFETCH(QStringList, found);
        QStringList names;
        for (const Finding &finding : publicUnderscoreMembers({{QStringLiteral("a.h"), declarationsOnly(header)}}))
            names.append(finding.className + QStringLiteral("::") + finding.member);
        QCOMPARE(names, found);
    }

    void noScreenStateHasAPublicUnderscoreMember() {
        const QHash<QString, QString> headers = headersUnderSrc();
        // A moved or renamed folder would leave nothing to look at.
        QVERIFY(headers.contains(QStringLiteral("shared/widgets/screen_state.h")));
        // A known member shows that the reduction leaves declarations in place; blanking too much
        // would otherwise pass with no offenders.
        QVERIFY(headers.value(QStringLiteral("features/checkout/checkout_screen_state.h")).contains("_booking"));
        QStringList offenders;
        for (const Finding &finding : publicUnderscoreMembers(headers))
            offenders.append(describe(finding));
        QVERIFY2(offenders.isEmpty(), qPrintable(offenders.join(QLatin1Char('\n'))));
    }
};

} // namespace tst_screen_state_members

QTEST_GUILESS_MAIN(tst_screen_state_members::TestScreenStateMembers)
#include "tst_screen_state_members.moc"
