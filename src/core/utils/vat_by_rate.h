#pragma once

#include <QList>

// How the till splits a bill's gross amounts into VAT and net, wherever it shows or prints its own
// figures (the checkout's preview, a receipt's VAT lines): the lines of one rate are summed first,
// that rate's VAT is rounded to the cent once, and its net is gross minus that VAT. So the rows of
// a bill always add up: net + every rate's VAT = gross, to the cent. The backends round the same
// way, so the booked subtotal and VAT on the receipt match the preview.
namespace VatByRate {

struct Share {
    double ratePercent = 0; // 0 or below: no VAT
    double gross = 0;       // rounded to the cent
    double vat = 0;         // rounded to the cent; 0 for a rate of 0 or below
    double net = 0;         // gross - vat
};

// Collects gross amounts per rate, rates in the order they first occur.
class Sums {
public:
    void add(double ratePercent, double gross);
    QList<Share> shares() const;

private:
    struct Entry {
        double ratePercent;
        double gross;
    };
    QList<Entry> _entries;
};

// The VAT held in `gross` at `ratePercent`, rounded to the cent (half away from zero).
double vatOf(double gross, double ratePercent);

// The rate in percent of a booked line that names none, from its `tax` t and its gross `total` g,
// not rounded: t / (g - t) * 100 when 0 < t < g (t is the line's VAT), t when t > 1 (a
// percentage), t * 100 when t > 0 (a fraction), else 0. Shared by the order detail's breakdown
// and the reprint, so that both give a line the same rate.
double rateFromTaxAndTotal(double tax, double total);

} // namespace VatByRate
