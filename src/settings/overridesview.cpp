/*
 * Lets the user type, paste or load address overrides, import them and see the resulting list.
 * IpOverrides holds the draft, the error, the note and the list; this view sends it the user's
 * actions and redraws from its two signals. draftChanged leads to showDraft(), which brings the
 * editor in line, and changed leads to render(), which redoes the lines under the buttons and the
 * list. The list is loaded when the screen is shown, not when it is built. The helpers before the
 * view supply the file dialog, the row of one override and an editor that refuses inserts beyond a
 * bound.
 */
#include "overridesview.h"

#include "core/l10n.h"
#include "design/controls/glyphview.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibglassbutton.h"
#include "design/controls/quibglasssurface.h"
#include "design/controls/quibtextlabel.h"
#include "design/controls/quibtheme.h"
#include "design/kit/quibask.h"
#include "design/kit/settingserror.h"
#include "design/kit/settingsicon.h"
#include "design/kit/settingsrows.h"
#include "design/kit/settingsrowslook.h"
#include "design/kit/settingssection.h"
#include "platform/bytes.h"
#include "platform/sharedhelpers.h"
#include "settings/destructivebutton.h"
#include "settings/dividedrows.h"
#include "settings/elidedline.h"
#include "settings/settingsframe.h"

#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScreen>
#include <QShowEvent>
#include <QTextCursor>
#include <QTreeView>

namespace {
// The type column's texts. Qt's Russian catalogue on this platform lacks the context they
// are looked up in, so the dialog would say "Folder" in a Russian window.
class TypeNames final : public QFileIconProvider
{
public:
    // The order of the tests matters. A root is also a directory, so it is asked first. isDir()
    // follows links, so a link to a folder reads as a folder and a link to a file as a link,
    // before its suffix is looked at. "list.tar.gz" has the suffix "gz" and gives "Файл gz".
    QString type(const QFileInfo& info) const override
    {
        if (isEnglishUI())
            return QFileIconProvider::type(info);
        if (info.isRoot())
            return QStringLiteral("Диск");
        if (info.isDir())
            return QStringLiteral("Папка");
        if (info.isSymLink())
            return QStringLiteral("Ярлык");
        if (const QString suffix = info.suffix(); !suffix.isEmpty())
            return QStringLiteral("Файл %1").arg(suffix);
        return QStringLiteral("Файл");
    }
};

// Qt's file list writes sizes and dates in the system's formats; the interface has its own
// whatever the system's language.
class InterfaceFormats final : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        // The size and date columns' display text is replaced; other roles, other columns and a
        // source of another type go through untouched.
        if (!files || role != Qt::DisplayRole ||
            (index.column() != sizeColumn && index.column() != dateColumn))
            return QIdentityProxyModel::data(index, role);
        // The file model knows only its own indexes, so the proxy's index is mapped back first.
        const QFileInfo info = files->fileInfo(mapToSource(index));
        if (index.column() == dateColumn)
            return interfaceLocale().toString(info.lastModified(), QLocale::ShortFormat);
        // Folders and other entries that are not files keep what the source model says in the size
        // column.
        if (!info.isFile())
            return QIdentityProxyModel::data(index, role);
        return bytes(info.size());
    }

private:
    // QFileSystemModel's columns: name, size, type, date modified.
    static constexpr int sizeColumn = 1, dateColumn = 3;
};

std::optional<QString> systemPicker(QWidget* parent)
{
    // Qt's own dialog: a desktop's GTK one answers only under glib's event loop, which the
    // client does not run (platform/eventloop.h).
    QFileDialog dialog(parent);
    // Set ahead of the other properties: the proxy model and the search for the list view below
    // depend on the dialog being made of Qt's own widgets.
    dialog.setOptions(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setViewMode(QFileDialog::Detail);
    TypeNames types;
    dialog.setIconProvider(&types);
    // The dialog is the proxy's parent, so the proxy goes when the dialog does.
    dialog.setProxyModel(OverridesView::interfaceFormats(&dialog));
    // Where a user keeps files, not the folder the client happened to start in.
    dialog.setDirectory(QDir::homePath());
    // The size and date columns as wide as the interface's texts in them are.
    if (auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        // The view is found by the object name Qt gives it inside the dialog. If there is no such
        // view, this block is skipped and the columns keep their default widths.
        const QLocale ui = interfaceLocale();
        const QFontMetrics metrics(list->font());
        // Room for the cell's margins, as the measured text alone would be cut short.
        const int pad = 3 * metrics.averageCharWidth();
        // 1023 * 1024 + 1000 is 1048552, 24 bytes short of 1024 * 1024. Counted in units of 1024
        // that is about 1023.98, with four digits before the point, so the text is a long one.
        const QString widestSize = bytes(1023 * 1024 + 1000);
        // Day, month, hour and minute have two digits each, so formats without leading zeros are
        // measured at full length too.
        const QString widestDate =
            ui.toString(QDateTime(QDate(2026, 12, 28), QTime(23, 59)), QLocale::ShortFormat);
        // Sections 1 and 3 are the size and date columns whose texts InterfaceFormats replaces.
        list->header()->resizeSection(1, metrics.horizontalAdvance(widestSize) + pad);
        list->header()->resizeSection(3, metrics.horizontalAdvance(widestDate) + pad);
    }
    // Wide enough for the name, size, type and date columns, within the screen.
    QSize size(900, 560);
    // The parent's screen is used, or the primary one without a parent. Width and height are
    // limited separately to 90 % of the free area: with 800 by 600 available the dialog becomes
    // 720 by 540, while on a large screen it stays 900 by 560.
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() * 0.9);
    dialog.resize(size);
    // A cancelled dialog and an empty selection are the same to the caller: no path.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

} // namespace

// The proxy's class is private to this source, so it is handed out as its base type; the given
// parent owns it.
QAbstractProxyModel* OverridesView::interfaceFormats(QObject* parent)
{
    return new InterfaceFormats(parent);
}

namespace {

OverridesView::FilePicker& pickerSlot()
{
    // One picker for all views, starting as the system dialog. setFilePicker() keeps the slot from
    // becoming empty, so pickFile() calls it without a check.
    static OverridesView::FilePicker picker = systemPicker;
    return picker;
}

// The system's fixed-width face at the size of the given font. pixelSize() is -1 when that font
// was set in points, so the size is copied in the unit it was set in.
QFont mono(const QFont& like)
{
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (like.pixelSize() > 0)
        f.setPixelSize(like.pixelSize());
    else
        f.setPointSizeF(like.pointSizeF());
    return f;
}

// Returns a row without a parent; the section it is placed in takes it over. The host gets one
// line and the addresses wrap under it.
QWidget* overrideRow(const Override& o)
{
    const SettingsRowsLook kit;
    auto* box = new QWidget;
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(kit.side, kit.togglePadY, kit.side, kit.togglePadY);
    line->setSpacing(kit.gap);
    line->addWidget(SettingsRows::icon(QStringLiteral("server.rack"), true), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(kit.textSpacing);
    // Shortened in the middle, so the start of a long host and its ending both stay readable.
    auto* host = new ElidedLine(o.host, QuibFont::body(), QuibTextLabel::textRole, Qt::ElideMiddle);
    host->setObjectName(QStringLiteral("host"));
    texts->addWidget(host);
    auto* ips = new QuibTextLabel(o.ips.join(QStringLiteral(", ")), mono(QuibFont::caption()),
                                  QuibTextLabel::hintRole);
    // The addresses come from imported text; plain format keeps the label from taking any of it
    // for markup.
    ips->setTextFormat(Qt::PlainText);
    ips->setObjectName(QStringLiteral("ips"));
    ips->setWordWrap(true);
    texts->addWidget(ips);
    line->addLayout(texts, 1);
    return box;
}

// The editor: text dropped or pasted into it directly is held to the same bounds as the
// screen's own paste, so no way in hands it a line it cannot lay out in time.
class BoundedEditor final : public QPlainTextEdit
{
public:
    explicit BoundedEditor(std::function<bool(const QString&)> fits) : m_fits(std::move(fits)) {}

protected:
    // Checked on the drop or paste itself, not on every move of a drag over the editor.
    void insertFromMimeData(const QMimeData* source) override
    {
        // An insert that would not fit is dropped whole: the editor keeps its text and its
        // selection.
        if (fitsAfterInsert(source))
            QPlainTextEdit::insertFromMimeData(source);
    }

private:
    // What the editor would hold: its text with the selection replaced by the insert.
    bool fitsAfterInsert(const QMimeData* source) const
    {
        // Data without text adds nothing to measure, so it is left to the base class.
        if (!source || !source->hasText())
            return true;
        const QString all = toPlainText();
        const QTextCursor cursor = textCursor();
        // Cursor positions serve as indexes because toPlainText() has one character per line
        // break. With "abcdef", positions 2 to 4 selected and "XY" inserted, the text tested is
        // "abXYef". Without a selection start and end are equal and nothing is left out.
        return m_fits(all.left(cursor.selectionStart()) + source->text() + all.mid(cursor.selectionEnd()));
    }

    std::function<bool(const QString&)> m_fits;
};

} // namespace

// An empty function restores the system dialog.
void OverridesView::setFilePicker(FilePicker picker)
{
    if (picker) {
        pickerSlot() = std::move(picker);
        return;
    }
    pickerSlot() = systemPicker;
}

OverridesView::OverridesView(Core& core, QWidget* parent)
    : QWidget(parent), m_overrides(new IpOverrides(core, this))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_parts.frame = new SettingsFrame(QStringLiteral("Переопределение IP"), this);
    outer->addWidget(m_parts.frame);
    setWindowTitle(m_parts.frame->windowTitle());
    QVBoxLayout* column = m_parts.frame->column();

    auto* help =
        new QuibTextLabel(L(QStringLiteral("Свои IP-адреса для серверов — когда обычный адрес недоступен. "
                                           "Вставьте строки «имя адрес», записи hosts или JSON.")),
                          QuibFont::footnote(), QuibTextLabel::hintRole);
    help->setWordWrap(true);
    help->setContentsMargins(m_look.inset, 0, m_look.inset, 0);
    column->addWidget(help);

    auto* card = new QuibGlassSurface(m_look.editorRadius);
    auto* cardBox = new QVBoxLayout(card);
    cardBox->setContentsMargins(m_look.editorPad, m_look.editorPad, m_look.editorPad, m_look.editorPad);
    // The bound is the one IpOverrides itself defines, so the editor and the rest of the screen
    // cannot drift apart.
    m_parts.editor = new BoundedEditor(&IpOverrides::fits);
    m_parts.editor->setFrameShape(QFrame::NoFrame);
    m_parts.editor->setFont(mono(QuibFont::callout()));
    m_parts.editor->setPlaceholderText(example);
    // The placeholder is only an example line: the editor reads as the screen's subject.
    m_parts.editor->setAccessibleName(m_parts.frame->windowTitle());
    // Tab moves on to the buttons instead of entering a tab character, which lets the keyboard
    // leave the editor.
    m_parts.editor->setTabChangesFocus(true);
    m_parts.editor->setMinimumHeight(m_look.editorMin);
    m_parts.editor->setMaximumHeight(m_look.editorMax);
    // Both the editor and its viewport give up their background, so that the glass card shows
    // behind the text.
    m_parts.editor->viewport()->setAutoFillBackground(false);
    m_parts.editor->setAutoFillBackground(false);
    m_parts.editor->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    const auto colours = [this] {
        const QuibPalette& pal = QuibTheme::shared().palette();
        // Starts from the editor's present palette and replaces two colours, leaving the other
        // roles as they are.
        QPalette p = m_parts.editor->palette();
        p.setColor(QPalette::Text, pal.text);
        QColor hint = pal.hint;
        hint.setAlphaF(m_look.placeholderOpacity);
        p.setColor(QPalette::PlaceholderText, hint);
        m_parts.editor->setPalette(p);
    };
    colours();
    connect(&QuibTheme::shared(), &QuibTheme::paletteChanged, m_parts.editor, colours);
    cardBox->addWidget(m_parts.editor);
    column->addWidget(card);
    // The flag is up while setDraft() runs, so the draftChanged it may send finds showDraft()
    // unwilling to write to the editor. With m_overrides as the context, the connection ends if
    // that object is destroyed before the editor.
    connect(m_parts.editor, &QPlainTextEdit::textChanged, m_overrides, [this] {
        m_editing = true;
        m_overrides->setDraft(m_parts.editor->toPlainText());
        m_editing = false;
    });

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(m_look.buttonGap);
    m_parts.paste = new QuibGlassButton(L(QStringLiteral("Вставить")));
    m_parts.paste->setSymbol(QStringLiteral("doc.on.clipboard"));
    m_parts.paste->setObjectName(QStringLiteral("paste"));
    // The pasted text does not go into the editor directly: it becomes the draft and arrives
    // through showDraft().
    connect(m_parts.paste, &QAbstractButton::clicked, m_overrides, &IpOverrides::paste);
    m_parts.file = new QuibGlassButton(L(QStringLiteral("Файл")));
    m_parts.file->setSymbol(QStringLiteral("folder"));
    m_parts.file->setObjectName(QStringLiteral("file"));
    connect(m_parts.file, &QAbstractButton::clicked, this, &OverridesView::pickFile);
    m_parts.import = new QuibGlassButton(L(QStringLiteral("Импорт")), true);
    m_parts.import->setSymbol(QStringLiteral("square.and.arrow.down"));
    // A tint is a plain colour and not a role, so it is set again below whenever the palette
    // changes.
    m_parts.import->setTint(QuibTheme::shared().palette().emeraldStrong);
    connect(&QuibTheme::shared(), &QuibTheme::paletteChanged, m_parts.import,
            [this] { m_parts.import->setTint(QuibTheme::shared().palette().emeraldStrong); });
    connect(m_parts.import, &QAbstractButton::clicked, m_overrides, &IpOverrides::importDraft);
    for (auto* b : {m_parts.paste, m_parts.file, m_parts.import})
        b->setFont(QuibFont::subheadline(QFont::Medium));
    buttons->addWidget(m_parts.paste);
    buttons->addWidget(m_parts.file);
    buttons->addStretch(1);
    buttons->addWidget(m_parts.import);
    column->addLayout(buttons);

    // Created once with no error and kept in place; render() only changes its text.
    m_parts.errorLine = SettingsRows::errorText(std::nullopt);
    column->addWidget(m_parts.errorLine);

    m_parts.noteLine = new QWidget;
    auto* noteRow = new QHBoxLayout(m_parts.noteLine);
    noteRow->setContentsMargins(m_look.inset, 0, m_look.inset, 0);
    noteRow->setSpacing(6);
    // The glyph's size is the footnote's point size turned into pixels at 96 dots per inch: 9
    // points / 0.75 gives 12.
    auto* check =
        new GlyphView(QStringLiteral("checkmark.circle.fill"), QuibFont::footnote().pointSizeF() / 0.75);
    m_parts.noteLabel =
        new QuibTextLabel(QString(), QuibFont::footnote(), [](const QuibPalette& p) { return p.brand; });
    m_parts.noteLabel->setWordWrap(true);
    const auto checkTint = [check] { check->setColor(QuibTheme::shared().palette().brand); };
    checkTint();
    connect(&QuibTheme::shared(), &QuibTheme::paletteChanged, check, checkTint);
    noteRow->addWidget(check, 0, Qt::AlignTop);
    noteRow->addWidget(m_parts.noteLabel, 1);
    column->addWidget(m_parts.noteLine);

    // Holds the list's place in the column: renderList() replaces the section inside it, and the
    // button below stays last.
    m_sectionSlot = new QWidget;
    auto* slot = new QVBoxLayout(m_sectionSlot);
    slot->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_sectionSlot);

    m_parts.clearAll =
        new DestructiveButton(L(QStringLiteral("Удалить все переопределения")), QStringLiteral("trash"));
    m_parts.clearAll->setObjectName(QStringLiteral("clearAll"));
    column->addWidget(m_parts.clearAll);
    column->addStretch(1);

    // The question keeps its action for as long as it exists, so the action holds a guarded
    // pointer and does nothing once the object is gone.
    QPointer<IpOverrides> overrides(m_overrides);
    m_parts.confirmClear = quibAsk(this, QStringLiteral("Удалить все переопределения?"),
                                   QStringLiteral("Серверы снова будут по адресам из DNS."),
                                   {QuibAskAction{QStringLiteral("Удалить все"), true, [overrides] {
                                                      if (overrides)
                                                          overrides->clear();
                                                  }}});
    // The button merely opens the question; the list is cleared by the action given to quibAsk
    // above.
    connect(m_parts.clearAll, &QAbstractButton::clicked, this,
            [this] { m_parts.confirmClear->setPresented(true); });
    connect(m_overrides, &IpOverrides::changed, this, &OverridesView::render);
    connect(m_overrides, &IpOverrides::draftChanged, this, &OverridesView::showDraft);
    // Drawn once by hand, since no signal has come yet; before the first load this shows the state
    // IpOverrides starts with.
    render();
}

void OverridesView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, as when a minimised window is restored.
    // Loading is left to shows the program makes itself, so it happens again each time the screen
    // is opened that way.
    if (!event->spontaneous())
        m_overrides->load();
}

void OverridesView::pickFile()
{
    // A dismissed dialog gives no path, and the draft stays as it was.
    const std::optional<QString> path = pickerSlot()(this);
    if (path)
        m_overrides->readFile(*path);
}

void OverridesView::showDraft()
{
    // The editor's own changes come back as its own text: it is set only for a draft from
    // elsewhere, so the cursor stays where the user put it and a keystroke copies the text once.
    if (!m_editing && m_parts.editor->toPlainText() != m_overrides->draft())
        m_parts.editor->setPlainText(m_overrides->draft());
    // Done for the editor's own changes as well, because typing can make the draft importable or
    // not.
    updateImport();
}

void OverridesView::updateImport()
{
    m_parts.import->setEnabled(m_overrides->canImport());
}

// Sets everything from the present state instead of tracking what changed, so it can be called at
// any time after the widgets exist.
void OverridesView::render()
{
    updateImport();
    m_parts.errorLine->setText(m_overrides->error());
    // The note is already looked up.
    m_parts.noteLabel->setText(m_overrides->note().value_or(QString()));
    m_parts.noteLine->setVisible(m_overrides->note().has_value());
    // With an empty list there is nothing to delete, so the button goes away along with the last
    // override.
    m_parts.clearAll->setVisible(!m_overrides->list().isEmpty());
    renderList();
}

void OverridesView::renderList()
{
    // Null on the first call. The old section is hidden at once because deleteLater() waits for
    // the event loop; until then it would stand beside the new one in the slot.
    if (m_parts.section) {
        m_parts.section->hide();
        m_parts.section->deleteLater();
    }
    QList<QWidget*> rows;
    const QList<Override>& list = m_overrides->list();
    // An empty list still gets a section, with this text as its one row; the loop below then adds
    // nothing.
    if (list.isEmpty()) {
        const SettingsRowsLook kit;
        auto* none = new QuibTextLabel(L(QStringLiteral("Переопределений нет")), QuibFont::body(),
                                       QuibTextLabel::hintRole);
        none->setObjectName(QStringLiteral("none"));
        none->setContentsMargins(kit.side, kit.rowPadY, kit.side, kit.rowPadY);
        rows << none;
    }
    for (const Override& o : list)
        rows << overrideRow(o);
    m_parts.section =
        SettingsRows::section(QStringLiteral("Переопределения"), QStringLiteral("arrow.left.arrow.right"),
                              QStringLiteral("Применится при следующем подключении."), dividedRows(rows));
    // The slot's layout takes the new section as a child, so the slot owns it until the next call
    // replaces it.
    m_sectionSlot->layout()->addWidget(m_parts.section);
}
