#pragma once

#include "core/models/catalogue_data.h"
#include "core/models/pos_settings.h"
#include "core/services/document_printing.h"
#include "core/services/printing/kitchen_slip.h"
#include "core/services/printing/receipt_item.h"
#include "core/services/printing/slip_station.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// The kitchen and bar slips of one table, composed in one place for every road that prints them:
// the order screen's send, way back and pay step with their STORNO slips, and the checkout after
// payment. Here each line finds its station and each slip its title, time and table. A road
// passes what is its own: how it sorts its lines, whether its stations print at once, and its
// staff name; it tells a slip that did not print in its own way.
namespace StationSlips {

using Station = SlipStation::Station;

// An order's slips, or the slips that cancel printed units ("STORNO").
enum class Kind { order, cancellation };

// The title handed to the printer: "KÜCHE" and "THEKE", "*** STORNO KÜCHE ***" and
// "*** STORNO THEKE ***". It is not printed; a STORNO title makes the layout print its STORNO line.
QString title(Station station, Kind kind);

// The table line: the seat's name when the seat record is known (an empty name: no table line),
// else "Tisch " and the route's seat id.
QString tableName(const std::optional<QString> &seatName, const QString &routeSeatId);

// What every slip of the table carries besides its lines.
struct Header {
    QString staffName;
    QString tableName;
    bool showTableName = true; // false for a kiosk order
};

// One cart line as a slip shows it.
struct Line {
    QString productId;
    double tax = 0;   // the line's own rate: sorts it when the catalogue lacks its product
    ReceiptItem item; // the units the slip carries; none: the line is on no slip
};

// How a road sorts its lines onto the stations.
struct Sorting {
    SlipStation::Routing routing = SlipStation::Routing::barAtTwentyPercent;
    bool withDeposits = false; // a STORNO slip lists deposit articles, an order's slip never
};

// One station's slip and which of the lines given it carries.
struct Slip {
    Station station = Station::kitchen;
    KitchenSlip slip;
    QList<qsizetype> lines; // positions in the list of lines given
};

// The slips of `lines`, the kitchen's before the bar's; a station without lines has none. A line
// goes by its catalogue product's rate, else by its own; `now` is printed as local time.
QList<Slip> compose(const QList<Line> &lines, const CatalogueData *catalogue, const Header &header, Sorting sorting,
                    Kind kind, const QDateTime &now);

// Whether a road's stations print at the same time or one after the other, the kitchen first:
// the bar's slip starts once the kitchen's is past its hand-over (PrintInOrder), so a spooler
// follows both side by side while a network printer has printed the kitchen's first.
enum class StationOrder { sideBySide, kitchenThenBar };

// How one station's slip ended.
struct StationResult {
    Station station = Station::kitchen;
    KitchenSlip slip;
    BackendPrinterValues printer; // the station's printer in the POS settings; none: no address
    QList<qsizetype> lines;       // positions in the list of lines given
    SlipOutcome outcome = SlipOutcome::failed;
    // The printer that had the slip, as staff know it; empty when none was found.
    QString printerName{};
    // Not printed: why, when its printer said ("Bon ist nicht bereit: angehalten").
    QString reason{};

    // The slip should have printed and did not: its printer refused it or none was found. A
    // station without its printer in the settings prints nothing, and that is no failure.
    bool failed() const { return outcome == SlipOutcome::failed || outcome == SlipOutcome::noPrinter; }
};

// The order's slips of `lines` through each station's printer choice for the station's printer
// in `settings`, dated now by the printing clock. One result per station that has lines; a
// station without its printer in the settings prints nothing ("noStationPrinter"). Each slip is
// one job of `output` (the pay step's slips alone, or the payment's output with its drawer kick
// and receipt).
QCoro::Task<QList<StationResult>> printOrderSlips(PrintOutput output, POSSettings settings, QList<Line> lines,
                                                  const CatalogueData *catalogue, Header header,
                                                  SlipStation::Routing routing, StationOrder order);

} // namespace StationSlips
