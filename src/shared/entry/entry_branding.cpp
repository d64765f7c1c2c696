/*
 * Fills the name and the hero image of an entry page in two steps. The name and the image address
 * are announced as soon as the settings arrive, the image source only once its fetch has
 * succeeded, so a page can know of an image before it can show it.
 */
#include "shared/entry/entry_branding.h"

#include "core/app_services.h"
#include "core/providers/company_settings_provider.h"
#include "core/utils/detached.h"
#include "core/utils/exception_text.h"
#include "core/utils/log.h"
#include "core/services/hero_image_store.h"

#include <QPointer>

EntryBranding::EntryBranding(AppServices &services, QString component, QObject *parent)
    : QObject(parent), _services(services), _component(std::move(component)) {}

QString EntryBranding::displayNameFor(const std::optional<QString> &companyName) {
    const QString trimmed = companyName.value_or(QString()).trimmed();
    return trimmed.isEmpty() ? fallbackName : trimmed;
}

void EntryBranding::load() { runDetached(_load(), _component.isEmpty() ? QStringLiteral("EntryBranding") : _component); }

QCoro::Task<> EntryBranding::_load() {
    // The page may be destroyed during either wait, so its members are touched afterwards only
    // when this pointer still holds.
    QPointer<EntryBranding> self(this);
    AppServices &services = _services;
    const std::optional<CompanySettings> settings = co_await services.companySettingsProvider().read();
    // Without settings nothing is announced and the fallback name stays.
    if (!self || !settings)
        co_return;
    const QString name = settings->companyName.value_or(QString()).trimmed();
    const QString hero = settings->heroImageUrl.value_or(QString());
    _companyName = name;
    _heroAddress = hero;
    emit changed();
    if (hero.isEmpty())
        co_return;
    try {
        co_await services.heroImages().fetch(hero);
    } catch (...) {
        // A failed fetch leaves the source as it was; an empty component keeps the failure out of
        // the log.
        if (self && !self->_component.isEmpty())
            Log::line(self->_component,
                      QStringLiteral("Hero image failed to load: ") + exceptionText(std::current_exception()));
        co_return;
    }
    if (!self)
        co_return;
    self->_heroSource = services.heroImages().sourceFor(hero);
    emit self->changed();
}
