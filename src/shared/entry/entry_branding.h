#pragma once

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class AppServices;

// What the entry pages (login, branch and staff selection) show of the business: its name and
// its hero image. Both come from the company settings; while they load or when they fail, the
// pages show "Kelvarion POS" and no image. The image is fetched in C++ with the backend's headers.
class EntryBranding : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Component of an entry screen's state")
    Q_PROPERTY(QString displayName READ displayName NOTIFY changed)
    Q_PROPERTY(QString companyName READ companyName NOTIFY changed)
    Q_PROPERTY(bool hasHeroImage READ hasHeroImage NOTIFY changed)
    Q_PROPERTY(QString heroSource READ heroSource NOTIFY changed)
public:
    static inline const QString fallbackName = QStringLiteral("Kelvarion POS");

    // `component` names the page in the console line of a hero image that fails to load (none:
    // the failure is not logged).
    EntryBranding(AppServices &services, QString component, QObject *parent = nullptr);

    // Reads the company settings (cached for the run) and fetches the hero image.
    void load();

    // The trimmed company name, or "Kelvarion POS" when it is empty or there are no settings.
    QString displayName() const { return _companyName.isEmpty() ? fallbackName : _companyName; }
    QString companyName() const { return _companyName; }
    // The settings name an image (a non-empty address), whether or not it has arrived.
    bool hasHeroImage() const { return !_heroAddress.isEmpty(); }
    QString heroSource() const { return _heroSource; }

    static QString displayNameFor(const std::optional<QString> &companyName);

signals:
    void changed();

private:
    QCoro::Task<> _load();

    AppServices &_services;
    QString _component;
    QString _companyName;
    QString _heroAddress;
    QString _heroSource;
};
