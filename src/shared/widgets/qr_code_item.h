#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

// A QR code of a text, drawn black on white in both themes: error correction level L, the
// smallest version that holds the text, and a quiet zone around it.
class QrCodeItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(qreal quietZone READ quietZone WRITE setQuietZone NOTIFY quietZoneChanged)
    // Modules per side (0 when the text could not be encoded).
    Q_PROPERTY(int modules READ modules NOTIFY textChanged)
public:
    explicit QrCodeItem(QQuickItem *parent = nullptr);

    QString text() const { return _text; }
    void setText(const QString &text);
    qreal quietZone() const { return _quietZone; }
    void setQuietZone(qreal zone);
    int modules() const { return _matrix.width(); }

    // One pixel per module, black on white; a null image when the text cannot be encoded.
    static QImage encode(const QString &text);

    void paint(QPainter *painter) override;

signals:
    void textChanged();
    void quietZoneChanged();

private:
    QString _text;
    qreal _quietZone = 10;
    QImage _matrix;
};
