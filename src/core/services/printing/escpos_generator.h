#pragma once

#include "core/services/printing/logo_raster.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QString>
#include <QStringView>
#include <initializer_list>
#include <stdexcept>

enum class EscPosAlign { left, center, right };

// The style of one printed line. Width and height are multiples of the normal size (1 to 8).
struct EscPosStyle {
    EscPosAlign align = EscPosAlign::left;
    bool bold = false;
    int width = 1;
    int height = 1;

    static EscPosStyle centered() { return EscPosStyle{EscPosAlign::center}; }
    bool operator==(const EscPosStyle &) const = default;
};

// A command the generator cannot produce (for instance QR data outside Latin-1).
class EscPosError : public std::runtime_error {
public:
    explicit EscPosError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// Writes the ESC/POS commands of our receipts for 80 mm paper. It remembers the alignment,
// emphasis and size it last set and writes a style command only where a line asks for something
// else, so the printer's state and the generator's must never drift apart: raw commands that the
// layouts put between operations do not change what the generator remembers.
//
// Each operation returns its bytes; the layouts append them to the job in order.
class EscPosGenerator {
public:
    // ESC @; the printer and the generator both return to left, normal size, not bold.
    QByteArray reset();
    // One line of already encoded text (see encodeTextWithEuro): position 0, the style changes,
    // 1C 2E, the text, LF.
    QByteArray text(const QByteArray &encodedText, const EscPosStyle &style = {});
    // ESC d n for 0..255 lines; anything else gives nothing.
    QByteArray feed(int lines) const;
    // Five LF, then a full cut.
    QByteArray cut() const;
    // A centred raster image (GS v 0): black where the grey value is below 128, rows padded
    // with white to whole bytes.
    QByteArray image(const QImage &image);
    // The same command for a logo already turned into dots.
    QByteArray raster(const LogoRaster &raster);
    // A centred QR code, module size 3, error correction H. Throws EscPosError when the data
    // is not Latin-1 or too long for one symbol command.
    QByteArray qrCode(const QString &data);

    // The same bytes as text(), raster() and qrCode(), appended straight to `job` (the customer
    // receipt builds its job in one buffer); `text` is encoded on the way. appendQrCode throws
    // before it appends anything.
    void appendText(QByteArray &job, QStringView text, const EscPosStyle &style = {});
    // The same for a line already encoded (writeEncodedText).
    void appendEncodedText(QByteArray &job, QByteArrayView encodedText, const EscPosStyle &style = {});
    void appendRaster(QByteArray &job, const LogoRaster &raster);
    void appendQrCode(QByteArray &job, const QString &data);
    void appendFeed(QByteArray &job, int lines) const;

    const EscPosStyle &rememberedStyle() const { return _remembered; }

private:
    // Room for a line's position reset and every style command (at most 15 bytes).
    struct StyleBytes {
        char data[16];
        qsizetype size = 0;
        void add(std::initializer_list<int> bytes) {
            for (const int byte : bytes)
                data[size++] = char(byte);
        }
    };
    void appendStyleChanges(QByteArray &out, const EscPosStyle &style);
    // Appends a line's commands and line feed to `job`, leaving `size` bytes between them for
    // its text: where they start.
    char *appendLineAround(QByteArray &job, qsizetype size, const EscPosStyle &style);
    void writeStyleChanges(StyleBytes &out, const EscPosStyle &style);
    EscPosStyle _remembered;
};
