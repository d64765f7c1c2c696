#include "core/services/printing/cp858_encoder.h"

#include <array>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// The upper half of code page 858, byte 0x80 + index.
constexpr std::array<char16_t, 128> upperHalf = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, // 90
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, // A0
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0, // B0
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510, // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3, // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4, // C8
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x20AC, 0x00CD, 0x00CE, // D0
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580, // D8
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE, // E0
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4, // E8
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8, // F0
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0, // F8
};

// Characters the table lacks that have a plain look-alike of one character.
char lookAlike(char16_t unit) {
    switch (unit) {
    case 0x2018: case 0x2019: case 0x201A: case 0x201B: case 0x2032:
        return '\'';
    case 0x201C: case 0x201D: case 0x201E: case 0x201F: case 0x2033:
        return '"';
    case 0x2039:
        return '<';
    case 0x203A:
    case 0x2192: // the arrow in front of kitchen notes
        return '>';
    case 0x2010: case 0x2011: case 0x2012: case 0x2013: case 0x2014: case 0x2015: case 0x2212:
        return '-';
    case 0x2026: // the truncation mark of shortened names: one column, like the character
        return '.';
    default:
        return '?';
    }
}

// One byte for every UTF-16 code unit, built once.
struct EncodingTable {
    std::array<char, 0x10000> bytes{};
    EncodingTable() {
        for (int unit = 0; unit < 0x10000; ++unit) {
            if (unit < 0x20 || unit == 0x7F)
                bytes[unit] = ' ';
            else if (unit < 0x80)
                bytes[unit] = char(unit);
            else
                bytes[unit] = lookAlike(char16_t(unit));
        }
        for (int index = 0; index < 128; ++index)
            bytes[upperHalf[index]] = char(0x80 + index);
    }
};

const EncodingTable &encodingTable() {
    static const EncodingTable table;
    return table;
}

} // namespace

void appendEncodedText(QByteArray &out, QStringView text) {
    const qsizetype start = out.size();
    out.resize(start + text.size());
    writeEncodedText(out.data() + start, text);
}

void writeEncodedText(char *out, QStringView text) {
    const EncodingTable &table = encodingTable();
    const char16_t *units = text.utf16();
    const qsizetype size = text.size();
    qsizetype i = 0;
#ifdef __SSE2__
    // Printable ASCII, most of every line, stays as it is: sixteen units narrowed at once when
    // all of them are, each through the table otherwise. The compares are signed, so a unit from
    // 0x8000 on counts as below 0x20.
    const __m128i belowPrintable = _mm_set1_epi16(0x1F);
    const __m128i delete_ = _mm_set1_epi16(0x7F);
    for (; i + 16 <= size; i += 16) {
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + i));
        const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + i + 8));
        const __m128i printable =
            _mm_and_si128(_mm_and_si128(_mm_cmpgt_epi16(first, belowPrintable), _mm_cmplt_epi16(first, delete_)),
                          _mm_and_si128(_mm_cmpgt_epi16(second, belowPrintable), _mm_cmplt_epi16(second, delete_)));
        if (_mm_movemask_epi8(printable) == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), _mm_packus_epi16(first, second));
        } else {
            for (qsizetype j = i; j < i + 16; ++j)
                out[j] = table.bytes[units[j]];
        }
    }
#endif
    for (; i < size; ++i)
        out[i] = table.bytes[units[i]];
}

void writeEncodedText(char *out, QLatin1StringView text) {
    const EncodingTable &table = encodingTable();
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = table.bytes[uchar(text[i].toLatin1())];
}

QByteArray encodeTextWithEuro(const QString &text) {
    QByteArray out;
    appendEncodedText(out, text);
    return out;
}
