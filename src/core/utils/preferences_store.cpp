/*
 * Keeps the preferences in memory as one JSON object and mirrors it to a file. Reads are answered
 * from memory, so the file is read only by load(), which must succeed before any write is
 * accepted. Each change is built on a copy, written out whole, and only then adopted and announced
 * through changed(), so memory never runs ahead of the disk.
 */
#include "core/utils/preferences_store.h"

#include "core/utils/log.h"
#include "core/utils/private_file.h"

#include <QVariant>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QStandardPaths>

namespace {
const QString preferencesStoreComponent = QStringLiteral("Preferences");
} // namespace

PreferencesStore::PreferencesStore(const QString &filePath, QObject *parent)
    : QObject(parent), _filePath(filePath) {}

QString PreferencesStore::resolveFilePath(const QStringList &arguments) {
    // The first match wins. A "--prefs" that comes last has no value to take, so it is passed over
    // and the environment is asked next.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        if (arg == QLatin1String("--prefs") && i + 1 < arguments.size())
            return arguments.at(i + 1);
        if (arg.startsWith(QLatin1String("--prefs=")))
            return arg.mid(8);
    }
    // A variable that is set but empty counts as unset.
    const QString fromEnv = qEnvironmentVariable("KELVARION_PREFS_FILE");
    if (!fromEnv.isEmpty())
        return fromEnv;
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/preferences.json");
}

bool PreferencesStore::load() {
    // Cleared before anything can fail, so a failed reload does not go on serving the values of an
    // earlier one.
    _values = {};
    _loaded = false;
    QFile file(_filePath);
    if (!file.exists()) {
        // Counts as loaded so that the first write may create the file.
        _loaded = true;
        return true;
    }
    // A file put in place before the first start (or left by an older version) may be readable
    // by others; it holds the session token from the moment it is read, whether or not this run
    // ever saves.
    if (QString why; !PrivateFile::restrictExisting(_filePath, &why))
        Log::line(preferencesStoreComponent, QStringLiteral("⚠️ Cannot restrict access to %1: %2").arg(_filePath, why));
    if (!file.open(QIODevice::ReadOnly)) {
        Log::line(preferencesStoreComponent, QStringLiteral("❌ Cannot read %1: %2").arg(_filePath, file.errorString()));
        return false;
    }
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    // Valid JSON is not enough: a top-level array such as [1] is refused too.
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        Log::line(preferencesStoreComponent, QStringLiteral("❌ Malformed store %1").arg(_filePath));
        return false;
    }
    _values = doc.object();
    _loaded = true;
    return true;
}

std::optional<QString> PreferencesStore::getString(const QString &key) const {
    const QJsonValue v = _values.value(key);
    return v.isString() ? std::optional<QString>(v.toString()) : std::nullopt;
}

std::optional<bool> PreferencesStore::getBool(const QString &key) const {
    const QJsonValue v = _values.value(key);
    return v.isBool() ? std::optional<bool>(v.toBool()) : std::nullopt;
}

std::optional<qint64> PreferencesStore::getInt(const QString &key) const {
    // 5 arrives as LongLong and is returned; 5.5 arrives as a double, "5" as a string and a
    // missing key as an invalid variant, and all three give nullopt.
    const QJsonValue v = _values.value(key);
    // Qt keeps integral numbers as integers; anything else is not an int value.
    if (v.toVariant().typeId() != QMetaType::LongLong)
        return std::nullopt;
    return v.toInteger();
}

bool PreferencesStore::setString(const QString &key, const QString &value) { return put(key, value); }
bool PreferencesStore::setBool(const QString &key, bool value) { return put(key, value); }
bool PreferencesStore::setInt(const QString &key, qint64 value) { return put(key, value); }

// Setting a value equal to the stored one still writes the file and emits changed().
bool PreferencesStore::put(const QString &key, const QJsonValue &value) {
    QJsonObject next = _values;
    next.insert(key, value);
    if (!write(next))
        return false;
    _values = next;
    emit changed(key);
    return true;
}

bool PreferencesStore::remove(const QString &key) {
    if (!_values.contains(key))
        return _loaded;
    QJsonObject next = _values;
    next.remove(key);
    if (!write(next))
        return false;
    _values = next;
    emit changed(key);
    return true;
}

// With a, b and c stored and only b kept, there is one write, then changed() for a and for c. The
// signals wait until the swap is done, so a slot called for a already finds c gone.
bool PreferencesStore::removeAllExcept(const QStringList &keep) {
    QJsonObject next;
    QStringList removed;
    for (auto it = _values.begin(); it != _values.end(); ++it) {
        if (keep.contains(it.key()))
            next.insert(it.key(), it.value());
        else
            removed.append(it.key());
    }
    if (!write(next))
        return false;
    _values = next;
    for (const QString &key : removed)
        emit changed(key);
    return true;
}

bool PreferencesStore::write(const QJsonObject &values) {
    // After a failed load the values are empty, so a single put would otherwise replace the whole
    // file with one key.
    if (!_loaded) {
        Log::line(preferencesStoreComponent, QStringLiteral("❌ Store not loaded, write refused"));
        return false;
    }
    return PrivateFile::write(_filePath, QJsonDocument(values).toJson(QJsonDocument::Indented),
                              preferencesStoreComponent, _beforeCommit);
}
