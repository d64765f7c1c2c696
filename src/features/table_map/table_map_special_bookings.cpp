// The table map of a branch whose sections are all special bookings (the start screen and its
// selection dialog), and the "Sonderbuchungen" tab's cards.
#include "features/table_map/table_map_screen_state.h"

#include "core/app_services.h"
#include "core/dialogs/dialog_service.h"
#include "core/utils/bidi_text.h"
#include "features/table_map/seat_occupancy.h"
#include "features/table_map/special_bookings.h"
#include "features/table_map/special_bookings_dialog_state.h"

#include <QPointer>
#include <QVariantMap>

namespace {
const QString tableMapSpecialBookingsComponent = QStringLiteral("TableMapScreen");
} // namespace

void TableMapScreenState::showSpecialBookingsDialog() {
    runTask(_showSpecialBookingsDialog(), tableMapSpecialBookingsComponent);
}

// The dialog answers with a seat id, or with no value when nothing was chosen, in which case the
// map stays where it is.
QCoro::Task<> TableMapScreenState::_showSpecialBookingsDialog() {
    if (!active())
        co_return;
    // The screen can be destroyed while the dialog is open, so after the wait this guard is tested
    // before any member is touched.
    QPointer<TableMapScreenState> self(this);
    std::unique_ptr<DialogState> dialog =
        std::make_unique<SpecialBookingsDialogState>(specialSeats());
    const std::optional<QVariant> seatId = co_await services().dialogs().open(std::move(dialog));
    if (seatId && self && self->active())
        go(SpecialBookings::dialogRoute(_branchId, seatId->toString()));
}

// A card leads to the list route of its seat, whereas a choice in the dialog takes the dialog
// route.
void TableMapScreenState::openSpecialBookingSeat(const QString &seatId) {
    if (active())
        go(SpecialBookings::listRoute(_branchId, seatId));
}

// Offers the active seats of the first section only, in the order of the map data. With sections A
// and B and the seats a1 (active), a2 (inactive) and b1 (active), the dialog gets just a1. Without
// data or sections the list is empty.
QVariantList TableMapScreenState::specialSeats() const {
    QVariantList list;
    if (!_data || _data->sections.isEmpty())
        return list;
    const QString firstSection = _data->sections.first().id;
    for (const Seat &seat : _data->seats) {
        if (seat.section != firstSection || !seat.active)
            continue;
        const SpecialBookings::Look look = SpecialBookings::dialogLook(seat.id);
        list.append(QVariantMap{{QStringLiteral("id"), seat.id},
                                {QStringLiteral("name"), withoutBidiControls(seat.name)},
                                {QStringLiteral("colour"), look.color},
                                {QStringLiteral("icon"), look.icon}});
    }
    return list;
}

// Builds one card for each seat the map currently shows. Unlike specialSeats(), it does not filter
// by the active flag itself.
QVariantList TableMapScreenState::buildSpecialBookingCards() const {
    QVariantList list;
    // Under another kind of section the list is empty, so the next update also clears the cards of
    // a tab that was left.
    if (!_data || currentSectionKind() != QLatin1String("specialBookings"))
        return list;
    for (const Seat &seat : _mapView.currentSeats) {
        const SpecialBookings::Look look = SpecialBookings::listLook(seat.id);
        const Cart *cart = SeatOccupancy::activeCartForSeat(seat.id, *_data);
        // A seat is occupied as soon as a cart is found. Two lines with quantities 3 and 1 read "2
        // Artikel im Warenkorb", and a free seat gets an empty text.
        const bool occupied = cart != nullptr;
        // The number of lines, whatever their quantities.
        const QString items = occupied && cart ? QString::number(cart->items.size()) + QStringLiteral(" Artikel im Warenkorb")
                                               : QString();
        list.append(QVariantMap{{QStringLiteral("id"), seat.id},
                                {QStringLiteral("name"), withoutBidiControls(seat.name)},
                                {QStringLiteral("colour"), look.color},
                                {QStringLiteral("icon"), look.icon},
                                {QStringLiteral("occupied"), occupied},
                                {QStringLiteral("itemsText"), items}});
    }
    return list;
}

// The lists are compared by content, so a changed name, look, occupancy or item text is enough to
// publish the new one.
void TableMapScreenState::updateSpecialBookingCards() {
    QVariantList cards = buildSpecialBookingCards();
    if (cards == _specialBookingCards)
        return; // every poll rebuilds the map: an equal list must not scroll the list back up
    // The member is replaced before the signal, so whoever reads the cards in response gets the
    // new list.
    _specialBookingCards = std::move(cards);
    emit specialBookingCardsChanged();
}
