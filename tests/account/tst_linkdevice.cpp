// Letting another device in: the code rules (typed and scanned), the question's wording,
// the info and approve requests over the fake service, the confirmation, and the camera
// sheet fed with pictures through the frame-source seam (this machine has no camera).

#include "common/testmain.h"
#include "settings/screenhost.h"

#include "account/approvedview.h"
#include "account/glyphdisc.h"
#include "account/linkdeviceflow.h"
#include "account/linkdeviceview.h"
#include "camera/cameraaccess.h"
#include "camera/camerapreview.h"
#include "camera/framesource.h"
#include "camera/macqrcamera.h"
#include "camera/macqrscanner.h"
#include "camera/qrscanner.h"
#include "camera/qrtexts.h"
#include "design/controls/focushalo.h"
#include "design/controls/quibglassbutton.h"
#include "design/controls/quibtextlabel.h"
#include "design/kit/busyglassbutton.h"
#include "design/kit/inputmodality.h"
#include "design/kit/settingserror.h"
#include "fakeservice/demolink.h"
#include "platform/announcer.h"
#include "platform/haptics.h"
#include "platform/sharedhelpers.h"

#include <QAccessible>
#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPainter>

using namespace settingstest;
using Reply = FakeService::Reply;
using OptText = std::optional<QString>;

namespace {

// The full question for the demo device. Tests that serve the demo link compare against it, and so
// does the first wording row. The same sentences also stand in codeOnly and in the tail inside
// wording_data, so a change of wording has to reach all three.
const QString tvQuestion = QStringLiteral("Впустить в аккаунт «Гостиная», Android TV, Германия? Разрешайте, "
                                          "только если это ваше устройство и код сейчас на "
                                          "его экране. Код прислали или он напечатан — не разрешайте.");

// The question when no device details are known. The code goes in just as passed, so callers give
// the dashed upper-case form, such as ABCD-2345.
QString codeOnly(const QString& code)
{
    return QStringLiteral(
               "Впустить в аккаунт устройство с кодом %1? Разрешайте, только если этот код сейчас на "
               "экране вашего телефона, телевизора или компьютера. Код прислали или он напечатан — не "
               "разрешайте.")
        .arg(code);
}

// A camera picture with QR codes of the given texts side by side, with quiet room round them.
QImage frameWith(const QStringList& texts)
{
    // The picture has a fixed size and nothing here makes the codes fit: texts must be few and
    // short, or a code runs over the right edge and cannot be read.
    QImage frame(640, 480, QImage::Format_RGB32);
    frame.fill(Qt::white);
    QPainter p(&frame);
    int x = 40;
    for (const QString& text : texts) {
        const QImage code = qrCode(text, 6);
        p.drawImage(QPoint(x, (frame.height() - code.height()) / 2), code);
        // Each code moves the next one on by its own width plus a gap of 60, so a code 200 pixels
        // wide at x = 40 puts its neighbour at x = 300.
        x += code.width() + 60;
    }
    return frame;
}

// Every camera the test makes is fed by hand; the last one made is at hand.
struct FedCameras
{
    // A guarded pointer, because the code that asked for the source owns it. It turns null when
    // that owner destroys the source, which escapeCancelsTheSheet waits for.
    QPointer<FedFrameSource> last;
    // Counts the sources handed out, which lets a test tell a fresh camera from one used again.
    int made = 0;
    // Read when a source is made, not when this object is built, so a test may change it after
    // construction as long as the screen is not shown yet.
    bool hasDevice = true;
    FedCameras()
    {
        // The factory is global and captures this object, so build it before the screen: with a
        // camera available the sheet opens on first appearance and asks for a source right away.
        FrameSource::setFactory([this]() -> std::unique_ptr<FrameSource> {
            auto source = std::make_unique<FedFrameSource>(hasDevice);
            // The plain pointer is taken before ownership leaves with the return.
            last = source.get();
            ++made;
            return source;
        });
    }
    // Takes the factory out again, since it points into this object. The screen lives on until
    // cleanup, after this local is gone, and must not find a dangling factory.
    ~FedCameras() { FrameSource::setFactory({}); }
};

} // namespace

// Drives the link-device flow at three levels: its static code and wording rules by table, the
// flow object alone, and the whole screen with typed keys, clicks and fed camera frames. Replies
// are set on the fake service first, then the screen is shown, then the test waits for the flow's
// state and looks at the requests the service recorded. Site hosts, haptics and the camera
// overrides are shared by the whole process, so init and cleanup put them back around each test.
class TestLinkDevice : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScreenHost> m_f;
    // Belongs to the current host, so a reference to it must not be kept past cleanup.
    FakeService& fake() { return m_f->fake(); }

    // Shows the screen with or without a camera and gives null when showing fails or the service
    // does not settle, so callers check the result. Replies needed on first appearance must be set
    // before this call.
    LinkDeviceView* showScreen(bool camera)
    {
        // Set before the view is made, because the scan button and the sheet that opens by itself
        // depend on it.
        MacQRCamera::setAvailableForTesting(camera);
        auto* view = m_f->show<LinkDeviceView>();
        // Showing asks for the site hosts; their answer is in before the test goes on.
        return view && m_f->service.drained() ? view : nullptr;
    }

    // Types a code into an empty field and waits for the question. The text must hold eight
    // characters that count, or the confirm button stays off. A failed check in here returns from
    // this helper only, not from the calling test.
    void typeAndAsk(LinkDeviceView* view, const QString& text)
    {
        QTest::keyClicks(view->parts().codeField, text);
        QVERIFY(view->parts().confirm->isEnabled());
        QTest::mouseClick(view->parts().confirm, Qt::LeftButton);
        // The question appears once the info request has ended, whether it succeeded or not, so
        // this wait also serves the tests where that request fails.
        QTRY_VERIFY(view->flow().asking().has_value());
    }

private Q_SLOTS:
    void init()
    {
        // A new host for each test lets the tests compare request counts with absolute numbers.
        m_f = std::make_unique<ScreenHost>();
        QuibTheme::shared().setPalette(QuibPalette::night());
        // The host list is static and is replaced by what the service answers. Without this reset
        // the hosts of one test, such as next.example, would decide which links the next test
        // accepts.
        LinkDeviceFlow::setSiteHosts({QStringLiteral("quib.example")});
        // Haptic requests gather in a shared object, and typedCodeApproves compares the complete
        // list.
        Haptics::shared().clear();
    }
    void cleanup()
    {
        // The screen goes first, while the camera overrides it was built under still hold; only
        // then are they lifted.
        m_f.reset();
        MacQRCamera::setAvailableForTesting(std::nullopt);
        CameraAccess::setBackend(std::nullopt);
    }

    // The rule for typed text: upper-case it, drop what is not a plain Latin letter or digit,
    // require exactly eight characters and put a dash after the fourth. So " ab.cd/23_45! "
    // becomes ABCD2345 and then ABCD-2345.
    void normalized_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<OptText>("code");
        QTest::newRow("lower case") << "abcd2345" << OptText("ABCD-2345");
        QTest::newRow("dashed") << "ABCD-2345" << OptText("ABCD-2345");
        QTest::newRow("spaces and dash") << "ab cd-23 45" << OptText("ABCD-2345");
        QTest::newRow("punctuation") << " ab.cd/23_45! " << OptText("ABCD-2345");
        // The dash does not count, so this is seven characters. A short code is not padded, and in
        // the next row a long one is not cut.
        QTest::newRow("seven") << "ABCD-234" << OptText();
        QTest::newRow("nine") << "ABCD-23456" << OptText();
        QTest::newRow("empty") << "" << OptText();
        // Upper-casing first: ß becomes SS and counts as two letters.
        QTest::newRow("sharp s") << QStringLiteral("aßcd234") << OptText("ASSC-D234");
        // Seven characters typed, eight counted: the ligature upper-cases to F and I.
        QTest::newRow("ligature fi") << QStringLiteral("ﬁxy2345") << OptText("FIXY-2345");
        QTest::newRow("cyrillic dropped") << QStringLiteral("abcdЖ2345") << OptText("ABCD-2345");
        // Eight characters typed, but only seven are left once the Cyrillic letter is dropped.
        QTest::newRow("cyrillic does not count") << QStringLiteral("abcЖ2345") << OptText();
        // Unicode calls this character a digit too, so a general digit test would let it through.
        // It is dropped, which leaves seven.
        QTest::newRow("arabic-indic digits dropped") << QStringLiteral("abcd234٥") << OptText();
        QTest::newRow("full-width letters dropped") << QStringLiteral("ＡＢＣＤ2345") << OptText();
    }
    void normalized()
    {
        QFETCH(QString, text);
        QFETCH(OptText, code);
        QCOMPARE(LinkDeviceFlow::normalized(text), code);
    }

    // Scanned text is held to stricter rules than typed text. It is either a bare code, with at
    // most one dash and white space only at the ends, or an https link to a known host or its
    // sub-domain that carries the code in the item c.
    void scanned_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<OptText>("code");
        QTest::newRow("bare code") << "abcd2345" << OptText("ABCD-2345");
        QTest::newRow("bare code, dash, line breaks") << "\n ABCD-2345 \r\n" << OptText("ABCD-2345");
        // The same kind of text is a good code when typed; inner spaces are refused only in a
        // scan.
        QTest::newRow("bare code with spaces") << "ab cd 23 45" << OptText();
        // Dropping the dashes would leave eight good characters, so this row shows that the shape
        // is checked before any clean-up.
        QTest::newRow("two dashes") << "AB-CD-2345" << OptText();
        QTest::newRow("seven") << "ABC-2345" << OptText();
        QTest::newRow("plain text") << "hello there" << OptText();
        QTest::newRow("site link") << "https://quib.example/l?c=abcd2345" << OptText("ABCD-2345");
        // Sub-domains count at any depth, and the path plays no part.
        QTest::newRow("sub-domain") << "https://go.link.quib.example/x/y?c=ABCD-2345" << OptText("ABCD-2345");
        QTest::newRow("host in capitals") << "https://QUIB.Example?c=abcd2345" << OptText("ABCD-2345");
        // The first c decides. The second one holds a well-formed code as well and is ignored.
        QTest::newRow("other items first")
            << "https://quib.example/?a=1&c=abcd2345&c=zzzz9999" << OptText("ABCD-2345");
        // The value is decoded before the code rule sees it: abcd%2D2345 becomes abcd-2345 and
        // then ABCD-2345.
        QTest::newRow("percent-encoded value")
            << "https://quib.example/?c=abcd%2D2345" << OptText("ABCD-2345");
        QTest::newRow("http") << "http://quib.example/l?c=abcd2345" << OptText();
        // QUrl lower-cases the scheme while parsing, so comparing its scheme() would accept this
        // row and the next. The spelling in the payload itself has to be https.
        QTest::newRow("scheme in capitals") << "HTTPS://quib.example/l?c=abcd2345" << OptText();
        QTest::newRow("scheme capitalised") << "Https://quib.example/l?c=abcd2345" << OptText();
        QTest::newRow("no scheme") << "quib.example/l?c=abcd2345" << OptText();
        QTest::newRow("other scheme") << "quib://quib.example/l?c=abcd2345" << OptText();
        // The host ends with the text quib.example but has no dot before it, so a bare suffix
        // comparison is not enough.
        QTest::newRow("lookalike host") << "https://evilquib.example/l?c=abcd2345" << OptText();
        QTest::newRow("host as prefix") << "https://quib.example.evil.org/l?c=abcd2345" << OptText();
        // What stands before the @ is user info; the host of this link is evil.org.
        QTest::newRow("user info trick") << "https://quib.example@evil.org/l?c=abcd2345" << OptText();
        QTest::newRow("item name in capitals") << "https://quib.example/l?C=abcd2345" << OptText();
        QTest::newRow("no item") << "https://quib.example/l?code=abcd2345" << OptText();
        QTest::newRow("item without value") << "https://quib.example/l?c" << OptText();
        QTest::newRow("seven-character value") << "https://quib.example/l?c=abcd234" << OptText();
        QTest::newRow("code in the path only") << "https://quib.example/abcd2345" << OptText();
        QTest::newRow("no host") << "https:///l?c=abcd2345" << OptText();
    }
    void scanned()
    {
        QFETCH(QString, payload);
        QFETCH(OptText, code);
        // The hosts are passed in here, so these rows do not depend on the shared list.
        QCOMPARE(LinkDeviceFlow::scanned(payload, {QStringLiteral("quib.example")}), code);
    }

    // Each row gives the device details, the question built from them and the line shown under the
    // confirmation. Both texts leave out a missing part together with its separator.
    void wording_data()
    {
        QTest::addColumn<QJsonObject>("info");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("line");
        QTest::newRow("tv in germany")
            << QJsonObject{{"device_name", "Гостиная"}, {"device_type", "tv"}, {"country", "de"}}
            << tvQuestion << "Гостиная · Android TV · Германия";
        // Begins with the question mark, so each row writes only the name, the type and the
        // country before it.
        const QString tail =
            QStringLiteral("? Разрешайте, только если это ваше устройство и код сейчас на его экране. "
                           "Код прислали или он напечатан — не разрешайте.");
        // The type is matched without regard to case, and a country code with no known name drops
        // out of both texts instead of being shown raw.
        QTest::newRow("unknown country, lower-case code")
            << QJsonObject{{"device_name", "Ноут"}, {"device_type", "MACOS"}, {"country", "qm"}}
            << "Впустить в аккаунт «Ноут», Mac" + tail << "Ноут · Mac";
        QTest::newRow("no type label, no country") << QJsonObject{{"device_name", "X"}, {"device_type", ""}}
                                                   << "Впустить в аккаунт «X»" + tail << "X";
        // A type with no label of its own is shown as it came, capitals included.
        QTest::newRow("other type kept")
            << QJsonObject{{"device_name", "Box"}, {"device_type", "Router"}, {"country", "fr"}}
            << "Впустить в аккаунт «Box», Router, Франция" + tail << "Box · Router · Франция";
    }
    void wording()
    {
        QFETCH(QJsonObject, info);
        QFETCH(QString, question);
        QFETCH(QString, line);
        DeviceLoginInfo device;
        device.deviceName = info.value("device_name").toString();
        device.deviceType = info.value("device_type").toString();
        // Left unset when the key is absent, so the row without a country tests a missing value
        // and not an empty string.
        if (info.contains("country"))
            device.country = info.value("country").toString();
        QCOMPARE(LinkDeviceFlow::question(QStringLiteral("ABCD-2345"), device), question);
        QCOMPARE(ApprovedView::deviceLine(device), line);
        // With no details the question falls back to the code. This is the same for every row.
        QCOMPARE(LinkDeviceFlow::question(QStringLiteral("ABCD-2345"), std::nullopt), codeOnly("ABCD-2345"));
    }

    // Before it comes on screen the confirmation waits small, low and clear; with reduced
    // motion it only fades. Once shown everything is in place.
    void confirmationEntrance_data()
    {
        QTest::addColumn<bool>("reduce");
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("offset");
        QTest::newRow("motion") << false << 0.5 << 8.0;
        QTest::newRow("reduced motion") << true << 1.0 << 0.0;
    }
    void confirmationEntrance()
    {
        QFETCH(bool, reduce);
        QFETCH(double, scale);
        QFETCH(double, offset);
        // Must come before the view is built, because its waiting state is checked before it is
        // ever shown.
        m_f->desktop.setReduceMotion(reduce);
        ApprovedView view(std::nullopt, {}, {});
        QVERIFY(!view.shown());
        QCOMPARE(view.parts().disc->scale(), scale);
        QCOMPARE(view.parts().disc->opacity(), 0.0);
        QCOMPARE(view.titleOffset(), offset);
        // With no device the line is not created at all, so users of parts().device must expect
        // null.
        QVERIFY(!view.parts().device);
        view.resize(400, 400);
        view.show();
        // shown() turns true at once, while the movement still runs; only progress() reaching 1.0
        // marks its end.
        QVERIFY(view.shown());
        QTRY_COMPARE(view.progress(), 1.0);
        QCOMPARE(view.parts().disc->scale(), 1.0);
        QCOMPARE(view.parts().disc->opacity(), 1.0);
        QCOMPARE(view.titleOffset(), 0.0);
    }

    // Typing, the info request with its details, the approval, the confirmation.
    void typedCodeApproves()
    {
        // Has to be in place before the screen appears, as showing it already sends a request.
        serveDemoLink(fake());
        auto* view = showScreen(false);
        QVERIFY(view);
        // Without a camera there is no scan button, the field takes the focus and the intro asks
        // for typing.
        QVERIFY(!view->parts().scan);
        QVERIFY(view->codeFocused());
        QVERIFY(view->parts().intro->text().contains(QStringLiteral("Введите код с его экрана.")));
        // Seven characters that count, since the dash is free.
        QTest::keyClicks(view->parts().codeField, "abcd-234");
        QVERIFY(!view->parts().confirm->isEnabled());
        // Return has to keep to the same rule as the disabled button. The flow not being busy
        // shows that no request went out.
        QTest::keyClick(view->parts().codeField, Qt::Key_Return);
        QVERIFY(!view->flow().busy());
        // Now nine characters count, which is refused too. The Backspace below brings the field to
        // abcd-2345, exactly eight.
        QTest::keyClicks(view->parts().codeField, "56");
        QVERIFY(!view->parts().confirm->isEnabled());
        QTest::keyClick(view->parts().codeField, Qt::Key_Backspace);
        m_f->save("linkdevice-entry");

        QTest::keyClick(view->parts().codeField, Qt::Key_Return);
        QTRY_VERIFY(view->flow().asking().has_value());
        const auto info = fake().requests(Endpoints::deviceLoginInfo);
        QCOMPARE(info.size(), 1);
        // Typed in lower case, sent in the normalised form.
        QCOMPARE(bodyOf(info.first()), (QJsonObject{{"code", "ABCD-2345"}}));
        QCOMPARE(view->parts().question->text(), tvQuestion);
        QVERIFY(view->parts().questionPanel->isVisible());
        QVERIFY(!view->parts().codeField->isVisible());
        checkLaidOut(view->parts().column);
        m_f->save("linkdevice-question");

        QTest::mouseClick(view->parts().allow, Qt::LeftButton);
        QTRY_VERIFY(view->flow().done());
        QCOMPARE(bodyOf(fake().requests(Endpoints::deviceLoginApprove).first()),
                 (QJsonObject{{"code", "ABCD-2345"}}));
        // Approval clears the pending code and its details. The confirmation works from the copy
        // kept in approved().
        QVERIFY(!view->flow().asking() && !view->flow().info());
        QVERIFY(view->parts().approved);
        QTRY_VERIFY(view->parts().approved->isVisible());
        QCOMPARE(view->parts().approved->parts().device->text(),
                 QStringLiteral("Гостиная · Android TV · Германия"));
        // The complete list since init: typing and asking gave no feedback, only the approval did.
        QCOMPARE(Haptics::shared().requests(), QList<Haptics::Kind>{Haptics::Kind::success});
        checkLaidOut(view->parts().column);
        m_f->save("linkdevice-approved");

        // One more: back to an empty, focused field.
        QTest::mouseClick(view->parts().approved->parts().again, Qt::LeftButton);
        QVERIFY(!view->flow().done());
        QVERIFY(view->flow().code().isEmpty());
        QVERIFY(!view->flow().approved());
        QTRY_VERIFY(view->codeFocused());
        // Starting over adds one more request; its kind is not checked here.
        QCOMPARE(Haptics::shared().requests().size(), 2);
    }

    void keyboardFollowsEachStep()
    {
        // Return on the code, then on "Разрешить вход": the focus goes to what took the
        // place of the pressed control each time, never on to "Назад" or a filler.
        InputModality::follow(); // as the window does
        serveDemoLink(fake());
        auto* view = showScreen(false);
        QVERIFY(view);
        // Qt reports a focus widget only while one of the application's windows is active, so the
        // checks below need this first.
        QApplication::setActiveWindow(view->window());
        QVERIFY(QTest::qWaitForWindowActive(view->window()));
        QTRY_VERIFY(view->codeFocused());
        QTest::keyClicks(view->parts().codeField, "ABCD-2345");
        QTest::keyClick(view->parts().codeField, Qt::Key_Return);
        QTRY_VERIFY(view->flow().asking().has_value());
        QTRY_COMPARE(QApplication::focusWidget(), view->parts().allow);
        // The answer carries the question for the reader, and the ring for the keyboard.
        QCOMPARE(QAccessible::queryAccessibleInterface(view->parts().allow)->text(QAccessible::Description),
                 tvQuestion);
        // The halo may not exist, hence the null check before asking whether it is shown. It shows
        // here because the button was reached by keyboard.
        QVERIFY(FocusHalo::of(view->parts().allow) && FocusHalo::of(view->parts().allow)->shown());

        // Drops what was said up to the question, so the list at the end holds only what the
        // approval caused.
        Announcer::shared().clear();
        QTest::keyClick(view->parts().allow, Qt::Key_Return);
        QTRY_VERIFY(view->flow().done());
        QVERIFY(view->parts().approved);
        QTRY_COMPARE(QApplication::focusWidget(), view->parts().approved->parts().finish);
        QCOMPARE(QAccessible::queryAccessibleInterface(view->parts().approved)->text(QAccessible::Name),
                 QStringLiteral("Вход разрешён"));
        // The outcome is said once, whichever control the reader sits on.
        QCOMPARE(Announcer::shared().announced(), QStringList{QStringLiteral("Вход разрешён")});
    }

    // Details are optional: when they fail to load or cannot be used, the user is still asked, by
    // code, and no error appears.
    void infoFailuresFallBackToTheCode_data()
    {
        QTest::addColumn<Reply>("reply");
        QTest::newRow("error reply") << Reply::json(R"({"error":"boom"})", 500);
        QTest::newRow("null") << Reply::json("null");
        // Only the snake_case keys are read, so this well-formed object counts as having no
        // details.
        QTest::newRow("camel-case keys") << Reply::json(R"({"deviceName":"x","deviceType":"tv"})");
        // Type and country are good here, but without a name the whole answer is dropped, not
        // shown in part.
        QTest::newRow("empty name") << Reply::json(R"({"device_name":"","device_type":"tv","country":"de"})");
    }
    void infoFailuresFallBackToTheCode()
    {
        QFETCH(Reply, reply);
        fake().on(Endpoints::deviceLoginInfo, reply);
        auto* view = showScreen(false);
        QVERIFY(view);
        typeAndAsk(view, "wxyz9876");
        QVERIFY(!view->flow().info());
        QCOMPARE(view->parts().question->text(), codeOnly("WXYZ-9876"));
        QVERIFY(!view->flow().error());
        QVERIFY(!view->parts().errorLine->isVisible());
    }

    // Success depends on the reply being a JSON object with a good status, not on what it holds:
    // ok set to false still counts as approved, while null is a reading error.
    void approveReplies_data()
    {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<bool>("done");
        QTest::addColumn<QString>("error");
        QTest::newRow("empty object") << Reply::json("{}") << true << QString();
        QTest::newRow("ok") << Reply::json(R"({"ok":false})") << true << QString();
        QTest::newRow("null") << Reply::json("null") << false
                              << QStringLiteral(
                                     "Не удалось прочитать ответ службы: данные в неверном формате.");
        // The service's own error text reaches the user word for word.
        QTest::newRow("refused") << Reply::json(R"({"error":"Код устарел — попросите новый на устройстве."})",
                                                410)
                                 << false << QStringLiteral("Код устарел — попросите новый на устройстве.");
    }
    void approveReplies()
    {
        QFETCH(Reply, reply);
        QFETCH(bool, done);
        QFETCH(QString, error);
        fake().on(Endpoints::deviceLoginInfo, Reply::json(R"({"device_name":"Ф","device_type":"ios"})"));
        fake().on(Endpoints::deviceLoginApprove, reply);
        auto* view = showScreen(false);
        QVERIFY(view);
        typeAndAsk(view, "abcd2345");
        QTest::mouseClick(view->parts().allow, Qt::LeftButton);
        // Waits for the end of the request and not for done(), which stays false in the failing
        // rows.
        QTRY_VERIFY(!view->flow().busy());
        QCOMPARE(view->flow().done(), done);
        // An absent error and the empty column compare equal this way.
        QCOMPARE(view->flow().error().value_or(QString()), error);
        if (done) {
            QCOMPARE(view->flow().approved()->deviceName, QStringLiteral("Ф"));
        } else {
            // The question stays for another try.
            QCOMPARE(view->flow().asking(), OptText("ABCD-2345"));
            // The button must come back to life after a failure, or the second try could not be
            // made.
            QVERIFY(view->parts().allow->isEnabled());
            QVERIFY(view->parts().errorLine->isVisible());
            checkLaidOut(view->parts().column);
        }
    }

    // busy keeps ask and approve apart; "Отмена" stops nothing, and a late success shows
    // the confirmation without a device line.
    void cancelDuringApproval()
    {
        fake().on(Endpoints::deviceLoginInfo, Reply::json(R"({"device_name":"Ф","device_type":"ios"})"));
        // A held reply stays out until release(), which keeps the flow busy for as long as the
        // test needs.
        fake().on(Endpoints::deviceLoginApprove, Reply::held(Reply::json("{}")));
        auto* view = showScreen(false);
        QVERIFY(view);
        typeAndAsk(view, "abcd2345");
        QTest::mouseClick(view->parts().allow, Qt::LeftButton);
        // Wait until the approval has reached the service; before that, the steps below would not
        // be happening during a request.
        QTRY_COMPARE(fake().heldCount(), 1);
        QVERIFY(view->flow().busy());
        QVERIFY(view->parts().allow->busy());
        // Both calls come while the flow is busy and must be dropped. The counts of one approve
        // and one info request at the end prove it.
        view->flow().approve(QStringLiteral("ABCD-2345"));
        view->flow().ask(QStringLiteral("QQQQ-2222"));
        QTest::mouseClick(view->parts().cancel, Qt::LeftButton);
        // Cancelling clears the question, the details and the code at once, although the request
        // is still out.
        QVERIFY(!view->flow().asking() && !view->flow().info());
        QVERIFY(view->flow().code().isEmpty());
        fake().release();
        QTRY_VERIFY(view->flow().done());
        QCOMPARE(fake().count(Endpoints::deviceLoginApprove), 1);
        QCOMPARE(fake().count(Endpoints::deviceLoginInfo), 1);
        // The details were cleared by the cancel, so there is nothing left to name the device
        // with.
        QVERIFY(!view->flow().approved());
        QVERIFY(!view->parts().approved->parts().device);
    }

    // A screen closed while a request is out is never resumed into.
    void closedScreenIsNotResumed()
    {
        fake().on(Endpoints::deviceLoginInfo,
                  Reply::held(Reply::json(R"({"device_name":"Ф","device_type":"ios"})")));
        auto* view = showScreen(false);
        QVERIFY(view);
        QTest::keyClicks(view->parts().codeField, "abcd2345");
        QTest::keyClick(view->parts().codeField, Qt::Key_Return);
        QTRY_COMPARE(fake().heldCount(), 1);
        // Deletes the screen between request and reply. The answer released next must not reach
        // the deleted objects.
        delete view;
        fake().release();
        QTRY_COMPARE(fake().heldCount(), 0);
        // Lets the late answer be handled before the test ends; coming through this without a
        // crash is the actual check.
        QVERIFY(m_f->service.drained());
    }

    // The flow alone, with no screen: a scanned link is asked about, the question names
    // the device, the approval lands, and one more device starts from an empty code.
    void flowRunsWithoutAScreen()
    {
        serveDemoLink(fake());
        LinkDeviceFlow flow(*m_f->service.core);
        QStringList replaced;
        // Notes each time the flow itself changes the code, which is what a code field would have
        // to follow.
        connect(&flow, &LinkDeviceFlow::codeReplaced, &flow,
                [&replaced](const QString& code) { replaced << code; });
        // A good scan asks right away with no further confirmation, so the flow is busy as soon as
        // this call returns.
        flow.found(QStringLiteral("https://quib.example/l?c=abcd2345"));
        QCOMPARE(flow.code(), QStringLiteral("ABCD-2345"));
        QVERIFY(flow.busy());
        // The code is complete, yet asking is blocked while a request runs. It is allowed again
        // once the answer is in.
        QVERIFY(!flow.canAsk());
        QTRY_VERIFY(flow.asking().has_value());
        QCOMPARE(flow.question(), tvQuestion);
        QVERIFY(flow.canAsk());
        flow.approve(*flow.asking());
        QTRY_VERIFY(flow.done());
        QCOMPARE(flow.approved()->deviceName, QStringLiteral("Гостиная"));
        QVERIFY(flow.question().isEmpty());
        flow.again();
        QVERIFY(!flow.done() && !flow.approved());
        QVERIFY(flow.code().isEmpty());
        // Exactly two changes: the scanned code, then the empty one from again(). The approval in
        // between reports none.
        QCOMPARE(replaced, (QStringList{QStringLiteral("ABCD-2345"), QString()}));

        flow.found(QStringLiteral("hello there"));
        QCOMPARE(flow.error(), OptText("Это не код входа QUIB"));
        // Still the one request from the first scan: a payload that is no code is refused without
        // asking the service.
        QCOMPARE(fake().count(Endpoints::deviceLoginInfo), 1);
    }

    // A site-hosts answer that comes after the screen went away changes nothing; the
    // next appearance's answer counts.
    void lateSiteHostsAreVoid()
    {
        const QStringList start{QStringLiteral("quib.example")};
        fake().on(Endpoints::siteHosts, Reply::held(Reply::json(R"({"hosts":["late.example"]})")));
        LinkDeviceFlow flow(*m_f->service.core);
        flow.appeared();
        QTRY_COMPARE(fake().heldCount(), 1);
        // Going away voids the request that is still out; it does not call it back, so the reply
        // arrives all the same.
        flow.disappeared();
        fake().release();
        QTRY_COMPARE(fake().heldCount(), 0);
        // The late reply must have been handled before the list is compared, or the check would
        // pass merely because nothing had arrived yet.
        QVERIFY(m_f->service.drained());
        QCOMPARE(LinkDeviceFlow::siteHosts(), start);

        fake().on(Endpoints::siteHosts, Reply::json(R"({"hosts":["next.example"]})"));
        // The same flow object appears again and asks anew, so being voided once does not shut out
        // later answers.
        flow.appeared();
        QVERIFY(m_f->service.drained());
        QCOMPARE(LinkDeviceFlow::siteHosts(), QStringList{QStringLiteral("next.example")});
    }

    // Only a list with entries replaces the known hosts. An empty list, an unreadable reply or an
    // error keeps the earlier ones, so links go on working.
    void siteHosts_data()
    {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<QStringList>("hosts");
        const QStringList start{"quib.example"};
        QTest::newRow("list, lower-cased") << Reply::json(R"({"hosts":["Go.QUIB.example","other.example"]})")
                                           << QStringList{"go.quib.example", "other.example"};
        QTest::newRow("empty list") << Reply::json(R"({"hosts":[]})") << start;
        QTest::newRow("null") << Reply::json("null") << start;
        // The key is host, not hosts, so nothing is taken from it.
        QTest::newRow("no key") << Reply::json(R"({"host":["x.example"]})") << start;
        QTest::newRow("error") << Reply::json(R"({"error":"x"})", 500) << start;
    }
    void siteHosts()
    {
        QFETCH(Reply, reply);
        QFETCH(QStringList, hosts);
        fake().on(Endpoints::siteHosts, reply);
        auto* view = showScreen(false);
        QVERIFY(view);
        QTRY_COMPARE(fake().count(Endpoints::siteHosts), 1);
        QVERIFY(m_f->service.drained());
        QCOMPARE(LinkDeviceFlow::siteHosts(), hosts);
    }

    // Runs whole payloads through the screen after the served hosts have replaced the list from
    // init.
    void scanResults_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<OptText>("asked");
        QTest::newRow("typed form is not a scan") << "ab cd 23 45" << OptText();
        // This host is not under quib.example, the only one set by init, so the row passes only if
        // the served list is in use.
        QTest::newRow("link on a loaded host")
            << "https://a.link.quib.example.org/?c=abcd2345" << OptText("ABCD-2345");
        // A loaded list replaces the old one, so the served list has to cover the first host too
        // for this to hold.
        QTest::newRow("link on the old host") << "https://quib.example/?c=abcd2345" << OptText("ABCD-2345");
        QTest::newRow("http link") << "http://quib.example/?c=abcd2345" << OptText();
    }
    void scanResults()
    {
        QFETCH(QString, payload);
        QFETCH(OptText, asked);
        serveDemoLink(fake());
        FedCameras cameras;
        auto* view = showScreen(true);
        QVERIFY(view);
        QTRY_COMPARE(fake().count(Endpoints::siteHosts), 1);
        QVERIFY(m_f->service.drained());
        QVERIFY(view->scanning());
        // Hands the text straight to the screen, leaving out frames and recognition, which the
        // camera tests cover.
        view->found(payload);
        // The sheet closes for a refused payload as well; the error then shows on the screen
        // itself.
        QVERIFY(!view->scanning());
        QVERIFY(!view->parts().scanner->sheet());
        if (!asked) {
            QCOMPARE(view->flow().error(), OptText("Это не код входа QUIB"));
            QVERIFY(view->flow().code().isEmpty());
            QCOMPARE(fake().count(Endpoints::deviceLoginInfo), 0);
            checkLaidOut(view->parts().column);
            return;
        }
        // The code is there at once, the question only after the info reply, hence the wait on the
        // next line.
        QCOMPARE(view->flow().code(), *asked);
        QTRY_COMPARE(view->flow().asking(), asked);
        QCOMPARE(bodyOf(fake().requests(Endpoints::deviceLoginInfo).first()).value("code").toString(),
                 *asked);
    }

    // The camera object: recognition on its own thread, one frame at a time, the first
    // text of the first frame with codes handed over once, untrimmed.
    void cameraHandsOverOnce()
    {
        FedCameras cameras;
        MacQRCamera camera;
        QCOMPARE(camera.queue().objectName(), QStringLiteral("quib.qr.camera"));
        QStringList got;
        // start() returns an error if it has one, so an empty result means the camera runs.
        QVERIFY(!camera.start([&got](const QString& text) { got << text; }));
        QVERIFY(camera.running());

        QVERIFY(cameras.last->feed(frameWith({})));
        // A picture without codes is analysed but hands nothing over and does not use up the
        // single hand-over. Waiting here also keeps the next frame from arriving while this one is
        // being worked on.
        QTRY_COMPARE(camera.analysed(), 1);
        const QImage two = frameWith({QStringLiteral("  first code \n"), QStringLiteral("second code")});
        // The order in which two codes are found is not fixed, so the expected text comes from
        // running the same recognition on the same picture.
        const QStringList expected = qrTexts(two);
        QCOMPARE(expected.size(), 2);
        QVERIFY(cameras.last->feed(two));
        QTRY_COMPARE(got.size(), 1);
        QCOMPARE(got.first(), expected.first());
        QVERIFY(expected.first() == QStringLiteral("  first code \n") ||
                expected.first() == QStringLiteral("second code"));

        // Frames with other codes keep coming before capture stops: none goes through.
        QTRY_COMPARE(camera.analysed(), 2);
        QVERIFY(cameras.last->feed(frameWith({QStringLiteral("third")})));
        QTRY_COMPARE(camera.analysed(), 3);
        // Recognition runs on another thread, so a text handed over wrongly could still be queued.
        // Handle pending events before counting.
        QCoreApplication::processEvents();
        QCOMPARE(got.size(), 1);
        camera.stop();
        QVERIFY(!camera.running());
    }

    // A QR image made with libqrencode goes through the seam and lets the device in.
    void scannedImageApproves()
    {
        serveDemoLink(fake());
        FedCameras cameras;
        auto* view = showScreen(true);
        QVERIFY(view);
        QVERIFY(view->parts().scan);
        // The sheet opened by itself on first appearance.
        QVERIFY(view->scanning());
        QRScannerSheet* sheet = view->parts().scanner->sheet();
        QVERIFY(sheet && sheet->isVisible());
        QCOMPARE(cameras.made, 1);
        QVERIFY(cameras.last->running());
        // The link goes the whole way from here: frame, recognition, sheet, flow. The sheet closes
        // and the question comes up with no click.
        QVERIFY(cameras.last->feed(frameWith({QStringLiteral("https://quib.example/l?c=abcd2345")})));
        QTRY_VERIFY(view->flow().asking().has_value());
        QVERIFY(!view->scanning());
        QCOMPARE(view->parts().question->text(), tvQuestion);
        QTest::mouseClick(view->parts().allow, Qt::LeftButton);
        QTRY_VERIFY(view->flow().done());
        QCOMPARE(fake().count(Endpoints::deviceLoginApprove), 1);

        // One more device: the scanner opens again, with a new camera.
        QTest::mouseClick(view->parts().approved->parts().again, Qt::LeftButton);
        QVERIFY(view->scanning());
        QVERIFY(view->parts().scanner->sheet());
        // Counts the factory calls: the second sheet got its own source and did not take over the
        // first.
        QCOMPARE(cameras.made, 2);
    }

    // Escape cancels like the button: the camera stops, then the sheet closes and stays
    // closed while the screen stays.
    void escapeCancelsTheSheet()
    {
        FedCameras cameras;
        auto* view = showScreen(true);
        QVERIFY(view);
        QRScannerSheet* sheet = view->parts().scanner->sheet();
        QVERIFY(sheet);
        // A copy, because cameras.last moves on when another source is made, while this one must
        // follow the first.
        QPointer<FedFrameSource> source = cameras.last;
        QVERIFY(source->running());
        QTest::keyClick(sheet, Qt::Key_Escape);
        QVERIFY(!view->scanning());
        QVERIFY(!view->parts().scanner->sheet());
        // The source may go away a little after the sheet closes, so its end is waited for.
        QTRY_VERIFY(!source);
        QVERIFY(view->isVisible());
        // The sheet opens by itself on the first appearance only; hiding and showing the screen
        // must not bring it back after a cancel.
        view->hide();
        view->show();
        QVERIFY(!view->scanning());
        // The scan button opens it again.
        QTest::mouseClick(view->parts().scan, Qt::LeftButton);
        QVERIFY(view->parts().scanner->sheet());
    }

    // The status travels as an int and is turned back into the enum in the test.
    void sheetFailures_data()
    {
        QTest::addColumn<int>("access");
        QTest::addColumn<bool>("device");
        QTest::addColumn<QString>("error");
        QTest::newRow("no camera") << int(CameraAccess::Status::authorized) << false << "Камера не найдена";
        // A device is present here, so the error can only come from the refused access.
        QTest::newRow("denied") << int(CameraAccess::Status::denied) << true << MacQRScanner::deniedText();
        QTest::newRow("restricted") << int(CameraAccess::Status::restricted) << true
                                    << MacQRScanner::deniedText();
    }
    void sheetFailures()
    {
        QFETCH(int, access);
        QFETCH(bool, device);
        QFETCH(QString, error);
        // The second function, the one that asks the user, is left empty: with these statuses the
        // answer is already settled and nothing should ask.
        CameraAccess::setBackend(
            CameraAccess::Backend{[access] { return CameraAccess::Status(access); }, {}});
        FedCameras cameras;
        cameras.hasDevice = device;
        auto* view = showScreen(true);
        QVERIFY(view);
        MacQRScanner* scanner = view->parts().scanner->sheet()->scanner();
        QCOMPARE(scanner->error(), OptText(error));
        // A source was made even in these cases, but it must never have been started.
        QVERIFY(!cameras.last->running());
        // The sheet stays open, since it is where the error is shown.
        QVERIFY(view->parts().scanner->sheet()->isVisible());
    }

    // Access asked for: granted starts the camera; refused shows the denied text; an
    // answer that comes after the sheet closed starts nothing.
    void accessPrompt()
    {
        // Holds the callback of the latest request, so the test decides when and how the user
        // answers. Each newly opened sheet overwrites it.
        std::function<void(bool)> answer;
        CameraAccess::setBackend(
            CameraAccess::Backend{[] { return CameraAccess::Status::notDetermined; },
                                  [&answer](std::function<void(bool)> a) { answer = a; }});
        FedCameras cameras;
        auto* view = showScreen(true);
        QVERIFY(view);
        QVERIFY(answer);
        QVERIFY(!cameras.last->running());
        answer(true);
        QVERIFY(cameras.last->running());

        // The status stays undetermined, so closing and opening again asks a second time.
        view->setScanning(false);
        view->setScanning(true);
        answer(false);
        QCOMPARE(view->parts().scanner->sheet()->scanner()->error(), OptText(MacQRScanner::deniedText()));

        view->setScanning(false);
        view->setScanning(true);
        QPointer<FedFrameSource> source = cameras.last;
        // Closed before the answer. The callback now belongs to a sheet that is gone and must put
        // up with being called.
        view->setScanning(false);
        answer(true);
        // Either outcome is fine: the source is already destroyed, or it still exists but does not
        // run.
        QVERIFY(!source || !source->running());
    }

    // This machine's own camera layer: no device, so the sheet says so.
    void noCameraSheetPicture()
    {
        // Only claims that a camera is available, so that the sheet opens. No factory is set here,
        // so the platform's own source is used and finds no device.
        MacQRCamera::setAvailableForTesting(true);
        auto* view = m_f->show<LinkDeviceView>(QSize(560, 760));
        QVERIFY(view);
        QVERIFY(m_f->service.drained());
        MacQRScanner* scanner = view->parts().scanner->sheet()->scanner();
        QCOMPARE(scanner->error(), OptText("Камера не найдена"));
        QVERIFY(scanner->preview()->mirrored());
        const QRect card = scanner->geometry();
        // geometry() is relative to the parent, so this comparison relies on the sheet starting at
        // the window's top left corner.
        QVERIFY(view->window()->rect().contains(card));
        QCOMPARE(card.width(), MacQRScannerLook().width);
        checkLaidOut(scanner);
        m_f->save("linkdevice-sheet-nocamera");
    }
};

// The moc include below has to follow the class, because a Q_OBJECT class declared in a source
// file needs its generated code in the same file.
QUIB_TEST_MAIN(TestLinkDevice)
#include "tst_linkdevice.moc"
