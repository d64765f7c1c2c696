#pragma once

#include <QByteArray>
#include <QImage>
#include <optional>

// The company logo as a receipt prints it: decoded from any common image format, at most 384 dots
// wide (half the paper, scaled in proportion, nearest neighbour), in grey. None when the bytes are
// no image; logs under "[PrinterService]".
std::optional<QImage> prepareReceiptLogo(const QByteArray &bytes);

inline constexpr int receiptLogoMaxWidth = 384;
