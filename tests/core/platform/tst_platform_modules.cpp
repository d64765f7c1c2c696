// Sound, Bluetooth, the PDF print dialog and the image picker come from modules loaded on first
// use: each is found beside the core library (where the app, the tests and the demo run from);
// one that is missing or broken is told in German where its piece is used, never at start; and
// the app itself loads none of their Qt libraries when it starts.
#include "core/platform/bluetooth_low_energy.h"
#include "core/platform/image_picker.h"
#include "core/platform/pdf_print_dialog.h"
#include "core/platform/platform_module_interfaces.h"
#include "core/platform/platform_modules.h"
#include "core/platform/sound_player.h"
#include "test_env.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace tst_platform_modules {

namespace {

// What the piece says when it is used, as its caller logs or shows it.
QString whatUseSays(const QString &piece, PlatformModules &modules) {
    try {
        if (piece == QLatin1String("sound")) {
            QStringList errors;
            const std::unique_ptr<SoundPlayer> player = modules.makeSoundPlayer();
            player->setErrorHandler([&errors](const QString &error) { errors.append(error); });
            player->play(QStringLiteral("sounds/ping.mp3"));
            player->play(QStringLiteral("sounds/ping.mp3")); // told again, not only once
            return errors.size() == 2 && errors[0] == errors[1] ? errors[0] : errors.join(QLatin1Char('|'));
        }
        if (piece == QLatin1String("bluetooth")) {
            const std::unique_ptr<BluetoothLowEnergy> bluetooth = modules.makeBluetooth();
            if (await(bluetooth->isSupported()))
                return QStringLiteral("supported");
            await(bluetooth->startScan());
        } else if (piece == QLatin1String("pdf")) {
            await(modules.makePdfPrintDialog()->printPdf("%PDF-1.4", QStringLiteral("Rechnung-1.pdf")));
        } else {
            await(modules.makeImagePicker()->pickImage(ImagePicker::Source::gallery));
        }
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    }
    return QStringLiteral("no error");
}

void addPieces() {
    QTest::addColumn<QString>("piece");
    QTest::addColumn<QString>("said");
    QTest::newRow("sound") << "sound" << "Tonausgabe nicht verfügbar: Zusatzmodul libkelvarion_sound.so";
    QTest::newRow("bluetooth") << "bluetooth" << "Bluetooth nicht verfügbar: Zusatzmodul libkelvarion_bluetooth.so";
    QTest::newRow("pdf print") << "pdf" << "PDF-Druck nicht verfügbar: Zusatzmodul libkelvarion_pdf_print.so";
    QTest::newRow("image picker") << "picker" << "Bildauswahl nicht verfügbar: Zusatzmodul libkelvarion_image_picker.so";
}

} // namespace

class TestPlatformModules : public QObject {
    Q_OBJECT
private slots:
    void aMissingModuleIsToldWhereItsPieceIsUsed_data() { addPieces(); }
    void aMissingModuleIsToldWhereItsPieceIsUsed() {
        QFETCH(QString, piece);
        QFETCH(QString, said);
        QTemporaryDir empty;
        PlatformModules modules(PlatformModuleLoader({empty.path()}));
        QCOMPARE(whatUseSays(piece, modules), said + QStringLiteral(" nicht gefunden in ") + empty.path());
    }

    void aBrokenModuleIsToldWhereItsPieceIsUsed_data() { addPieces(); }
    void aBrokenModuleIsToldWhereItsPieceIsUsed() {
        QFETCH(QString, piece);
        QFETCH(QString, said);
        QTemporaryDir folder;
        const QString fileName = said.section(QLatin1Char(' '), -1);
        QFile broken(folder.filePath(fileName));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("not a library");
        broken.close();
        PlatformModules modules(PlatformModuleLoader({folder.path()}));
        const QString text = whatUseSays(piece, modules);
        QVERIFY2(text.startsWith(said + QStringLiteral(" konnte nicht geladen werden (")), qPrintable(text));
    }

    void everyModuleIsFoundWhereTheCoreLibraryIs() {
        PlatformModuleLoader loader;
        QVERIFY(!loader.folders().isEmpty());
        loader.load<SoundModule>(PlatformModules::soundModule);
        loader.load<BluetoothModule>(PlatformModules::bluetoothModule);
        loader.load<PdfPrintModule>(PlatformModules::pdfPrintModule);
        loader.load<ImagePickerModule>(PlatformModules::imagePickerModule);
        // A file of that name that offers another piece is refused, not cast.
        try {
            loader.load<BluetoothModule>(PlatformModules::soundModule);
            QFAIL("no error");
        } catch (const PlatformModuleMissing &error) {
            QCOMPARE(QString::fromUtf8(error.what()),
                     QStringLiteral("Zusatzmodul libkelvarion_sound.so passt nicht zu dieser Version der Kasse"));
        }
    }

    void theAppLoadsNoneOfTheirLibrariesAtStart_data() {
        QTest::addColumn<QString>("library");
        for (const char *library : {"libQt6Multimedia.", "libpulse.", "libQt6Pdf.", "libQt6PrintSupport.",
                                    "libQt6Bluetooth."})
            QTest::newRow(library) << QString::fromLatin1(library);
    }
    void theAppLoadsNoneOfTheirLibrariesAtStart() {
        QFETCH(QString, library);
        QProcess ldd;
        ldd.start(QStringLiteral("ldd"), {qEnvironmentVariable("KPOS_APP_BINARY")});
        QVERIFY(ldd.waitForFinished(30000));
        const QString loaded = QString::fromLocal8Bit(ldd.readAllStandardOutput());
        QVERIFY2(loaded.contains(QStringLiteral("libkelvarion_core.so")), qPrintable(loaded));
        QVERIFY2(!loaded.contains(library), qPrintable(loaded));
    }
};

} // namespace tst_platform_modules

QTEST_MAIN(tst_platform_modules::TestPlatformModules)
#include "tst_platform_modules.moc"
