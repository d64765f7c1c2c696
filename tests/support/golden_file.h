#pragma once

#include <QByteArray>
#include <QString>

// Compares a job with a kept golden file, byte for byte. With KPOS_WRITE_GOLDEN=1 the file is
// written instead (only after the new bytes were checked by hand). `directory` comes from
// goldenDirectory. Returns an empty text on a match, else what differs.
QString compareWithGolden(const QString &directory, const QString &name, const QByteArray &job);

// The "golden" folder beside a test's source, given as its folder in the repository
// ("tests/core/services"). Found through KPOS_SOURCE_DIR, which every test run sets, rather than
// __FILE__: a compiler cache shared between checkouts turns __FILE__ into a relative path.
QString goldenDirectory(const QString &testFolder);
