#include "core/utils/bidi_text.h"

#include <algorithm>

namespace {
bool isBidiControl(QChar c) {
    const char16_t unit = c.unicode();
    return (unit >= 0x202A && unit <= 0x202E) || (unit >= 0x2066 && unit <= 0x2069) || unit == 0x200E ||
           unit == 0x200F || unit == 0x061C;
}
} // namespace

QString withoutBidiControls(const QString &text) {
    // Almost every name has none: it is handed back shared, without a copy.
    if (std::none_of(text.cbegin(), text.cend(), isBidiControl))
        return text;
    QString cleaned = text;
    cleaned.removeIf(isBidiControl);
    return cleaned;
}
