/*
 * Finds QML texts that may interpret markup, in two independent ways. textsWithoutFormat() scans
 * source: codeOnly() blanks comments and strings, a pattern finds Text and Label declarations, and
 * ownLevel() isolates the bindings to search for a textFormat. markupReadingTexts() instead walks
 * live items and looks at their current property values.
 */
#include "plain_text_check.h"

#include <QQuickItem>
#include <QRegularExpression>

namespace {

// The source with comments and the inside of string literals blanked out, line breaks kept, so
// that neither can hide or fake a declaration.
QString codeOnly(const QString &source) {
    // Characters are replaced one for one and never removed, so offsets and line numbers still fit
    // the original source.
    QString out = source;
    enum class In { Code, LineComment, BlockComment, String } in = In::Code;
    QChar quote;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out.at(i);
        const QChar next = i + 1 < out.size() ? out.at(i + 1) : QChar();
        switch (in) {
        case In::Code:
            if (c == QLatin1Char('/') && next == QLatin1Char('/')) {
                in = In::LineComment;
                out[i] = QLatin1Char(' ');
            } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
                in = In::BlockComment;
                out[i] = QLatin1Char(' ');
            } else if (c == QLatin1Char('"') || c == QLatin1Char('\'') || c == QLatin1Char('`')) {
                in = In::String;
                // The quotes themselves stay, and only the same kind closes the string: an
                // apostrophe inside double quotes does not end it.
                quote = c;
            }
            break;
        case In::LineComment:
            if (c == QLatin1Char('\n'))
                in = In::Code;
            else
                out[i] = QLatin1Char(' ');
            break;
        case In::BlockComment:
            if (c == QLatin1Char('*') && next == QLatin1Char('/')) {
                out[i] = out[i + 1] = QLatin1Char(' ');
                ++i;
                in = In::Code;
            } else if (c != QLatin1Char('\n')) {
                out[i] = QLatin1Char(' ');
            }
            break;
        case In::String:
            // Skips the escaped character as well, so an escaped quote does not end the string; an
            // escaped line break is kept for the line count.
            if (c == QLatin1Char('\\')) {
                out[i] = QLatin1Char(' ');
                if (i + 1 < out.size() && out.at(i + 1) != QLatin1Char('\n'))
                    out[++i] = QLatin1Char(' ');
            } else if (c == quote) {
                in = In::Code;
            } else if (c != QLatin1Char('\n')) {
                out[i] = QLatin1Char(' ');
            }
            break;
        }
    }
    return out;
}

// The text of an object's own level: its bindings, without the bodies of its child objects.
QString ownLevel(const QString &code, qsizetype openBrace) {
    // For "{ text: a; Item { x: 1 } }" the result holds "text: a; Item" but not "x: 1", so a
    // child's textFormat cannot pass for the parent's.
    QString own;
    int depth = 0;
    for (qsizetype i = openBrace; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (c == QLatin1Char('{')) {
            ++depth;
            continue;
        }
        if (c == QLatin1Char('}') && --depth == 0)
            break;
        if (depth == 1)
            own += c;
    }
    return own;
}

// Goes through the visual children depth first, parent before child. inherits() also matches types
// derived from QQuickText, such as Label.
void collect(QQuickItem *item, QStringList &found) {
    if (!item)
        return;
    if (item->inherits("QQuickText")) {
        const QString text = item->property("text").toString();
        // Text.PlainText is 0; every other format (auto, styled, rich, markdown) reads markup.
        if (item->property("textFormat").toInt() != 0 && text.contains(QLatin1Char('<')))
            found.append(QString::fromLatin1(item->metaObject()->className()) + QStringLiteral(": ") + text);
    }
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children)
        collect(child, found);
}

} // namespace

QList<UnstatedTextFormat> textsWithoutFormat(const QString &qmlSource) {
    // Accepts a qualified name such as Controls.Label, capturing just Label, while the lookbehind
    // rejects longer names such as MyText.
    static const QRegularExpression declaration(
        QStringLiteral("(?<![\\w.])(?:\\w+\\.)?(Text|Label)\\s*\\{"));
    static const QRegularExpression format(QStringLiteral("(?<![\\w.])textFormat\\s*:"));
    const QString code = codeOnly(qmlSource);
    QList<UnstatedTextFormat> gaps;
    for (auto it = declaration.globalMatch(code); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // The match ends with the opening brace, so capturedEnd() - 1 is where ownLevel() must
        // start counting.
        if (ownLevel(code, match.capturedEnd() - 1).contains(format))
            continue;
        gaps.append({int(code.left(match.capturedStart()).count(QLatin1Char('\n'))) + 1, match.captured(1)});
    }
    return gaps;
}

// A null root gives an empty list.
QStringList markupReadingTexts(QQuickItem *root) {
    QStringList found;
    collect(root, found);
    return found;
}
