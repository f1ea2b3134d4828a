#include "camera/cameramodule.h"
#include "camera/framesource.h"
#include "camera/macqrcamera.h"
#include "camera/qrtexts.h"
#include "common/testmain.h"
#include "platform/sharedhelpers.h"

#include <QPainter>
#include <QTemporaryFile>
#include <QTest>

namespace {
// A picture holding one code with quiet room round it.
QImage pictureWith(const QString& text)
{
    const QImage code = qrCode(text, 6);
    QImage picture(code.width() + 120, code.height() + 120, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter(&picture).drawImage(60, 60, code);
    return picture;
}
} // namespace

class TestCameraModule : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { CameraModule::setPathForTesting(std::nullopt); }

    // The build's module loads on first use and recognises through the client's call.
    void builtModuleRecognises()
    {
        const QuibCameraModuleApi* module = CameraModule::api();
        QVERIFY(module);
        QCOMPARE(module->version, quibCameraModuleVersion);
        QCOMPARE(qrTexts(pictureWith(QStringLiteral("quib-code-42"))),
                 QStringList{QStringLiteral("quib-code-42")});
        QCOMPARE(CameraModule::api(), module);
    }

    // Without a usable module the scanner is a computer without a camera: no device, no
    // recognition, and nothing breaks.
    void unusableModuleIsNoCamera_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::newRow("missing") << false;
        QTest::newRow("not a library") << true;
    }
    void unusableModuleIsNoCamera()
    {
        QFETCH(bool, exists);
        QTemporaryFile junk;
        QVERIFY(junk.open());
        junk.write("not a module");
        junk.flush();
        CameraModule::setPathForTesting(exists ? junk.fileName() : junk.fileName() + QStringLiteral(".gone"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^camera module not loaded")));

        QCOMPARE(CameraModule::api(), nullptr);
        QVERIFY(qrTexts(pictureWith(QStringLiteral("quib-code-42"))).isEmpty());
        QVERIFY(!FrameSource::create()->open());
        MacQRCamera camera;
        QCOMPARE(camera.start([](const QString&) {}),
                 std::optional<QString>(QStringLiteral("Камера не найдена")));
        QVERIFY(!camera.running());

        // Pointed back, it loads again.
        CameraModule::setPathForTesting(std::nullopt);
        QVERIFY(CameraModule::api());
    }
};

QUIB_TEST_MAIN(TestCameraModule)
#include "tst_cameramodule.moc"
