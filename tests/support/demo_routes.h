#pragma once

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

class FakeBackend;

// Registers every endpoint of the demo backend on `backend`, working on its state (seeded from
// the fixtures). Each area of the backend has its own file; this calls them all.
void installDemoRoutes(FakeBackend &backend);

void installSettingsRoutes(FakeBackend &backend);
void installCheckoutRoutes(FakeBackend &backend);
void installCustomerRoutes(FakeBackend &backend);
// A created customer's seat in every customer section (state "seats"), named after the customer.
void addCustomerSeat(QJsonObject &state, const QString &customerId, const QJsonObject &customer);
// Areas of the demo backend.
void installAuthRoutes(FakeBackend &backend); // "/api/pos/login", "/api/pos/me"
// GET /api/pos/catalog: the demo business's catalogue (state "catalog").
void installCatalogueRoutes(FakeBackend &backend);
// The open carts, one per seat, in state "carts": GET/POST/PUT /api/pos/cart,
// POST /api/pos/cart/clear-seat and POST /api/pos/cart-operations (transfer and split: a key
// seen before is answered as the first time, state "cartOperations" remembers the answers; only
// then a key naming another version than the source cart's "updatedAt" is refused with 409).
void installCartRoutes(FakeBackend &backend);
// POST and DELETE /api/pos/seat-presence: who has which seat open (state "seatPresence"); a
// presence not renewed within 15 seconds lapses.
void installSeatPresenceRoutes(FakeBackend &backend);
// GET /api/pos/bonier-protokoll?seatId&activeOnly&sinceLastClosing&branchId: the seat's log entries
// (state "bonierProtokoll") that the cart and checkout routes record as they run, newest first;
// activeOnly keeps the open carts' entries, sinceLastClosing those after the newest closing.
void installBonierProtokollRoutes(FakeBackend &backend);
// One log entry for `cart` (its id, seat and staff member) with these items.
void recordBonierEntry(QJsonObject &state, const QJsonObject &cart, const QString &action, const QJsonArray &items,
                       const QJsonObject &metadata = {});
// The entries a save of a cart makes: lines added, changed or removed, units newly printed with
// the status "checkout" (a send), or the cart emptied.
void recordBonierCartChange(QJsonObject &state, const QJsonObject &before, const QJsonObject &after,
                            const QString &status);
void installPrintingRoutes(FakeBackend &backend); // "/api/pos/company-logo"
// POST /api/pos/time-tracking/clock-in and clock-out: the staff's time entries (state
// "timeEntries"), at most one open per staff member.
void installTimeTrackingRoutes(FakeBackend &backend);
void installPrinterSelectionRoutes(FakeBackend &backend);
// The receipt printer of a branch record: its own "printer", else the demo's at 127.0.0.1:9100.
QJsonObject demoBranchPrinter(const QJsonObject &branch);
// The branch as every reply that names it carries it (branch details, checkout, stored invoices,
// map data): its "name", its own "address" (street and number), "zip", "city" and "phone", each
// the business's where the branch record has none, and the business's VAT id as "uid". One
// source, so that a receipt never prints two addresses or a VAT id of another country.
QJsonObject demoBranchAddress(const QJsonObject &state, const QJsonObject &branch);
// GET /api/pos/staff/:branch: the staff of a branch (state "staff").
void installStaffRoutes(FakeBackend &backend);
// GET /api/pos/pre-orders/due (slots due within the lead time, not yet printed) and
// POST /api/pos/pre-orders/:id/mark-printed (state "preOrders", "preOrderAutoPrint").
void installPreOrderRoutes(FakeBackend &backend);
// The map's pre-order seats (fixture "mapPreOrderSeats", moved with the demo's open carts) and
// POST /api/pos/pre-orders/load-to-cart: a pre-order's items copied once into the cart of its
// table or customer (state "preOrderCartLoads").
void installPreOrderCartRoutes(FakeBackend &backend);
// GET /api/pos/map-data: branch, sections, seats, open carts, staff and wall lines of a branch,
// built from the live state; POST /api/pos/monitor/complete marks every line of a cart accepted.
void installMapRoutes(FakeBackend &backend);
// GET /api/zvt/settings[?vendor=...]: the ZVT terminal settings per vendor (state
// "zvtSettings": "default", "hobex", "global-payments"); 404 for a vendor without settings.
void installZvtRoutes(FakeBackend &backend);
// GET /api/viva/settings and /api/sumup/settings (state "vivaSettings", "sumUpSettings"; 404
// without them) and the setters that replace them.
void installVivaAndSumUpRoutes(FakeBackend &backend);
void setVivaSettings(FakeBackend &backend, const QJsonObject &settings);
void setSumUpSettings(FakeBackend &backend, const QJsonObject &settings);
// Replaces the settings of one vendor ("default" for the plain request).
void setZvtSettings(FakeBackend &backend, const QString &vendor, const QJsonObject &settings);
// Points a vendor's settings at a terminal on 127.0.0.1.
void pointZvtSettingsAt(FakeBackend &backend, const QString &vendor, quint16 port);
// GET /api/pos/closing/<branch>/<date> (live figures of the invoices no stored closing includes),
// GET /api/pos/turnover/<id> and /api/pos/turnover/history/<branch> (state "turnovers").
void installClosingRoutes(FakeBackend &backend);
// The figures a closing of these invoices has; shared with the creation of closings.
QJsonObject demoLiveClosing(const QJsonObject &state, const QString &branchId, const QDate &date);
QJsonArray demoOpenOrders(const QJsonObject &state, const QString &branchId, const QDate &date);
QJsonObject demoStoredClosing(const QJsonObject &state, const QJsonObject &turnover);

// The demo business: the test kit's fixtures with the demo's own data (the JSON files of
// `dataFolder`, whose top-level keys replace the fixtures') laid over them; its invoices moved to
// the day of `now` and signed, its pre-orders and open carts moved to `now`. False when a data
// file cannot be read.
bool loadDemoBusiness(FakeBackend &backend, const QString &dataFolder, const QDateTime &now);
// Moves the fixtures' orders and stored closings by whole days so that their "demoDatesDay" is
// `today` (the demo's start); tests keep the dates as written.
void anchorDemoDates(FakeBackend &backend, const QDate &today);
// Moves the open carts' times so that the fixtures' "demoCartsNow" is `now`: the demo's tables
// have been waiting believable times (minutes to a few hours) whenever it starts.
void anchorDemoCarts(FakeBackend &backend, const QDateTime &now);
// Moves the pre-orders' times ("preOrders", "scheduledFor") by as much as anchorDemoCarts will
// move the open carts, so that some fall due around the demo's start and one later; call it
// before anchorDemoCarts. Tests keep the times as written.
void anchorDemoPreOrders(FakeBackend &backend, const QDateTime &now);
// Keeps the pre-order slots already printed in `file` across restarts of the demo: marks the
// slots the file names printed again, then writes the file anew after every mark-printed report.
// False when the file exists but cannot be read.
bool keepPrintedPreOrders(FakeBackend &backend, const QString &file);
// GET /api/pos/shift-closure/history/<branch> and /api/pos/shift-closure/<id>, POST
// /api/pos/shift-closure/create (state "shiftClosures": the chosen staff's invoices each closure
// includes).
void installShiftClosureRoutes(FakeBackend &backend);
// POST /api/pos/special-order (state "specialOrders") and POST /api/pos/voucher/sell: a sold
// voucher joins state "vouchers", which the checkout's voucher routes use (sales in "voucherSales").
void installSpecialSaleRoutes(FakeBackend &backend);
// POST /api/expenses/add: the recorded expenses (state "expenses").
void installExpenseRoutes(FakeBackend &backend);
// GET /api/pos/order/<id> (the stored invoice with its branch's receipt printer) and POST
// /api/pos/orders/cancel, /restore (cancels and opens the seat's cart again) and /change-payment
// (state "orders").
void installOrderHistoryRoutes(FakeBackend &backend);
// The code a receipt's QR code carries ("qrCodeData") when the state names the business's cash
// register ("cashRegisterId"): the fields of a signed receipt code, with check values that are
// plain hashes (no key signs them). Empty without a register.
QString demoReceiptSignature(const QJsonObject &state, const QJsonObject &invoice);
// Gives every stored invoice without a "qrCodeData" its code (no change without a register).
void signDemoInvoices(QJsonObject &state);
// Demo only: the receipt portal that the checkout's QR link opens (GET /portal/receipt?p=, the
// link's payload naming invoice number and hash) and the digital receipt link of the order history
// (GET /receipt/<number>/<hash>): a plain HTML page of the stored invoice, without a token.
void installReceiptPortalRoutes(FakeBackend &backend);
// Demo only, no request of the real backend: POST /api/demo/qr-order {"seatId" ("/seat/t4"),
// "productId" ("p-cola"), "quantity" (1)} orders as a guest through the table's QR code: it raises
// the seat's QR line of that product or adds one ("orderedViaQR", nothing printed), opening a
// cart when the seat has none.
void installQrOrderDemoRoutes(FakeBackend &backend);
