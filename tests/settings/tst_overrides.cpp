// The IP-address overrides screen over the fake service: the list as the service sends
// it, the import of the text exactly as typed, the editor filled by paste or from a file
// (UTF-8 text within the editor's bounds only, never waiting on what is not a file), deleting all after a
// question, and pictures.

#include "common/testmain.h"
#include "screenhost.h"

#include "core/l10n.h"
#include "design/controls/quibglassbutton.h"
#include "design/controls/quibtextlabel.h"
#include "design/kit/askcenter.h"
#include "design/kit/settingserror.h"
#include "design/kit/settingssection.h"
#include "platform/bytes.h"
#include "platform/sharedhelpers.h"
#include "settings/overridesview.h"

#include <QAbstractProxyModel>
#include <QClipboard>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace settingstest;
using Reply = FakeService::Reply;

namespace {
// Runs the overrides screen against a fake service and checks its text on the way in and out. Text
// reaches one draft by typing, pasting or picking a file; importing sends the draft, and the reply
// becomes the new list. The file and clipboard tests compare the draft before and after, so
// refused input must leave the old text whole. Replies and the file picker are set before they are
// used, and the picker and the question center are shared state that is cleared after each test.
QByteArray listJson(int count)
{
    QJsonArray list;
    for (int i = 0; i < count; ++i)
        list.append(
            QJsonObject{{"host", QStringLiteral("srv%1.quib.example").arg(i + 1)},
                        {"ips", QJsonArray{QStringLiteral("203.0.113.%1").arg(i + 1), "2001:db8::1"}}});
    return QJsonDocument(QJsonObject{{"overrides", list}}).toJson(QJsonDocument::Compact);
}
} // namespace

class TestOverrides : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScreenHost> m_f;
    // One directory serves all tests and data rows, so files from an earlier row are still there
    // when the next one starts.
    QTemporaryDir m_dir;
    FakeService& fake() { return m_f->fake(); }

    // Opening for writing empties an existing file, so one name can serve many rows. The QFile
    // closes when it leaves scope, which puts the bytes on disk before the screen reads the path.
    // An empty string means the file could not be opened.
    QString file(const char* name, const QByteArray& bytes)
    {
        QFile f(m_dir.filePath(QString::fromLatin1(name)));
        if (!f.open(QIODevice::WriteOnly))
            return QString();
        f.write(bytes);
        return f.fileName();
    }

private Q_SLOTS:
    void init()
    {
        m_f = std::make_unique<ScreenHost>();
        QuibTheme::shared().setPalette(QuibPalette::brandPalette());
        // Every test starts with an empty list; one that needs entries registers another reply
        // before it shows the screen.
        fake().on(Endpoints::overrides, Reply::json(listJson(0)));
    }
    void cleanup()
    {
        AskCenter::shared().setCurrent(std::nullopt);
        // The picker is set through a static call and would outlast the screen.
        OverridesView::setFilePicker({});
        m_f.reset();
    }

    void importSendsTheTextAsTyped()
    {
        // Held so that the busy state and the disabled button can be seen before the list comes
        // back.
        fake().on(Endpoints::overridesImport, Reply::held(Reply::json(listJson(5))));
        auto* v = m_f->show<OverridesView>();
        QVERIFY(v);
        QTRY_COMPARE(fake().count(Endpoints::overrides), 1);
        QVERIFY(v->parts().section->findChild<QuibTextLabel*>(QStringLiteral("none")));
        QVERIFY(!v->parts().clearAll->isVisible());
        QVERIFY(!v->parts().import->isEnabled());

        // Blanks and line breaks alone do not count as text.
        v->parts().editor->setPlainText(QStringLiteral("  \n\t \n"));
        QVERIFY(!v->parts().import->isEnabled());
        // What the editor holds is the draft the import sends.
        const QString typed =
            QStringLiteral("  a.quib.example 203.0.113.7\nb.quib.example 203.0.113.8\n\n  ");
        // The leading blanks, the empty line and the trailing blanks are there to show that
        // nothing is trimmed, neither in the draft nor in the request.
        v->parts().editor->setPlainText(typed);
        QCOMPARE(v->overrides().draft(), typed);
        QVERIFY(v->parts().import->isEnabled());
        v->parts().import->click();
        QTRY_COMPARE(fake().heldCount(), 1);
        QVERIFY(v->overrides().busy());
        QVERIFY(!v->parts().import->isEnabled());
        QCOMPARE(QJsonDocument::fromJson(fake().heldRequest(0).body).object(),
                 (QJsonObject{{"text", typed}}));
        fake().release();

        QTRY_VERIFY(!v->overrides().busy());
        QCOMPARE(v->overrides().list().size(), 5);
        // The total comes from the list in the reply, which has five entries, not from the two
        // lines that were typed.
        QCOMPARE(v->overrides().note(),
                 std::optional<QString>(QStringLiteral("Готово. Всего переопределений: 5")));
        QVERIFY(v->parts().noteLine->isVisible());
        // A successful import empties the draft, and the editor follows it.
        QCOMPARE(v->overrides().draft(), QString());
        QCOMPARE(v->parts().editor->toPlainText(), QString());
        QVERIFY(v->parts().clearAll->isVisible());
        // The addresses of one entry are joined with a comma and a space. The first entry has i =
        // 0, hence the .1 at the end.
        QCOMPARE(v->parts().section->findChildren<QuibTextLabel*>(QStringLiteral("ips")).at(0)->text(),
                 QStringLiteral("203.0.113.1, 2001:db8::1"));
        m_f->save(QStringLiteral("overrides-imported"));
    }

    void failedImportKeepsTheText()
    {
        fake().on(Endpoints::overridesImport, Reply::json(R"({"error":"Служба занята"})", 500));
        auto* v = m_f->show<OverridesView>();
        QVERIFY(v);
        v->overrides().setDraft(QStringLiteral("a.quib.example 203.0.113.7"));
        v->overrides().importDraft();
        QTRY_VERIFY(v->overrides().error().has_value());
        QVERIFY(!v->overrides().busy());
        // The draft is cleared only on success, so the user can try again without typing the text
        // anew.
        QCOMPARE(v->overrides().draft(), QStringLiteral("a.quib.example 203.0.113.7"));
        QVERIFY(!v->overrides().note());
        QVERIFY(v->parts().errorLine->isVisible());
    }

    void fileFillsTheEditor_data()
    {
        const QByteArray longLine(IpOverrides::maxLine + 1, 'a');
        QByteArray fullFile;
        // Each line is exactly 30 bytes with its line break. The loop stops when another would
        // pass the cap, so the file ends at most 29 bytes below it and holds whole lines only.
        while (fullFile.size() + 30 <= IpOverrides::maxFileBytes)
            fullFile += "host.quib.example 203.0.113.9\n";
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("kind");    // what stands at the picked path
        QTest::addColumn<QString>("refused"); // the error line, empty when the file is read
        // The two refusals are told apart by their text: one for content that is not usable text,
        // one for size, with the cap written into it.
        const QString notText = IpOverrides::notText;
        const QString tooBig = L(IpOverrides::tooBig, {bytes(IpOverrides::maxFileBytes)});
        QTest::newRow("utf-8 text") << QByteArray("host.quib.example 203.0.113.9\nпривет 1.2.3.4\n") << "file"
                                    << QString();
        QTest::newRow("empty file") << QByteArray() << "file" << QString();
        // The length is given explicitly because the data contains a zero byte, at which a plain C
        // string would end.
        QTest::newRow("not utf-8") << QByteArray("\x89PNG\r\n\x1a\n\xff\xfe\x00\x01", 12) << "file"
                                   << notText;
        // This is a single line, so it breaks the line bound as well as the size cap; the expected
        // error shows that size is reported first.
        QTest::newRow("too big") << QByteArray(4 * 1024 * 1024 + 1, 'a') << "file" << tooBig;
        QTest::newRow("as big as allowed") << fullFile << "file" << QString();
        // Padding with the missing bytes plus one gives exactly maxFileBytes + 1. Line breaks are
        // used so that no line is too long and size is the only reason to refuse.
        QTest::newRow("a byte over the cap")
            << fullFile + QByteArray(IpOverrides::maxFileBytes - fullFile.size() + 1, '\n') << "file"
            << tooBig;
        // The line break does not count towards the length of the line, so maxLine characters
        // followed by one are still accepted.
        QTest::newRow("longest line allowed") << QByteArray(IpOverrides::maxLine, 'a') + "\nb"
                                              << "file" << QString();
        QTest::newRow("one long line") << longLine << "file" << notText;
        QTest::newRow("long line among short ones") << "a 1.2.3.4\n" + longLine + "\nb 1.2.3.4\n"
                                                    << "file" << notText;
        // A link is followed and judged by what it points to: a text is read, while a big file or
        // a device is refused like the target itself.
        QTest::newRow("link to a text") << QByteArray("host.quib.example 203.0.113.9") << "link" << QString();
        QTest::newRow("link to a big file") << QByteArray(4 * 1024 * 1024, '\n') << "link" << tooBig;
        // Opening a FIFO for reading normally blocks until someone writes, so a careless read
        // would hang the test here. The device in the next row has the opposite trouble: it never
        // runs out of bytes.
        QTest::newRow("FIFO nobody writes") << QByteArray() << "fifo" << notText;
        QTest::newRow("link to a device") << QByteArray() << "device" << notText;
    }
    void fileFillsTheEditor()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, kind);
        QFETCH(QString, refused);
        QString path = file("picked", bytes);
        const QString other = m_dir.filePath(QStringLiteral("other"));
        // The name is reused by each row, and neither QFile::link nor mkfifo replaces an existing
        // entry. Removing a link removes only the link, not its target.
        QFile::remove(other);
        if (kind == "link")
            QVERIFY(QFile::link(path, other));
        else if (kind == "device")
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), other));
        else if (kind == "fifo")
            QCOMPARE(::mkfifo(QFile::encodeName(other).constData(), 0600), 0);
        if (kind != "file")
            path = other;
        // The path is captured by value because the stored picker may be called after this scope's
        // variable has changed or gone.
        OverridesView::setFilePicker([path](QWidget*) { return std::optional<QString>(path); });
        auto* v = m_f->show<OverridesView>();
        QVERIFY(v);
        // Text already in the editor shows whether a refused file leaves it alone.
        v->overrides().setDraft(QStringLiteral("typed before"));
        v->pickFile();
        if (refused.isEmpty()) {
            QCOMPARE(v->overrides().draft(), QString::fromUtf8(bytes));
            QVERIFY(!v->overrides().error());
        } else {
            QCOMPARE(v->overrides().draft(), QStringLiteral("typed before"));
            QCOMPARE(v->overrides().error(), std::optional<QString>(refused));
            QVERIFY(v->parts().errorLine->isVisibleTo(v));
        }
        // Picking a file only fills the draft; sending remains a separate step.
        QCOMPARE(fake().count(Endpoints::overridesImport), 0);
    }

    // Every way text comes in from the clipboard is held to the editor's bounds: the screen's
    // button replaces the text, the editor's own paste inserts at the cursor.
    void pasteKeepsToTheEditorBounds_data()
    {
        QTest::addColumn<QString>("clip");
        QTest::addColumn<bool>("taken");
        QTest::newRow("a line") << QStringLiteral("x.quib.example 198.51.100.1") << true;
        // Four characters short of the bound, to leave room for "keep": pasted after it, the line
        // comes to exactly maxLine and is still taken.
        QTest::newRow("longest line allowed") << QString(IpOverrides::maxLine - 4, u'a') << true;
        QTest::newRow("one long line") << QString(4 * 1024 * 1024, u'a') << false;
        // Only line breaks, so no line is long and the total size alone must cause the refusal.
        QTest::newRow("too much text") << QString(IpOverrides::maxFileBytes + 1, u'\n') << false;
    }
    void pasteKeepsToTheEditorBounds()
    {
        QFETCH(QString, clip);
        QFETCH(bool, taken);
        auto* v = m_f->show<OverridesView>();
        QVERIFY(v);
        QGuiApplication::clipboard()->setText(clip);

        v->overrides().setDraft(QStringLiteral("keep"));
        v->overrides().paste();
        QCOMPARE(v->overrides().draft(), taken ? clip : QStringLiteral("keep"));

        v->overrides().setDraft(QStringLiteral("keep"));
        // The editor inserts where the cursor stands; at the end the result is "keep" followed by
        // the clipboard text.
        v->parts().editor->moveCursor(QTextCursor::End);
        v->parts().editor->paste();
        QCOMPARE(v->overrides().draft(), taken ? QStringLiteral("keep") + clip : QStringLiteral("keep"));
        // Joined with what stands on the cursor's line, the longest line allowed is too long.
        if (clip.size() == IpOverrides::maxLine - 4) {
            // With five characters in front, the same clipboard text makes a line of maxLine + 1,
            // so the paste is refused whole and not cut to fit.
            v->overrides().setDraft(QStringLiteral("keep!"));
            v->parts().editor->moveCursor(QTextCursor::End);
            v->parts().editor->paste();
            QCOMPARE(v->overrides().draft(), QStringLiteral("keep!"));
        }
        QCOMPARE(fake().count(Endpoints::overridesImport), 0);
    }

    void cancelledPickAndPaste()
    {
        // An empty optional is what the picker returns when the user cancels; it is neither an
        // error nor an empty file.
        OverridesView::setFilePicker([](QWidget*) { return std::optional<QString>(); });
        auto* v = m_f->show<OverridesView>();
        QVERIFY(v);
        v->overrides().setDraft(QStringLiteral("keep"));
        v->pickFile();
        QCOMPARE(v->overrides().draft(), QStringLiteral("keep"));
        QVERIFY(!v->overrides().error());

        // Pasting from an empty clipboard keeps the text instead of replacing it with nothing.
        QGuiApplication::clipboard()->clear();
        v->overrides().paste();
        QCOMPARE(v->overrides().draft(), QStringLiteral("keep"));
        QGuiApplication::clipboard()->setText(QStringLiteral("x.quib.example 198.51.100.1"));
        // The cursor is put at the end on purpose: the screen's paste must still replace the whole
        // text, not append to it.
        v->parts().editor->moveCursor(QTextCursor::End);
        v->overrides().paste();
        QCOMPARE(v->overrides().draft(), QStringLiteral("x.quib.example 198.51.100.1"));
    }

    void deleteAllAsksFirst()
    {
        fake().on(Endpoints::overrides, Reply::json(listJson(2)));
        fake().on(Endpoints::overridesClear, Reply::json(listJson(0)));
        auto* v = m_f->show<OverridesView>();
        QVERIFY(v);
        QTRY_COMPARE(v->overrides().list().size(), 2);
        QVERIFY(v->parts().clearAll->isVisible());
        m_f->save(QStringLiteral("overrides-list"));

        v->parts().clearAll->click();
        QCOMPARE(AskCenter::shared().current()->title, QStringLiteral("Удалить все переопределения?"));
        // Dismissing the question must leave the service untouched.
        AskCenter::shared().answer(std::nullopt);
        QCOMPARE(fake().count(Endpoints::overridesClear), 0);

        v->parts().clearAll->click();
        // The id is read from the question now open, as the earlier one is gone. Its first action
        // is the one that deletes.
        AskCenter::shared().answer(AskCenter::shared().current()->actions.at(0).id);
        // The list empties through the reply to the clear request, which carries no entries; the
        // overrides reply registered above still has two.
        QTRY_VERIFY(v->overrides().list().isEmpty());
        const auto sent = fake().requests(Endpoints::overridesClear);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(QJsonDocument::fromJson(sent.at(0).body).object(), QJsonObject());
        QVERIFY(!v->parts().clearAll->isVisible());
        QVERIFY(v->parts().section->findChild<QuibTextLabel*>(QStringLiteral("none")));
    }

    // An import that ends after the screen went changes nothing and does not crash.
    void importOutlivesTheScreen()
    {
        fake().on(Endpoints::overridesImport, Reply::held(Reply::json(listJson(1))));
        auto* v = m_f->show<OverridesView>();
        QVERIFY(v);
        v->overrides().setDraft(QStringLiteral("a 1.2.3.4"));
        v->overrides().importDraft();
        QTRY_COMPARE(fake().heldCount(), 1);
        // Destroys the screen while the import is unanswered, so v is not used after this point.
        m_f->window.reset();
        fake().release();
        QTRY_COMPARE(fake().count(Endpoints::overridesImport), 1);
        // Reached only if the late reply could be handled without the screen.
        QVERIFY(m_f->service.drained());
    }

    // The file dialog's list gives sizes and dates as the interface writes them, whatever the
    // system's language; names and types stay as they are.
    void fileListInInterfaceFormats()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile file(dir.filePath(QStringLiteral("hosts.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 123456 / 1024 is about 120.6, which the list is expected to show rounded as 121, with a
        // no-break space before the unit.
        file.write(QByteArray(123456, 'x'));
        file.close();
        QFileSystemModel files;
        const QModelIndex root = files.setRootPath(dir.path());
        // QFileSystemModel reads directories in the background, so the row appears only after the
        // event loop has run.
        QTRY_VERIFY(files.rowCount(root) == 1);
        // Made without a parent, so the unique_ptr owns it. Being declared after the source model,
        // it is destroyed before it.
        std::unique_ptr<QAbstractProxyModel> shown(OverridesView::interfaceFormats(nullptr));
        shown->setSourceModel(&files);
        // Indexes belong to one model; the source row has to be mapped before it can be read
        // through the proxy.
        const QModelIndex row = shown->mapFromSource(files.index(0, 0, root));
        const QFileInfo info(file.fileName());
        const QLocale ui = interfaceLocale();
        QCOMPARE(row.data().toString(), QStringLiteral("hosts.txt"));
        QCOMPARE(row.siblingAtColumn(1).data().toString(), QStringLiteral("121\u00A0КБ"));
        // The expected date is built from the file's own timestamp and the interface locale, so
        // the check does not depend on the machine's language or clock.
        QCOMPARE(row.siblingAtColumn(3).data().toString(),
                 ui.toString(info.lastModified(), QLocale::ShortFormat));
        // The type column is compared with the source model's own text, since that may vary with
        // the system and the proxy must pass it through.
        QCOMPARE(row.siblingAtColumn(2).data(), files.index(0, 2, root).data());
    }
};

QUIB_TEST_MAIN(TestOverrides)
#include "tst_overrides.moc"
