/*
 * Builds the ZVT commands the client sends and classifies the frames it receives. The builders
 * fill only the data field; ZvtFrame::encode adds the length.
 */
#include "core/services/payment/zvt/zvt_commands.h"

#include "core/services/payment/zvt/zvt_bcd.h"

namespace {
constexpr char registrationConfigByte = char(0xDE);
constexpr char amountTag = 0x04;
constexpr char currencyTag = 0x49;
constexpr char paymentTypeTag = 0x19;
constexpr char paymentTypeByTerminal = 0x40;
} // namespace

namespace Zvt {

ZvtFrame buildAck() { return ZvtFrame{0x80, 0x00, {}}; }

ZvtFrame buildRegistration(const QString &password) {
    // Shorter passwords gain leading zeros: "12345" is sent as 01 23 45.
    QByteArray data = zvtPackBcd(password, 6);
    data.append(registrationConfigByte);
    data.append('\0');
    data.append(zvtEuroCurrencyCode());
    data.append('\0');
    return ZvtFrame{0x06, 0x00, data};
}

ZvtFrame buildAuthorisationSale(qint64 amountCents) {
    // For 1234 cents the data is 04 00 00 00 00 12 34 49 09 78 19 40, twelve bytes, hence the
    // length 0C.
    QByteArray data;
    data.append(amountTag);
    data.append(zvtAmountBcd(amountCents));
    data.append(currencyTag);
    data.append(zvtEuroCurrencyCode());
    data.append(paymentTypeTag);
    data.append(paymentTypeByTerminal);
    return ZvtFrame{0x06, 0x01, data};
}

bool isAck(const ZvtFrame &frame) { return frame.is(0x80, 0x00); }
bool isCompletion(const ZvtFrame &frame) { return frame.is(0x06, 0x0F); }
bool isAbort(const ZvtFrame &frame) { return frame.is(0x06, 0x1E); }
bool isTransactionEnd(const ZvtFrame &frame) { return isCompletion(frame) || isAbort(frame); }
// Only the class is compared, since the instruction byte may vary in a refusal.
bool isNegativeAck(const ZvtFrame &frame) { return frame.commandClass == 0x84; }

} // namespace Zvt
