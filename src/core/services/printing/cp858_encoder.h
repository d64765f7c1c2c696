#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

// Encodes the text of one printed line for character code table PC858 (selected by ESC t 19 at the
// start of every job): exactly one byte per UTF-16 code unit, so widths counted on the QString are
// the widths on paper.
//
// - Printable ASCII stays as it is; the euro sign, umlauts, ß and every other character of the
//   table become their PC858 bytes.
// - Control characters (below U+0020, and U+007F) become a space. Line texts carry product names,
//   notes and guest comments from outside; an ESC or GS in them would otherwise reach the printer
//   as a command.
// - Typographic quotes, dashes, the ellipsis and the note arrow print as their plain look-alikes
//   (" ' - . >); anything else the table lacks prints as "?". Taking the low eight bits instead
//   would turn everyday text into control bytes („ is 1E, — is 14).
QByteArray encodeTextWithEuro(const QString &text);
// The same bytes appended to `out`, without a buffer of their own.
void appendEncodedText(QByteArray &out, QStringView text);
// The same bytes written to `out`, which has room for text.size() of them.
void writeEncodedText(char *out, QStringView text);
void writeEncodedText(char *out, QLatin1StringView text);
