/*
 * Tries the bytes as UTF-8 and decodes them afresh in the local 8-bit encoding if that fails.
 */
#include "core/platform/console_text.h"

#include <QStringDecoder>

QString decodeConsoleText(const QByteArray &bytes) {
    // Stateless makes a sequence cut off at the end count as an error, not wait for more bytes.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return QString::fromLocal8Bit(bytes);
}
