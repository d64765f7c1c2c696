/*
 * Downloads backend images with the installation's headers and keeps them in memory for QML.
 * fetch() stores the decoded image under its address together with a generated id, sourceFor()
 * turns the address into a provider address holding that id, and image() finds the picture by the
 * id. imagesChanged tells listeners to ask sourceFor() again.
 */
#include "core/services/hero_image_store.h"

#include "core/config/api_config.h"
#include "core/network/api_client.h"
#include "core/network/network_transfer.h"

#include <QNetworkAccessManager>
#include <QPointer>
#include <stdexcept>

HeroImageStore::HeroImageStore(const ApiConfig &config, QObject *parent) : QObject(parent), _config(config) {}

QCoro::Task<> HeroImageStore::fetch(QString address) {
    if (_images.contains(address))
        co_return;
    // Made on the first fetch and owned by the store as its parent.
    if (!_network)
        _network = new QNetworkAccessManager(this);
    QNetworkRequest request{QUrl(address)};
    for (const auto &[name, value] : ApiClient::authHeaders(_config))
        request.setRawHeader(name, value);
    QPointer<HeroImageStore> self(this);
    const TransferResult result = co_await transfer(*_network, request, "GET", {}, {_limit, _limit, {}});
    // The store may be destroyed during the transfer, so no member may be touched before this
    // check.
    if (!self)
        throw std::runtime_error("image store gone");
    if (!result.reply)
        throw std::runtime_error(result.errorText.isEmpty() ? "connection failed" : result.errorText.toStdString());
    if (result.reply->statusCode != 200)
        throw std::runtime_error(QStringLiteral("HTTP status %1").arg(result.reply->statusCode).toStdString());
    const QImage image = QImage::fromData(result.reply->body);
    // Checked before the inserts, so the maps hold only data that decoded as an image.
    if (image.isNull())
        throw std::runtime_error("the reply is no image");
    _images.insert(address, image);
    // The first id is "hero/1". clear() does not reset the counter, so an image fetched later gets
    // a new address and QML cannot show a cached older picture for it.
    _ids.insert(address, QStringLiteral("hero/") + QString::number(++_nextId));
    emit imagesChanged();
}

QString HeroImageStore::sourceFor(const QString &address) const {
    const auto it = _ids.constFind(address);
    return it == _ids.constEnd() ? QString() : QStringLiteral("image://kpos/") + *it;
}

QImage HeroImageStore::image(const QString &id) const {
    // The ids are the map's values, so finding one takes a walk through the map; an unknown id
    // gives a null image.
    for (auto it = _ids.constBegin(); it != _ids.constEnd(); ++it) {
        if (*it == id)
            return _images.value(it.key());
    }
    return {};
}

void HeroImageStore::clear() {
    _images.clear();
    _ids.clear();
    emit imagesChanged();
}
