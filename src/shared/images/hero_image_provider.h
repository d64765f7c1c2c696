#pragma once

#include <QPointer>
#include <QQuickImageProvider>

class HeroImageStore;

// Serves the images of a HeroImageStore to QML ("image://kpos/<id>").
class HeroImageProvider : public QQuickImageProvider {
public:
    explicit HeroImageProvider(HeroImageStore &store);
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

private:
    QPointer<HeroImageStore> _store;
};
