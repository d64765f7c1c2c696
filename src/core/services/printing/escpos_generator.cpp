/*
 * Turns text lines, raster images and QR codes into ESC/POS bytes, sending alignment, bold and
 * size only when they differ from the remembered style. Every styled operation ends up in
 * writeStyleChanges(), the step that compares the styles and updates the memory. Because the bytes
 * depend on what was generated before, they must reach the printer in call order, starting with
 * reset(). A generated line that is dropped or moved would leave later lines in the wrong style.
 */
#include "core/services/printing/escpos_generator.h"

#include "core/services/printing/cp858_encoder.h"

#include <algorithm>
#include <cstring>

namespace {

// One append for a whole command (at most 16 bytes).
void appendBytes(QByteArray &out, std::initializer_list<int> bytes) {
    char buffer[16];
    qsizetype size = 0;
    // Callers must keep a command within the buffer; the longest ones here, the raster and QR
    // headers, have eight bytes.
    for (const int byte : bytes)
        buffer[size++] = char(byte);
    out.append(buffer, size);
}

int clampedSize(int multiple) { return std::clamp(multiple, 1, 8); }

} // namespace

QByteArray EscPosGenerator::reset() {
    _remembered = EscPosStyle{};
    return QByteArray("\x1B\x40", 2);
}

void EscPosGenerator::appendStyleChanges(QByteArray &out, const EscPosStyle &style) {
    StyleBytes bytes;
    writeStyleChanges(bytes, style);
    out.append(bytes.data, bytes.size);
}

// The commands go into a small buffer first and reach the job in one append: byte by byte they
// were most of the time a receipt took for its lines.
void EscPosGenerator::writeStyleChanges(StyleBytes &out, const EscPosStyle &style) {
    if (style.align != _remembered.align) {
        const char digit = style.align == EscPosAlign::left     ? '0'
                           : style.align == EscPosAlign::center ? '1'
                                                                : '2';
        out.add({0x1B, 0x61, digit});
    }
    if (style.bold != _remembered.bold)
        out.add({0x1B, 0x45, style.bold ? 0x01 : 0x00});
    // Clamping before comparing keeps the remembered size within 1 to 8, so a request for width 9
    // after width 8 sends nothing.
    const int width = clampedSize(style.width);
    const int height = clampedSize(style.height);
    // Width goes in the high four bits and height in the low ones: double width and double height
    // give 16 * 1 + 1 = 0x11.
    if (width != _remembered.width || height != _remembered.height)
        out.add({0x1D, 0x21, 16 * (width - 1) + (height - 1)});
    out.add({0x1C, 0x2E}); // Kanji mode off: every byte is one character
    _remembered = EscPosStyle{style.align, style.bold, width, height};
}

QByteArray EscPosGenerator::text(const QByteArray &encodedText, const EscPosStyle &style) {
    QByteArray out("\x1B\x24\x00\x00", 4);
    appendStyleChanges(out, style);
    out += encodedText;
    out += '\n';
    return out;
}

void EscPosGenerator::appendText(QByteArray &job, QStringView text, const EscPosStyle &style) {
    // The gap holds one byte per UTF-16 unit, so the encoder has to write exactly text.size()
    // bytes.
    writeEncodedText(appendLineAround(job, text.size(), style), text);
}

void EscPosGenerator::appendEncodedText(QByteArray &job, QByteArrayView encodedText, const EscPosStyle &style) {
    char *out = appendLineAround(job, encodedText.size(), style);
    // An empty view may carry a null pointer, which memcpy must not be given even for zero bytes.
    if (!encodedText.isEmpty())
        std::memcpy(out, encodedText.data(), size_t(encodedText.size()));
}

// The line's commands, the room for its text and its line feed go into the job in one resize.
char *EscPosGenerator::appendLineAround(QByteArray &job, qsizetype size, const EscPosStyle &style) {
    StyleBytes bytes;
    bytes.add({0x1B, 0x24, 0x00, 0x00});
    writeStyleChanges(bytes, style);
    const qsizetype start = job.size();
    // resize() leaves the new bytes uninitialised, so the caller must fill the whole gap; the
    // returned pointer holds only until the job changes again.
    job.resize(start + bytes.size + size + 1);
    char *out = job.data() + start;
    std::memcpy(out, bytes.data, size_t(bytes.size));
    out[bytes.size + size] = '\n';
    return out + bytes.size;
}

QByteArray EscPosGenerator::feed(int lines) const {
    QByteArray out;
    appendFeed(out, lines);
    return out;
}

void EscPosGenerator::appendFeed(QByteArray &job, int lines) const {
    if (lines < 0 || lines > 255)
        return;
    appendBytes(job, {0x1B, 0x64, lines});
}

QByteArray EscPosGenerator::cut() const {
    QByteArray out(5, '\n');
    appendBytes(out, {0x1D, 0x56, 0x30});
    return out;
}

QByteArray EscPosGenerator::image(const QImage &source) { return raster(rasterizeLogo(source)); }

QByteArray EscPosGenerator::raster(const LogoRaster &raster) {
    QByteArray out;
    appendRaster(out, raster);
    return out;
}

void EscPosGenerator::appendRaster(QByteArray &job, const LogoRaster &raster) {
    const int bytesPerRow = raster.bytesPerRow();
    const int height = raster.height;
    appendStyleChanges(job, EscPosStyle::centered());
    // Both dimensions go low byte first: a height of 300 is sent as 0x2C, 0x01.
    appendBytes(job, {0x1D, 0x76, 0x30, 0x00, bytesPerRow & 0xFF, (bytesPerRow >> 8) & 0xFF,
                      height & 0xFF, (height >> 8) & 0xFF});
    job += raster.bits;
}

QByteArray EscPosGenerator::qrCode(const QString &data) {
    QByteArray out;
    appendQrCode(out, data);
    return out;
}

void EscPosGenerator::appendQrCode(QByteArray &job, const QString &data) {
    // Both checks run before the first append, so a throw leaves the job and the remembered style
    // as they were.
    for (const QChar character : data) {
        if (character.unicode() > 0xFF)
            throw EscPosError(QStringLiteral("QR data is not Latin-1"));
    }
    // The stored length also counts the bytes 0x31, 0x50, 0x30 in front of the payload: 300
    // characters give 303, sent as 0x2F, 0x01.
    const qsizetype storeLength = data.size() + 3;
    if (storeLength > 0xFFFF)
        throw EscPosError(QStringLiteral("QR data too long: %1 bytes").arg(data.size()));

    appendStyleChanges(job, EscPosStyle::centered());
    appendBytes(job, {0x1D, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x43, 0x03}); // module size 3
    appendBytes(job, {0x1D, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x45, 0x33}); // error correction H
    appendBytes(job, {0x1D, 0x28, 0x6B, int(storeLength & 0xFF), int((storeLength >> 8) & 0xFF),
                      0x31, 0x50, 0x30});
    const qsizetype start = job.size();
    job.resize(start + data.size());
    char *payload = job.data() + start;
    for (qsizetype i = 0; i < data.size(); ++i)
        payload[i] = char(data[i].unicode()); // Latin-1, checked above
    appendBytes(job, {0x1D, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x51, 0x30}); // print the symbol
}
