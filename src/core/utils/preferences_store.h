#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QSaveFile;

// The device's typed flat key-value store (strings, booleans, integers). Keys are used verbatim,
// "/" included. Every write saves the whole store as one JSON file, atomically: a write that is
// interrupted leaves the previous file as it was.
class PreferencesStore : public QObject {
    Q_OBJECT
public:
    explicit PreferencesStore(const QString &filePath, QObject *parent = nullptr);

    // "--prefs <file>" / "--prefs=<file>" on the command line, else $KELVARION_PREFS_FILE,
    // else preferences.json in the app's data directory. Tests and a second instance use their own.
    static QString resolveFilePath(const QStringList &arguments);

    QString filePath() const { return _filePath; }

    // Reads the file, first making it readable by its owner only. A missing file is an empty
    // store; an unreadable or malformed one is logged, returns false and leaves the store empty
    // (and not loaded: writes then fail, nothing is overwritten).
    bool load();
    bool isLoaded() const { return _loaded; }

    std::optional<QString> getString(const QString &key) const;
    std::optional<bool> getBool(const QString &key) const;
    std::optional<qint64> getInt(const QString &key) const;
    bool contains(const QString &key) const { return _values.contains(key); }
    QStringList keys() const { return _values.keys(); }

    // Each returns whether the value reached the disk.
    bool setString(const QString &key, const QString &value);
    bool setBool(const QString &key, bool value);
    bool setInt(const QString &key, qint64 value);
    bool remove(const QString &key);
    // Removes every key not in `keep`.
    bool removeAllExcept(const QStringList &keep);

    // Test seam: runs after the new content is written to the temporary file and before it
    // replaces the old one; returning false interrupts the write.
    void setBeforeCommitHook(std::function<bool(QSaveFile &)> hook) { _beforeCommit = std::move(hook); }

signals:
    void changed(const QString &key);

private:
    bool write(const QJsonObject &values);
    bool put(const QString &key, const QJsonValue &value);

    QString _filePath;
    QJsonObject _values;
    bool _loaded = false;
    std::function<bool(QSaveFile &)> _beforeCommit;
};
