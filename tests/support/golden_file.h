#pragma once

#include <QByteArray>
#include <QString>

// Compares a job with a kept golden file, byte for byte. With KPOS_WRITE_GOLDEN=1 the file is
// written instead (only after the new bytes were checked by hand). `directory` is the folder of
// the test's source file (pass QFileInfo(__FILE__).dir().filePath("golden")).
// Returns an empty text on a match, else what differs.
QString compareWithGolden(const QString &directory, const QString &name, const QByteArray &job);
