// Demo backend: a plain receipt page for the links a guest gets, the checkout's QR link to the
// receipt portal and the order history's digital receipt link. Both name an invoice by number and
// hash; the page shows the stored invoice only when both match. Every value from the state is
// escaped; nothing of the link's payload is followed (its server address is not fetched).
#include "demo_ids.h"
#include "demo_routes.h"
#include "fake_backend.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QMap>

namespace {

QString portalHtml(const QString &text) { return text.toHtmlEscaped(); }

// Rounds through demoCents before formatting, and the Austrian locale gives a decimal comma with
// two digits, so 12.5 reads "12,50 €". The result goes into the page without portalHtml, since it
// holds only a formatted number and the sign.
QString portalEuro(double amount) {
    return QLocale(QLocale::German, QLocale::Austria).toString(demoCents(amount), 'f', 2) + QStringLiteral(" €");
}

// Returns the whole stored order as the invoice, or an empty object that receiptPage turns into
// the 404 page.
QJsonObject portalInvoice(const QJsonObject &state, const QString &number, const QString &hash) {
    // An order without a receiptHash reads as an empty string, so without this check an empty hash
    // from the link would match it. The same holds for the number.
    if (number.isEmpty() || hash.isEmpty())
        return {};
    for (const QJsonValue &order : state.value(QStringLiteral("orders")).toArray()) {
        if (order[QStringLiteral("invoiceNumber")].toString() == number &&
            order[QStringLiteral("receiptHash")].toString() == hash)
            return order.toObject();
    }
    return {};
}

// Escapes the title itself but inserts the body as it is, because the body carries markup. Whoever
// builds a body must therefore pass each text through portalHtml first, while a title is handed
// over unescaped.
QByteArray portalPage(const QString &title, const QString &body) {
    return (QStringLiteral("<!DOCTYPE html>\n<html lang=\"de\"><head><meta charset=\"utf-8\">"
                           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                           "<title>") +
            portalHtml(title) +
            QStringLiteral("</title><style>body{font-family:sans-serif;max-width:26em;margin:1em auto;padding:0 1em}"
                           "table{width:100%;border-collapse:collapse}td{padding:.2em 0;vertical-align:top}"
                           "td.n{text-align:right;white-space:nowrap}tr.sum td{border-top:1px solid #444;font-weight:bold}"
                           ".muted{color:#666;font-size:.9em}</style></head><body>\n") +
            body + QStringLiteral("\n</body></html>\n"))
        .toUtf8();
}

// The one answer for a broken link, an unknown number and a wrong hash, so the page does not tell
// which of them it was.
FakeResponse portalNotFound() {
    return FakeResponse::bytes(portalPage(QStringLiteral("Beleg nicht gefunden"),
                                          QStringLiteral("<h1>Beleg nicht gefunden</h1><p>Der Link ist unvollständig "
                                                         "oder gehört zu keinem Beleg dieses Betriebs.</p>")),
                               "text/html; charset=utf-8", 404);
}

// Brings both ways of storing a rate to percent: 0.2 becomes 20, while 20 and 0 stay as they are.
// Exactly 1 still counts as a fraction and gives 100. The special bookings store fractions, so
// their lines depend on this.
double portalRate(const QJsonObject &line) {
    const double rate = line.value(QStringLiteral("taxRate")).toDouble();
    return rate > 0 && rate <= 1 ? rate * 100 : rate;
}

// Builds the body from top to bottom in one string: company, invoice head, lines, sums, payment
// and footer. Texts from the state go through portalHtml and amounts through portalEuro, which is
// what portalPage relies on.
QString receiptBody(const QJsonObject &state, const QJsonObject &invoice) {
    const QJsonObject company = state.value(QStringLiteral("company")).toObject();
    QString html = QStringLiteral("<h1>") + portalHtml(demoText(company, "companyName")) + QStringLiteral("</h1><p>") +
                   portalHtml(demoText(company, "street")) + QStringLiteral("<br>") +
                   portalHtml(demoText(company, "zip") + QLatin1Char(' ') + demoText(company, "city"));
    if (!demoText(company, "vatId").isEmpty())
        html += QStringLiteral("<br>UID: ") + portalHtml(demoText(company, "vatId"));
    // The stored time is turned into local time for the guest. A text that does not parse gives an
    // invalid date, which prints as nothing, and the rest of the line still appears.
    const QDateTime created = QDateTime::fromString(demoText(invoice, "createdAt"), Qt::ISODateWithMs);
    html += QStringLiteral("</p><h2>Rechnung ") +
            portalHtml(demoText(invoice, "invoicePrefix") + demoText(invoice, "invoiceNumber")) +
            QStringLiteral("</h2><p class=\"muted\">") +
            portalHtml(created.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm"))) + QStringLiteral(" · ") +
            portalHtml(demoText(invoice, "seatName")) + QStringLiteral(" · ") +
            portalHtml(demoText(invoice, "staffName")) + QStringLiteral("</p>");
    // A cancelled invoice stays reachable by its link and keeps its figures; only this mark sets
    // it apart.
    if (invoice.value(QStringLiteral("isCanceled")).toBool())
        html += QStringLiteral("<p><strong>Storniert</strong></p>");

    html += QStringLiteral("<table>");
    // Tax summed by percent rate. A new key starts at 0 and the map keeps its keys sorted, so the
    // rows come out from the lowest rate to the highest. Two lines at 20 % with 1.50 and 0.50 tax
    // give one row of 2,00 €.
    QMap<double, double> vatByRate;
    for (const QJsonValue &value : invoice.value(QStringLiteral("items")).toArray()) {
        const QJsonObject line = value.toObject();
        // A line without a quantity counts as one piece.
        html += QStringLiteral("<tr><td>") + QString::number(line.value(QStringLiteral("quantity")).toInt(1)) +
                QStringLiteral(" × ") + portalHtml(demoText(line, "productName"));
        for (const QJsonValue &modifier : line.value(QStringLiteral("modifiers")).toArray())
            html += QStringLiteral("<br><span class=\"muted\">+ ") +
                    portalHtml(modifier[QStringLiteral("name")].toString()) + QStringLiteral("</span>");
        html += QStringLiteral("</td><td class=\"n\">") + portalEuro(line.value(QStringLiteral("total")).toDouble()) +
                QStringLiteral("</td></tr>");
        // Voucher lines are listed above but kept out of the tax rows, so the receipt of a voucher
        // sale shows no row for 0 %.
        if (!line.value(QStringLiteral("isVoucher")).toBool())
            vatByRate[portalRate(line)] += line.value(QStringLiteral("tax")).toDouble();
    }
    // Total and net are the stored figures of the invoice and are not added up from the lines;
    // only the tax rows are summed here.
    html += QStringLiteral("<tr class=\"sum\"><td>Summe</td><td class=\"n\">") +
            portalEuro(invoice.value(QStringLiteral("total")).toDouble()) + QStringLiteral("</td></tr>");
    // Only %1 is a place marker for arg; the lone percent sign after it is followed by no digit
    // and stays in the text.
    for (auto it = vatByRate.cbegin(); it != vatByRate.cend(); ++it)
        html += QStringLiteral("<tr class=\"muted\"><td>davon MwSt %1 %</td><td class=\"n\">").arg(it.key()) +
                portalEuro(it.value()) + QStringLiteral("</td></tr>");
    html += QStringLiteral("<tr class=\"muted\"><td>Netto</td><td class=\"n\">") +
            portalEuro(invoice.value(QStringLiteral("subtotal")).toDouble()) + QStringLiteral("</td></tr></table>");

    // A split payment names each method with its share, such as "Bar 10,00 € + Karte 5,00 €".
    // Without splits the invoice's single method is printed with no amount, as the total already
    // stands in the table.
    const QJsonArray splits = invoice.value(QStringLiteral("paymentSplits")).toArray();
    html += QStringLiteral("<p>Zahlungsart: ");
    if (splits.isEmpty()) {
        html += portalHtml(demoText(invoice, "paymentMethod"));
    } else {
        QStringList parts;
        for (const QJsonValue &split : splits)
            parts.append(portalHtml(split[QStringLiteral("paymentMethod")].toString()) + QLatin1Char(' ') +
                         portalEuro(split[QStringLiteral("amount")].toDouble()));
        html += parts.join(QStringLiteral(" + "));
    }
    html += QStringLiteral("</p>");
    const QString footer = demoText(state.value(QStringLiteral("companySettings")).toObject(), "receiptFooterText");
    if (!footer.isEmpty())
        html += QStringLiteral("<p class=\"muted\">") + portalHtml(footer) + QStringLiteral("</p>");
    return html;
}

// Both routes end here, so the match of number and hash is made in one place. The number goes into
// the title unescaped because portalPage escapes it.
FakeResponse receiptPage(const QJsonObject &state, const QString &number, const QString &hash) {
    const QJsonObject invoice = portalInvoice(state, number, hash);
    if (invoice.isEmpty())
        return portalNotFound();
    return FakeResponse::bytes(portalPage(QStringLiteral("Rechnung ") + number, receiptBody(state, invoice)),
                               "text/html; charset=utf-8");
}

} // namespace

// The handlers keep a reference to the backend and read its state at each request, so an invoice
// added later is found too. The backend must outlive its routes.
void installReceiptPortalRoutes(FakeBackend &backend) {
    backend.allowWithoutToken(QStringLiteral("/portal/receipt"));
    backend.route("GET", QStringLiteral("/portal/receipt"), [&backend](const FakeRequest &request) {
        // FullyDecoded undoes percent escapes, such as %3D for a padding sign, before the Base64
        // step. Latin-1 is enough because the Base64 alphabet is plain ASCII.
        const QByteArray payload = request.query.queryItemValue(QStringLiteral("p"), QUrl::FullyDecoded).toLatin1();
        // Without the abort option Qt skips characters outside the alphabet and decodes the rest;
        // with it, such a payload fails as a whole and the result tests false.
        const auto decoded = QByteArray::fromBase64Encoding(
            payload, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
        // Bad Base64, bad JSON and JSON that is not an object all end as an empty object. Number
        // and hash are then missing, and the guest gets the 404 page.
        const QJsonObject link = decoded ? QJsonDocument::fromJson(*decoded).object() : QJsonObject();
        return receiptPage(backend.state(), demoText(link, "invoice"), demoText(link, "hash"));
    });
    backend.allowWithoutToken(QStringLiteral("/receipt/:number/:hash"));
    // The order history's form of the link: number and hash stand in the path in plain text, so
    // there is nothing to decode.
    backend.route("GET", QStringLiteral("/receipt/:number/:hash"), [&backend](const FakeRequest &request) {
        return receiptPage(backend.state(), request.params.value(QStringLiteral("number")),
                           request.params.value(QStringLiteral("hash")));
    });
}
