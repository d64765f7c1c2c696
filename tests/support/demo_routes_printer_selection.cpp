/*
 * Answers for one branch with its printer and address, and renders an invoice as a PDF on request.
 * The branch route copies the branch out of the state, lays the fields of demoBranchAddress over
 * it and then adds the result of demoBranchPrinter, so the stored branch stays as it is. Both
 * helpers work only on what they are given and can be called from outside. The invoice route needs
 * no state: it cuts the number out of the raw path and draws it onto a page with otherwise fixed
 * content.
 */
#include "demo_routes.h"

#include "fake_backend.h"

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QUrl>

namespace {

// The backend's A4 invoice: one page with the number, written at the time of the request.
QByteArray invoicePdf(const QString &number) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // At 72 dpi one unit is one point, so the positions below are points from the top left of an
    // A4 page of about 595 × 842.
    writer.setResolution(72);
    writer.setTitle(QStringLiteral("Rechnung ") + number);
    QPainter painter(&writer);
    QFont font = painter.font();
    font.setPointSize(20);
    painter.setFont(font);
    painter.drawText(QPoint(60, 90), QStringLiteral("Gasthaus Kelvarion"));
    font.setPointSize(12);
    painter.setFont(font);
    painter.drawText(QPoint(60, 130), QStringLiteral("Rechnung Nr. ") + number);
    // The lines are the same for every invoice and add up: 37,80 + 4,20 = 42,00. Only the number
    // changes.
    painter.drawText(QPoint(60, 160), QStringLiteral("2 × Wiener Schnitzel      € 37,80"));
    painter.drawText(QPoint(60, 180), QStringLiteral("1 × Apfelschorle 0,5 l    €  4,20"));
    painter.drawText(QPoint(60, 210), QStringLiteral("Summe                     € 42,00"));
    // Ending the painter completes the PDF. The buffer is read while the painter still exists, so
    // without this call the returned bytes would be an unfinished document.
    painter.end();
    return buffer.data();
}

} // namespace

QJsonObject demoBranchPrinter(const QJsonObject &branch) {
    // A "printer" field that is present wins even when it is null, which gives an empty object.
    // That is how a branch without a printer can be set up; only a missing field brings the
    // default one.
    if (branch.contains(QStringLiteral("printer")))
        return branch.value(QStringLiteral("printer")).toObject();
    return QJsonObject{{"ipAddress", "127.0.0.1"}, {"port", 9100}, {"model", "tm-m30"}, {"name", "Bondrucker Theke"}};
}

QJsonObject demoBranchAddress(const QJsonObject &state, const QJsonObject &branch) {
    const QJsonObject company = state.value(QStringLiteral("company")).toObject();
    // Any string of the branch counts as its own, an empty one included; otherwise the company's
    // value is used. The address is called "street" on the company, hence the two key names. The
    // uid further down comes from the company alone.
    const auto own = [&](const QString &key, const QString &companyKey) {
        const QJsonValue value = branch.value(key);
        return value.isString() ? value : company.value(companyKey);
    };
    return QJsonObject{{QStringLiteral("name"), branch.value(QStringLiteral("name"))},
                       {QStringLiteral("address"), own(QStringLiteral("address"), QStringLiteral("street"))},
                       {QStringLiteral("zip"), own(QStringLiteral("zip"), QStringLiteral("zip"))},
                       {QStringLiteral("city"), own(QStringLiteral("city"), QStringLiteral("city"))},
                       {QStringLiteral("phone"), own(QStringLiteral("phone"), QStringLiteral("phone"))},
                       {QStringLiteral("uid"), company.value(QStringLiteral("vatId"))}};
}

void installPrinterSelectionRoutes(FakeBackend &backend) {
    // The id travels as the caller has it, bare ("mitte") or prefixed ("/branch/mitte").
    backend.route("GET", QStringLiteral("/api/pos/branch/*"), [&backend](const FakeRequest &request) {
        // The last part after a slash is the key, so "mitte" and "/branch/mitte" both become
        // "mitte". The stored id is cut the same way before comparing.
        const QString key = request.params.value(QStringLiteral("*")).section(QLatin1Char('/'), -1);
        for (const QJsonValue &value : backend.state().value(QStringLiteral("branches")).toArray()) {
            QJsonObject branch = value.toObject();
            if (branch.value(QStringLiteral("id")).toString().section(QLatin1Char('/'), -1) != key)
                continue;
            const QJsonObject address = demoBranchAddress(backend.state(), branch);
            // Existing fields are overwritten, so the reply carries the address after the fallback
            // to the company, not the branch's raw one.
            for (auto it = address.begin(); it != address.end(); ++it)
                branch.insert(it.key(), it.value());
            branch.insert(QStringLiteral("printer"), demoBranchPrinter(branch));
            return FakeResponse::json(branch);
        }
        return FakeResponse::error(404, QStringLiteral("Branch not found"));
    });

    // The number is one encoded segment of the raw path ("2024%2F17").
    backend.route("GET", QStringLiteral("/api/invoice/*"), [](const FakeRequest &request) {
        const QString prefix = QStringLiteral("/api/invoice/");
        const QString suffix = QStringLiteral("/pdf");
        const QString raw = request.rawPath;
        // The prefix has 13 characters and the suffix 4, so the path needs more than 17. This
        // keeps out an empty number, and also "/api/invoice/pdf", whose 16 characters pass both
        // other checks because prefix and suffix share a slash.
        if (!raw.startsWith(prefix) || !raw.endsWith(suffix) || raw.size() <= prefix.size() + suffix.size())
            return FakeResponse::error(404, QStringLiteral("Not found"));
        // From "/api/invoice/2024%2F17/pdf", 26 characters long, this takes 9 characters from
        // position 13: "2024%2F17".
        const QString encoded = raw.mid(prefix.size(), raw.size() - prefix.size() - suffix.size());
        // Has to come before decoding: a plain slash means extra path segments, while the slash in
        // the decoded "2024/17" belongs to the number.
        if (encoded.contains(QLatin1Char('/')))
            return FakeResponse::error(404, QStringLiteral("Not found"));
        const QString number = QUrl::fromPercentEncoding(encoded.toUtf8());
        return FakeResponse::bytes(invoicePdf(number), "application/pdf");
    });
}
