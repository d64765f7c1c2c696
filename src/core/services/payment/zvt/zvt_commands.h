#pragma once

#include "core/services/payment/zvt/zvt_frame.h"

#include <QString>

// The frames the client builds and the ones it recognises by class and instruction.
namespace Zvt {

ZvtFrame buildAck(); // 80 00 00
// 06 00 08, the password BCD-packed into 3 bytes, DE 00 09 78 00. Throws ZvtError for a password
// with a character other than 0-9.
ZvtFrame buildRegistration(const QString &password);
// 06 01 0C 04 <amount, 6 BCD bytes> 49 09 78 19 40. Throws ZvtError for an amount outside
// 0..999 999 999 999 cents.
ZvtFrame buildAuthorisationSale(qint64 amountCents);

bool isAck(const ZvtFrame &frame);        // 80 00
bool isCompletion(const ZvtFrame &frame); // 06 0F: the transaction ended, paid
bool isAbort(const ZvtFrame &frame);      // 06 1E: the transaction ended, not paid
bool isTransactionEnd(const ZvtFrame &frame);
bool isNegativeAck(const ZvtFrame &frame); // class 84: the terminal refused the command

} // namespace Zvt
