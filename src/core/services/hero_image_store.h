#pragma once

#include <QCoroTask>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <chrono>

class ApiConfig;
class QNetworkAccessManager;

// Images of the backend that need the installation's headers (the hero image of the entry
// pages). QML cannot send headers, and the token must never reach it: the image is fetched here
// and QML shows it through the "kpos" image provider by the address sourceFor() gives.
class HeroImageStore : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by AppServices")
public:
    static constexpr std::chrono::milliseconds defaultLimit{30000};

    explicit HeroImageStore(const ApiConfig &config, QObject *parent = nullptr);

    // Fetches the image at `address` with the backend's headers, once per address; later calls
    // share the first one's result. Throws with the failure's text when the image cannot be had.
    QCoro::Task<> fetch(QString address);
    // The "image://kpos/..." address of a fetched image, empty when there is none (yet).
    Q_INVOKABLE QString sourceFor(const QString &address) const;
    QImage image(const QString &id) const;
    bool has(const QString &address) const { return _images.contains(address); }

    // A change of server: the old server's images go.
    void clear();

signals:
    void imagesChanged();

private:
    const ApiConfig &_config;
    QNetworkAccessManager *_network = nullptr;
    QHash<QString, QImage> _images;     // by address
    QHash<QString, QString> _ids;       // address -> provider id
    QHash<QString, QString> _failures;  // address -> failure text
    int _nextId = 0;
    std::chrono::milliseconds _limit = defaultLimit;
};
