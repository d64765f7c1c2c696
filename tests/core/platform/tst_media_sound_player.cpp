// The real player on a machine without an audio device (the CI): playing, stopping and dropping
// the player must neither crash nor hang; a failure may only come back as an error text.
#include "core/platform/media_sound_player.h"

#include <QFile>
#include <QGuiApplication>
#include <QTest>

namespace tst_media_sound_player {

class TestMediaSoundPlayer : public QObject {
    Q_OBJECT
private slots:
    void theBundledSoundExists() { QVERIFY(QFile::exists(QStringLiteral(":/sounds/ping.mp3"))); }

    void playsStopsAndGoesQuietlyWithoutADevice() {
        QStringList errors;
        {
            MediaSoundPlayer player;
            player.setErrorHandler([&errors](const QString &error) { errors.append(error); });
            player.play(QStringLiteral("sounds/ping.mp3"));
            QTest::qWait(300);
            player.stop();
            player.play(QStringLiteral("sounds/ping.mp3")); // again at once, as a new order would
            QTest::qWait(300);
        } // released while it may still be playing
        QTest::qWait(50);
        for (const QString &error : errors)
            QVERIFY(!error.isEmpty());
    }

    void aMissingAssetIsReportedNotThrown() {
        MediaSoundPlayer player;
        QStringList errors;
        player.setErrorHandler([&errors](const QString &error) { errors.append(error); });
        player.play(QStringLiteral("sounds/nicht-da.mp3"));
        QTRY_VERIFY_WITH_TIMEOUT(!errors.isEmpty(), 5000);
    }
};

} // namespace tst_media_sound_player

QTEST_MAIN(tst_media_sound_player::TestMediaSoundPlayer)
#include "tst_media_sound_player.moc"
