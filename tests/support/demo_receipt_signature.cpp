// Demo backend: the signature code that a receipt's QR code carries. A business whose state names
// its cash register ("cashRegisterId") signs every invoice; the code has the fields of a
// machine-readable receipt code (register, number, time, gross amounts by VAT rate, turnover
// counter, certificate, chain to the previous receipt, signature), but no key signs it: the check
// values are hashes, and the certificate field reads "DEMO".
#include "demo_ids.h"
#include "demo_routes.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonArray>
#include <QMap>
#include <cmath>

namespace {

QString demoSignatureAmount(double amount) {
    return QString::number(demoCents(amount), 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
}

QString demoSignatureCheck(const QString &text) {
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).left(8).toBase64());
}

// A line's VAT rate in percent (invoices carry fractions; 0 for a voucher).
int demoSignatureRate(const QJsonObject &line) {
    if (line.value(QStringLiteral("isVoucher")).toBool())
        return 0;
    const double rate = line.value(QStringLiteral("taxRate")).toDouble();
    return int(std::lround(rate > 0 && rate <= 1 ? rate * 100 : rate));
}

} // namespace

QString demoReceiptSignature(const QJsonObject &state, const QJsonObject &invoice) {
    const QString registerId = demoText(state, "cashRegisterId");
    if (registerId.isEmpty())
        return {};
    QMap<int, double> byRate;
    for (const QJsonValue &line : invoice.value(QStringLiteral("items")).toArray())
        byRate[demoSignatureRate(line.toObject())] += line[QStringLiteral("total")].toDouble();
    double other = 0;
    for (auto it = byRate.cbegin(); it != byRate.cend(); ++it) {
        if (it.key() != 20 && it.key() != 10 && it.key() != 13 && it.key() != 0)
            other += it.value();
    }
    const QString number = demoText(invoice, "invoiceNumber");
    const QDateTime created = QDateTime::fromString(demoText(invoice, "createdAt"), Qt::ISODateWithMs);
    const QStringList fields{
        QStringLiteral("R1-AT0"),
        registerId,
        number,
        created.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")),
        demoSignatureAmount(byRate.value(20)),
        demoSignatureAmount(byRate.value(10)),
        demoSignatureAmount(byRate.value(13)),
        demoSignatureAmount(byRate.value(0)),
        demoSignatureAmount(other),
        demoSignatureCheck(QStringLiteral("Umsatz ") + registerId + number),
        QStringLiteral("DEMO"),
        demoSignatureCheck(QStringLiteral("Vorbeleg ") + registerId + number),
    };
    const QString code = QLatin1Char('_') + fields.join(QLatin1Char('_'));
    const QByteArray signature = QCryptographicHash::hash(code.toUtf8(), QCryptographicHash::Sha256);
    return code + QLatin1Char('_') +
           QString::fromLatin1(signature.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

void signDemoInvoices(QJsonObject &state) {
    QJsonArray orders = state.value(QStringLiteral("orders")).toArray();
    for (qsizetype i = 0; i < orders.size(); ++i) {
        QJsonObject invoice = orders.at(i).toObject();
        if (invoice.contains(QStringLiteral("qrCodeData")))
            continue;
        const QString code = demoReceiptSignature(state, invoice);
        if (code.isEmpty())
            return;
        invoice.insert(QStringLiteral("qrCodeData"), code);
        orders.replace(i, invoice);
    }
    state.insert(QStringLiteral("orders"), orders);
}
