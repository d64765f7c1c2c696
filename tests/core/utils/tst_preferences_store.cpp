/*
 * Checks a key-value store kept in one JSON file: who may read it, what survives a reopen, and
 * what happens when the file is broken or a save is cut short. Each test that touches a file works
 * in its own temporary folder and loads the store before it writes, since a store that failed to
 * load refuses to save. Results are checked twice where it matters, through the store's getters
 * and on the disk itself, because the two could differ.
 */
#include "core/utils/preferences_store.h"

#include <QFile>
#include <QSaveFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

namespace tst_preferences_store {

namespace {
// The permission bits as the system has them.
int modeOf(const QString &path) {
    // The word struct is needed here, as stat also names the function called below.
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    // The mask drops the file type and the special bits, so results compare directly with octal
    // modes such as 0600. A failed lookup gives -1, which no mode can equal.
    return int(info.st_mode & 0777);
}
} // namespace

class TestPreferencesStore : public QObject {
    Q_OBJECT
private slots:
    // The file holds the session token and the user's e-mail and name: nobody else may read it,
    // whether it is new, older and readable by all, or written by the atomic save.
    void onlyTheOwnerCanReadTheStore() {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("data/kelvarion"));
        const QString file = folder + QStringLiteral("/prefs.json");
        PreferencesStore store(file);
        // The file does not exist yet, and that still counts as a successful load. The first save
        // then creates both missing folder levels, each with 0700.
        QVERIFY(store.load());
        QVERIFY(store.setString(QStringLiteral("auth_token"), QStringLiteral("u-chef")));
        QCOMPARE(modeOf(file), 0600);
        QCOMPARE(modeOf(folder), 0700);
        QCOMPARE(modeOf(dir.filePath(QStringLiteral("data"))), 0700);

        QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadGroup | QFileDevice::ReadOther));
        // Proves that the looser mode really took hold; without this, the 0600 after the next save
        // could be left over from the first one.
        QCOMPARE(modeOf(file), 0644);
        QVERIFY(store.setString(QStringLiteral("user_data"), QStringLiteral("{}")));
        QCOMPARE(modeOf(file), 0600);
    }

    // A file put in place before the first start, readable by others, is private from the load
    // on, although this run saves nothing; a malformed one too (it may hold a token all the
    // same). A file the owner alone may read keeps its mode.
    void loadMakesTheFilePrivate_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("modeBefore");
        QTest::addColumn<int>("modeAfter");
        const QByteArray token = R"({"auth_token": "u-chef"})";
        QTest::newRow("readable by all") << token << 0644 << 0600;
        QTest::newRow("writable by all") << token << 0666 << 0600;
        QTest::newRow("malformed, readable by all") << QByteArray("{not json") << 0644 << 0600;
        QTest::newRow("owner only") << token << 0600 << 0600;
        // 0400 shows that the load takes rights away from others but does not set a fixed 0600,
        // which would give the owner a write bit that was not there.
        QTest::newRow("owner may only read") << token << 0400 << 0400;
    }
    void loadMakesTheFilePrivate() {
        QFETCH(QByteArray, content);
        QFETCH(int, modeBefore);
        QFETCH(int, modeAfter);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("prefs.json"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        // The mode is set after the file is written and closed, because the mode at creation
        // depends on the process's umask and a 0400 file could not be opened for writing by an
        // ordinary user.
        QCOMPARE(::chmod(QFile::encodeName(file).constData(), mode_t(modeBefore)), 0);
        PreferencesStore store(file);
        // The token rows start with {" and the malformed one with {n, so the content itself tells
        // whether the load should succeed.
        const bool readable = content.startsWith("{\"");
        QCOMPARE(store.load(), readable);
        QCOMPARE(modeOf(file), modeAfter);
        if (readable)
            QCOMPARE(store.getString(QStringLiteral("auth_token")), QStringLiteral("u-chef"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), content); // made private, not written
    }

    void valuesSurviveAReopen() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("sub/prefs.json"));
        {
            // The inner block destroys the first store before the second one opens the same file,
            // so the values below can only have come from the disk.
            PreferencesStore store(file);
            QVERIFY(store.load());
            QVERIFY(store.setString(QStringLiteral("server_url"), QStringLiteral("https://a.example")));
            QVERIFY(store.setBool(QStringLiteral("device_lock_after_checkout"), true));
            QVERIFY(store.setInt(QStringLiteral("printer_port"), 9100));
            QVERIFY(store.setString(QStringLiteral("pos-view/mode"), QStringLiteral("grid")));
        }
        PreferencesStore store(file);
        QVERIFY(store.load());
        QCOMPARE(store.getString(QStringLiteral("server_url")), QStringLiteral("https://a.example"));
        QCOMPARE(store.getBool(QStringLiteral("device_lock_after_checkout")), true);
        QCOMPARE(store.getInt(QStringLiteral("printer_port")), qint64(9100));
        QCOMPARE(store.getString(QStringLiteral("pos-view/mode")), QStringLiteral("grid")); // flat key
        // a value of another type reads as absent
        QCOMPARE(store.getInt(QStringLiteral("server_url")), std::nullopt);
        // Types are not converted: the port saved as the number 9100 gives no bool, and the
        // address saved as text gives no number.
        QCOMPARE(store.getBool(QStringLiteral("printer_port")), std::nullopt);
        QStringList keys = store.keys();
        // Sorted so that the comparison does not depend on the order in which the store hands out
        // its keys.
        keys.sort();
        QCOMPARE(keys, QStringList({"device_lock_after_checkout", "pos-view/mode", "printer_port", "server_url"}));
    }

    void removeAndKeepOnly() {
        QTemporaryDir dir;
        PreferencesStore store(dir.filePath(QStringLiteral("p.json")));
        QVERIFY(store.load());
        // The spy is attached after the load, so it counts the changes made here and nothing
        // before them.
        QSignalSpy changed(&store, &PreferencesStore::changed);
        store.setString(QStringLiteral("a"), QStringLiteral("1"));
        store.setString(QStringLiteral("b"), QStringLiteral("2"));
        store.setString(QStringLiteral("c"), QStringLiteral("3"));
        QVERIFY(store.remove(QStringLiteral("a")));
        QVERIFY(!store.contains(QStringLiteral("a")));
        QVERIFY(store.removeAllExcept({QStringLiteral("c")}));
        QCOMPARE(store.keys(), QStringList{QStringLiteral("c")});
        // Three saves, one remove and one removeAllExcept make five signals. That last call drops
        // only "b", as "a" is already gone.
        QCOMPARE(changed.count(), 5);
    }

    void interruptedWriteKeepsThePreviousFile() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("p.json"));
        PreferencesStore store(file);
        QVERIFY(store.load());
        QVERIFY(store.setString(QStringLiteral("server_url"), QStringLiteral("https://old.example")));
        QFile before(file);
        QVERIFY(before.open(QIODevice::ReadOnly));
        const QByteArray oldContent = before.readAll();
        before.close();

        // Returning false from the hook stops the save after the new content was prepared but
        // before it replaces the old file.
        store.setBeforeCommitHook([](QSaveFile &) { return false; }); // power cut before the rename
        QVERIFY(!store.setString(QStringLiteral("server_url"), QStringLiteral("https://new.example")));
        // The value in memory must go back with the failed save, or the running program would go
        // on with an address that is lost at the next start.
        QCOMPARE(store.getString(QStringLiteral("server_url")), QStringLiteral("https://old.example"));

        QFile after(file);
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), oldContent);
        // The folder holds the one file only, so the aborted save has left no temporary file next
        // to it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("p.json")});
    }

    void malformedFileIsNotOverwritten() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("p.json"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("{not json");
        f.close();
        PreferencesStore store(file);
        QVERIFY(!store.load());
        QVERIFY(!store.isLoaded());
        // A save after a failed load would replace the user's whole file with just this key, so it
        // is refused and the bytes stay as they were.
        QVERIFY(!store.setString(QStringLiteral("k"), QStringLiteral("v")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("{not json"));
    }

    void locationCanBeOverridden() {
        // Set before the command-line checks on purpose: both spellings of --prefs have to win
        // while the variable is also present. With no argument the variable decides.
        qputenv("KELVARION_PREFS_FILE", "/tmp/from-env.json");
        QCOMPARE(PreferencesStore::resolveFilePath({"app", "--prefs", "/tmp/a.json"}), QStringLiteral("/tmp/a.json"));
        QCOMPARE(PreferencesStore::resolveFilePath({"app", "--prefs=/tmp/b.json"}), QStringLiteral("/tmp/b.json"));
        QCOMPARE(PreferencesStore::resolveFilePath({"app"}), QStringLiteral("/tmp/from-env.json"));
        // Taken away again so that the last check reaches the default location; the variable would
        // otherwise win there too.
        qunsetenv("KELVARION_PREFS_FILE");
        QVERIFY(PreferencesStore::resolveFilePath({"app"}).endsWith(QStringLiteral("/preferences.json")));
    }
};

} // namespace tst_preferences_store

QTEST_GUILESS_MAIN(tst_preferences_store::TestPreferencesStore)
#include "tst_preferences_store.moc"
