/*
 * Turns a text into a bitmap with one pixel per module whenever the text changes, and paints that
 * bitmap as squares scaled to the item. Painting reads just the kept bitmap, so a new size or
 * quiet zone does not encode again. An empty text or a failed encoding leaves a null bitmap, which
 * paints as a plain white area.
 */
#include "shared/widgets/qr_code_item.h"

#include <QPainter>
#include <algorithm>
#include <qrencode.h>

QrCodeItem::QrCodeItem(QQuickItem *parent) : QQuickPaintedItem(parent) {
    setImplicitSize(240, 240);
    setAntialiasing(false);
}

void QrCodeItem::setText(const QString &text) {
    if (_text == text)
        return;
    _text = text;
    // Replaced before the signal goes out, because `modules` also notifies through textChanged and
    // reads the new matrix.
    _matrix = encode(text);
    emit textChanged();
    update();
}

void QrCodeItem::setQuietZone(qreal zone) {
    if (qFuzzyCompare(_quietZone, zone))
        return;
    _quietZone = zone;
    emit quietZoneChanged();
    update();
}

QImage QrCodeItem::encode(const QString &text) {
    if (text.isEmpty())
        return {};
    const QByteArray utf8 = text.toUtf8();
    // Version 0: the smallest that holds the text.
    QRcode *code = QRcode_encodeString8bit(utf8.constData(), 0, QR_ECLEVEL_L);
    if (!code)
        return {};
    QImage image(code->width, code->width, QImage::Format_Mono);
    image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    for (int y = 0; y < code->width; ++y) {
        // The lowest bit of a module's byte is its colour; the other bits describe its role and
        // are masked off.
        for (int x = 0; x < code->width; ++x)
            image.setPixel(x, y, (code->data[y * code->width + x] & 1) ? 1 : 0);
    }
    QRcode_free(code);
    return image;
}

void QrCodeItem::paint(QPainter *painter) {
    const QRectF area = boundingRect();
    painter->fillRect(area, Qt::white);
    if (_matrix.isNull())
        return;
    const QRectF inner = area.adjusted(_quietZone, _quietZone, -_quietZone, -_quietZone);
    // Item 240 by 240, quiet zone 10, 21 modules: 220 / 21 gives squares of about 10.48.
    const qreal module = std::min(inner.width(), inner.height()) / _matrix.width();
    const QPointF origin(inner.x() + (inner.width() - module * _matrix.width()) / 2,
                         inner.y() + (inner.height() - module * _matrix.width()) / 2);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::black);
    for (int y = 0; y < _matrix.height(); ++y) {
        for (int x = 0; x < _matrix.width(); ++x) {
            if (_matrix.pixelIndex(x, y) == 1)
                painter->drawRect(QRectF(origin.x() + x * module, origin.y() + y * module, module, module));
        }
    }
}
