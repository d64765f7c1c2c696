// The real player, loaded from its module as the app loads it, on a machine without an audio
// device (the CI): playing, stopping and dropping the player must neither crash nor hang; a
// failure may only come back as an error text.
#include "core/platform/platform_modules.h"
#include "core/platform/sound_player.h"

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
            const std::unique_ptr<SoundPlayer> player = PlatformModules().makeSoundPlayer();
            player->setErrorHandler([&errors](const QString &error) { errors.append(error); });
            player->stop(); // before the first play: nothing loaded yet, nothing to stop
            player->play(QStringLiteral("sounds/ping.mp3"));
            QTest::qWait(300);
            player->stop();
            player->play(QStringLiteral("sounds/ping.mp3")); // again at once, as a new order would
            QTest::qWait(300);
        } // released while it may still be playing
        QTest::qWait(50);
        for (const QString &error : errors) {
            QVERIFY(!error.isEmpty());
            QVERIFY2(!error.contains(QStringLiteral("Zusatzmodul")), qPrintable(error)); // the module loaded
        }
    }

    void aMissingAssetIsReportedNotThrown() {
        const std::unique_ptr<SoundPlayer> player = PlatformModules().makeSoundPlayer();
        QStringList errors;
        player->setErrorHandler([&errors](const QString &error) { errors.append(error); });
        player->play(QStringLiteral("sounds/nicht-da.mp3"));
        QTRY_VERIFY_WITH_TIMEOUT(!errors.isEmpty(), 5000);
        QVERIFY2(!errors.first().contains(QStringLiteral("Zusatzmodul")), qPrintable(errors.first()));
    }
};

} // namespace tst_media_sound_player

QTEST_MAIN(tst_media_sound_player::TestMediaSoundPlayer)
#include "tst_media_sound_player.moc"
