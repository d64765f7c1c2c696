// The table map's header (the staff member's avatar and the company logo) and the layout by
// width that QML asks for.
#include "features/table_map/table_map_screen_state.h"

#include "core/app_services.h"
#include "core/config/api_config.h"
#include "core/providers/company_settings_provider.h"
#include "core/providers/current_staff_provider.h"
#include "core/services/hero_image_store.h"
#include "core/utils/exception_text.h"
#include "core/utils/log.h"
#include "features/table_map/map_header.h"
#include "features/table_map/map_layout.h"

#include <QPointer>
#include <QVariantMap>

namespace {
const QString tableMapHeaderComponent = QStringLiteral("TableMapScreen");
} // namespace

// services() is reached only when bound; until then a fixed placeholder stands in, as in
// staffName().
QString TableMapScreenState::avatarInitials() const {
    return isBound() ? avatarTexts(services().currentStaff().value()).initials : QStringLiteral("...");
}

QString TableMapScreenState::staffName() const {
    return isBound() ? avatarTexts(services().currentStaff().value()).name : QStringLiteral("Laden...");
}

// Copies the computed header layout into a map because QML reads the values by key; the keys must
// stay in step with the QML.
QVariantMap TableMapScreenState::headerLayout(double screenWidth) {
    const MapLayout::Header header = MapLayout::header(screenWidth);
    return {{QStringLiteral("name"), header.name},
            {QStringLiteral("logo"), header.logo},
            {QStringLiteral("viewButtons"), header.viewButtons},
            {QStringLiteral("planButton"), header.planButton}};
}

QString TableMapScreenState::bodyLayout(double availableWidth, const QString &viewMode) {
    return MapLayout::body(availableWidth, viewMode);
}

QVariantMap TableMapScreenState::gridLayout(double areaWidth) {
    const MapLayout::Grid grid = MapLayout::grid(areaWidth);
    return {{QStringLiteral("columns"), grid.columns},     {QStringLiteral("spacing"), grid.spacing},
            {QStringLiteral("compact"), grid.compact},     {QStringLiteral("nameSize"), grid.nameSize},
            {QStringLiteral("statusSize"), grid.statusSize}, {QStringLiteral("durationSize"), grid.durationSize}};
}

bool TableMapScreenState::showsFloorPlan(double areaWidth, const QString &viewMode, bool hasFloorPlan) {
    return MapLayout::showsFloorPlan(areaWidth, viewMode, hasFloorPlan);
}

// Starts the logo load at most once. Before binding it only notes the wish in _logoWanted and
// leaves _logoRequested false, so a later call can still start the load.
void TableMapScreenState::loadLogo() {
    if (!isBound()) {
        _logoWanted = true;
        return;
    }
    if (_left || _logoRequested)
        return;
    // Set before the task starts, so a call made while the load is suspended returns above.
    // Neither this method nor _loadLogo() clears it, so a failed load is not repeated by calling
    // again.
    _logoRequested = true;
    runTask(_loadLogo(), tableMapHeaderComponent);
}

// Moves _logoState from "loading" to "image" or "placeholder", with headerChanged after each step.
// The screen may be destroyed during either co_await, so members are touched only after self has
// been checked again.
QCoro::Task<> TableMapScreenState::_loadLogo() {
    QPointer<TableMapScreenState> self(this);
    // Fetched before the first suspension, since services() is a member call and this object may
    // be gone afterwards.
    AppServices &app = services();
    const std::optional<CompanySettings> settings = co_await app.companySettingsProvider().read();
    // The order matters: self first, then the settings before they are dereferenced. A missing and
    // an empty logo URL count alike, and the state stays as it was.
    if (!self || !settings || settings->logoUrl.value_or(QString()).isEmpty())
        co_return; // no logo to show
    // logoUrl only decides whether there is a logo; the address itself is built from the API's
    // base URL.
    const QString address = companyLogoAddress(app.apiConfig().baseUrl());
    self->_logoState = QStringLiteral("loading");
    emit self->headerChanged();
    try {
        co_await app.heroImages().fetch(address);
    } catch (...) {
        // Uses no member, so the failure is logged even when the screen is already gone.
        Log::line(tableMapHeaderComponent, QStringLiteral("Logo load error: ") + exceptionText(std::current_exception()));
        if (self) {
            self->_logoState = QStringLiteral("placeholder");
            emit self->headerChanged();
        }
        co_return;
    }
    if (!self)
        co_return;
    // Source and state are both set before the signal, so bindings that re-read on headerChanged
    // find the image's source together with "image".
    self->_logoSource = app.heroImages().sourceFor(address);
    self->_logoState = QStringLiteral("image");
    emit self->headerChanged();
}
