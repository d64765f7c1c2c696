/*
 * Locates golden files and checks a job's bytes against them, or records the bytes when the
 * environment asks for it.
 */
#include "golden_file.h"

#include <QDir>
#include <QFile>

QString goldenDirectory(const QString &testFolder) {
    return QDir(qEnvironmentVariable("KPOS_SOURCE_DIR")).filePath(testFolder + QStringLiteral("/golden"));
}

QString compareWithGolden(const QString &directory, const QString &name, const QByteArray &job) {
    const QString path = QDir(directory).filePath(name);
    if (qEnvironmentVariableIntValue("KPOS_WRITE_GOLDEN") == 1) {
        QFile out(path);
        // A short write counts as a failure too, so a truncated golden file is reported.
        if (!out.open(QIODevice::WriteOnly) || out.write(job) != job.size())
            return QStringLiteral("could not write ") + path;
        return {};
    }
    QFile golden(path);
    if (!golden.open(QIODevice::ReadOnly))
        return QStringLiteral("missing golden file ") + path;
    const QByteArray expected = golden.readAll();
    if (expected == job)
        return {};
    // If one side is the start of the other, this stops at the shorter length: 1b 40 against 1b 40
    // 0a differs at byte 2, with nothing expected and 0a got.
    qsizetype at = 0;
    while (at < expected.size() && at < job.size() && expected.at(at) == job.at(at))
        ++at;
    return QStringLiteral("%1 differs at byte %2: expected %3, got %4")
        .arg(name)
        .arg(at)
        .arg(QString::fromLatin1(expected.mid(at, 16).toHex(' ')),
             QString::fromLatin1(job.mid(at, 16).toHex(' ')));
}
