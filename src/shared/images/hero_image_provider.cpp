/*
 * Answers an image request from the store and scales the result to the size asked for; with the
 * store gone the image is null.
 */
#include "shared/images/hero_image_provider.h"

#include "core/services/hero_image_store.h"

HeroImageProvider::HeroImageProvider(HeroImageStore &store)
    : QQuickImageProvider(QQuickImageProvider::Image), _store(&store) {}

QImage HeroImageProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize) {
    QImage image = _store ? _store->image(id) : QImage();
    // Expanding fills the requested size and keeps the proportions: 400x200 asked for as 100x100
    // becomes 200x100.
    if (!image.isNull() && requestedSize.isValid())
        image = image.scaled(requestedSize, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    if (size)
        *size = image.size();
    return image;
}
