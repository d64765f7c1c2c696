#pragma once

#include <QObject>
#include <QString>

// Which local printers are connected in this run (not persisted; every start begins with none).
// The settings screen and the printer selection's automatic reconnect set the USB pair; the
// Bluetooth pair is only ever cleared. An empty device name means none.
class PrinterConnectionState : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool usbPrinterConnected READ usbPrinterConnected NOTIFY changed)
    Q_PROPERTY(QString usbPrinterDeviceName READ usbPrinterDeviceName NOTIFY changed)
    Q_PROPERTY(bool bluetoothPrinterConnected READ bluetoothPrinterConnected NOTIFY changed)
    Q_PROPERTY(QString bluetoothPrinterDeviceName READ bluetoothPrinterDeviceName NOTIFY changed)
public:
    using QObject::QObject;

    bool usbPrinterConnected() const { return _usbConnected; }
    QString usbPrinterDeviceName() const { return _usbDeviceName; }
    bool bluetoothPrinterConnected() const { return _bluetoothConnected; }
    QString bluetoothPrinterDeviceName() const { return _bluetoothDeviceName; }

    void setUsbPrinter(bool connected, const QString &deviceName);
    void setBluetoothPrinter(bool connected, const QString &deviceName);

signals:
    void changed();

private:
    bool _usbConnected = false;
    QString _usbDeviceName;
    bool _bluetoothConnected = false;
    QString _bluetoothDeviceName;
};
