#include "overridesview.h"

#include "core/core.h"
#include "core/currenterror.h"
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
#include "platform/smallfile.h"
#include "settings/destructivebutton.h"
#include "settings/dividedrows.h"
#include "settings/elidedline.h"
#include "settings/settingsframe.h"

#include <QClipboard>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QShowEvent>
#include <QTextCursor>

namespace {
std::optional<QString> systemPicker(QWidget* parent)
{
    // Qt's own dialog: a desktop's GTK one answers only under glib's event loop, which the
    // client does not run (platform/eventloop.h).
    const QString path = QFileDialog::getOpenFileName(parent, QString(), QString(), QString(), nullptr,
                                                      QFileDialog::DontUseNativeDialog);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

OverridesView::FilePicker& pickerSlot()
{
    static OverridesView::FilePicker picker = systemPicker;
    return picker;
}

QFont mono(const QFont& like)
{
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (like.pixelSize() > 0)
        f.setPixelSize(like.pixelSize());
    else
        f.setPointSizeF(like.pointSizeF());
    return f;
}

bool isBlankText(const QString& text)
{
    return text.trimmed().isEmpty();
}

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
    auto* host = new ElidedLine(o.host, QuibFont::body(), QuibTextLabel::textRole, Qt::ElideMiddle);
    host->setObjectName(QStringLiteral("host"));
    texts->addWidget(host);
    auto* ips = new QuibTextLabel(o.ips.join(QStringLiteral(", ")), mono(QuibFont::caption()),
                                  QuibTextLabel::hintRole);
    ips->setTextFormat(Qt::PlainText);
    ips->setObjectName(QStringLiteral("ips"));
    ips->setWordWrap(true);
    texts->addWidget(ips);
    line->addLayout(texts, 1);
    return box;
}

// The editor: text dropped or pasted into it directly is held to the same bounds as the
// screen's own paste, so no way in hands it a line it cannot lay out in time.
class BoundedEditor : public QPlainTextEdit
{
public:
    explicit BoundedEditor(std::function<bool(const QString&)> fits) : m_fits(std::move(fits)) {}

protected:
    // Checked on the drop or paste itself, not on every move of a drag over the editor.
    void insertFromMimeData(const QMimeData* source) override
    {
        if (fitsAfterInsert(source))
            QPlainTextEdit::insertFromMimeData(source);
    }

private:
    // What the editor would hold: its text with the selection replaced by the insert.
    bool fitsAfterInsert(const QMimeData* source) const
    {
        if (!source || !source->hasText())
            return true;
        const QString all = toPlainText();
        const QTextCursor cursor = textCursor();
        return m_fits(all.left(cursor.selectionStart()) + source->text() + all.mid(cursor.selectionEnd()));
    }

    std::function<bool(const QString&)> m_fits;
};

} // namespace

void OverridesView::setFilePicker(FilePicker picker)
{
    if (picker) {
        pickerSlot() = std::move(picker);
        return;
    }
    pickerSlot() = systemPicker;
}

OverridesView::OverridesView(Core& core, QWidget* parent) : QWidget(parent), m_core(core)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_frame = new SettingsFrame(QStringLiteral("Переопределение IP"), this);
    outer->addWidget(m_frame);
    setWindowTitle(m_frame->windowTitle());
    QVBoxLayout* column = m_frame->column();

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
    m_editor = new BoundedEditor([this](const QString& text) { return fitsEditor(text); });
    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->setFont(mono(QuibFont::callout()));
    m_editor->setPlaceholderText(example);
    // The placeholder is only an example line: the editor reads as the screen's subject.
    m_editor->setAccessibleName(m_frame->windowTitle());
    m_editor->setTabChangesFocus(true);
    m_editor->setMinimumHeight(m_look.editorMin);
    m_editor->setMaximumHeight(m_look.editorMax);
    m_editor->viewport()->setAutoFillBackground(false);
    m_editor->setAutoFillBackground(false);
    m_editor->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    const auto colours = [this] {
        const QuibPalette& pal = QuibTheme::shared().palette();
        QPalette p = m_editor->palette();
        p.setColor(QPalette::Text, pal.text);
        QColor hint = pal.hint;
        hint.setAlphaF(m_look.placeholderOpacity);
        p.setColor(QPalette::PlaceholderText, hint);
        m_editor->setPalette(p);
    };
    colours();
    connect(&QuibTheme::shared(), &QuibTheme::paletteChanged, m_editor, colours);
    cardBox->addWidget(m_editor);
    column->addWidget(card);
    connect(m_editor, &QPlainTextEdit::textChanged, this, &OverridesView::updateImport);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(m_look.buttonGap);
    auto* pasteButton = new QuibGlassButton(L(QStringLiteral("Вставить")));
    pasteButton->setSymbol(QStringLiteral("doc.on.clipboard"));
    pasteButton->setObjectName(QStringLiteral("paste"));
    connect(pasteButton, &QAbstractButton::clicked, this, &OverridesView::paste);
    auto* fileButton = new QuibGlassButton(L(QStringLiteral("Файл")));
    fileButton->setSymbol(QStringLiteral("folder"));
    fileButton->setObjectName(QStringLiteral("file"));
    connect(fileButton, &QAbstractButton::clicked, this, &OverridesView::pickFile);
    m_import = new QuibGlassButton(L(QStringLiteral("Импорт")), true);
    m_import->setSymbol(QStringLiteral("square.and.arrow.down"));
    m_import->setTint(QuibTheme::shared().palette().emeraldStrong);
    connect(&QuibTheme::shared(), &QuibTheme::paletteChanged, m_import,
            [this] { m_import->setTint(QuibTheme::shared().palette().emeraldStrong); });
    connect(m_import, &QAbstractButton::clicked, this, &OverridesView::importText);
    for (auto* b : {pasteButton, fileButton, m_import})
        b->setFont(QuibFont::subheadline(QFont::Medium));
    buttons->addWidget(pasteButton);
    buttons->addWidget(fileButton);
    buttons->addStretch(1);
    buttons->addWidget(m_import);
    column->addLayout(buttons);

    m_errorLine = SettingsRows::errorText(std::nullopt);
    column->addWidget(m_errorLine);

    m_noteLine = new QWidget;
    auto* noteRow = new QHBoxLayout(m_noteLine);
    noteRow->setContentsMargins(m_look.inset, 0, m_look.inset, 0);
    noteRow->setSpacing(6);
    auto* check =
        new GlyphView(QStringLiteral("checkmark.circle.fill"), QuibFont::footnote().pointSizeF() / 0.75);
    m_noteLabel =
        new QuibTextLabel(QString(), QuibFont::footnote(), [](const QuibPalette& p) { return p.brand; });
    m_noteLabel->setWordWrap(true);
    const auto checkTint = [check] { check->setColor(QuibTheme::shared().palette().brand); };
    checkTint();
    connect(&QuibTheme::shared(), &QuibTheme::paletteChanged, check, checkTint);
    noteRow->addWidget(check, 0, Qt::AlignTop);
    noteRow->addWidget(m_noteLabel, 1);
    column->addWidget(m_noteLine);

    m_sectionSlot = new QWidget;
    auto* slot = new QVBoxLayout(m_sectionSlot);
    slot->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_sectionSlot);

    m_clearAll = new DestructiveButton(L(QStringLiteral("Удалить все переопределения")), QStringLiteral("trash"));
    m_clearAll->setObjectName(QStringLiteral("clearAll"));
    column->addWidget(m_clearAll);
    column->addStretch(1);

    QPointer<OverridesView> self(this);
    m_confirmClear = quibAsk(this, QStringLiteral("Удалить все переопределения?"),
                             QStringLiteral("Серверы снова будут по адресам из DNS."),
                             {QuibAskAction{QStringLiteral("Удалить все"), true, [self] {
                                                if (self)
                                                    self->clear();
                                            }}});
    connect(m_clearAll, &QAbstractButton::clicked, this, [this] { m_confirmClear->setPresented(true); });
    render();
}

void OverridesView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        load();
}

QString OverridesView::text() const
{
    return m_editor->toPlainText();
}

void OverridesView::setText(const QString& text)
{
    m_editor->setPlainText(text);
}

void OverridesView::paste()
{
    // Text the editor cannot take counts as no text at all: the editor stays as it was.
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (data && data->hasText()) {
        const QString text = data->text();
        if (fitsEditor(text))
            setText(text);
    }
}

void OverridesView::pickFile()
{
    const std::optional<QString> path = pickerSlot()(this);
    if (path)
        readFile(*path);
}

bool OverridesView::fitsEditor(const QString& text) const
{
    // A file of so many bytes never decodes to more characters.
    return text.size() <= m_look.maxFileBytes && longestLine(text) <= m_look.maxLine;
}

void OverridesView::readFile(const QString& path)
{
    // Never waits on a FIFO or device, and refuses a file too big or with a line too long
    // before the editor sees any of it.
    SmallFileFault fault = SmallFileFault::unreadable;
    const std::optional<QString> contents = readSmallText(path, m_look.maxFileBytes, m_look.maxLine, &fault);
    if (!contents) {
        m_error = fault == SmallFileFault::tooBig ? L(tooBig, {bytes(m_look.maxFileBytes)}) : L(notText);
        render();
        return;
    }
    setText(*contents);
}

void OverridesView::load()
{
    auto task = loadTask(QPointer<OverridesView>(this), m_core);
    Q_UNUSED(task);
}

void OverridesView::importText()
{
    if (m_busy || isBlankText(text()))
        return;
    m_busy = true;
    m_error.reset();
    m_note.reset();
    render();
    auto task = importTask(QPointer<OverridesView>(this), m_core, text());
    Q_UNUSED(task);
}

void OverridesView::clear()
{
    auto task = clearTask(QPointer<OverridesView>(this), m_core);
    Q_UNUSED(task);
}

QCoro::Task<> OverridesView::loadTask(QPointer<OverridesView> self, Core& core)
{
    std::optional<OverridesBody> body;
    std::optional<QString> failure;
    try {
        body = co_await core.send<OverridesBody>(QStringLiteral("GET"), QStringLiteral("/api/overrides"),
                                                 Core::NoBody{}, OverridesLook().timeout);
    } catch (const std::exception&) {
        failure = describeCurrentError();
    }
    // The screen may be gone by now; then the answer goes nowhere.
    if (!self)
        co_return;
    if (body)
        self->m_list = std::move(body->overrides);
    else
        self->m_error = std::move(failure);
    self->render();
}

QCoro::Task<> OverridesView::importTask(QPointer<OverridesView> self, Core& core, QString text)
{
    const QJsonObject body{{QStringLiteral("text"), text}};
    std::optional<OverridesBody> reply;
    std::optional<QString> failure;
    try {
        reply = co_await core.send<OverridesBody>(
            QStringLiteral("POST"), QStringLiteral("/api/overrides/import"), body, OverridesLook().timeout);
    } catch (const std::exception&) {
        failure = describeCurrentError();
    }
    if (!self)
        co_return;
    self->m_busy = false;
    if (reply) {
        self->m_list = std::move(reply->overrides);
        self->m_note =
            L(QStringLiteral("Готово. Всего переопределений: %lld"), {QString::number(self->m_list.size())});
        self->setText(QString());
    } else {
        self->m_error = std::move(failure);
    }
    self->render();
}

QCoro::Task<> OverridesView::clearTask(QPointer<OverridesView> self, Core& core)
{
    const QJsonObject empty;
    std::optional<OverridesBody> reply;
    std::optional<QString> failure;
    try {
        reply = co_await core.send<OverridesBody>(
            QStringLiteral("POST"), QStringLiteral("/api/overrides/clear"), empty, OverridesLook().timeout);
    } catch (const std::exception&) {
        failure = describeCurrentError();
    }
    if (!self)
        co_return;
    if (reply) {
        self->m_list = std::move(reply->overrides);
        self->m_note.reset();
    } else {
        self->m_error = std::move(failure);
    }
    self->render();
}

void OverridesView::updateImport()
{
    m_import->setEnabled(!m_busy && !isBlankText(text()));
}

void OverridesView::render()
{
    updateImport();
    m_errorLine->setText(m_error);
    // The note is already looked up.
    m_noteLabel->setText(m_note.value_or(QString()));
    m_noteLine->setVisible(m_note.has_value());
    m_clearAll->setVisible(!m_list.isEmpty());
    renderList();
}

void OverridesView::renderList()
{
    if (m_section) {
        m_section->hide();
        m_section->deleteLater();
    }
    QList<QWidget*> rows;
    if (m_list.isEmpty()) {
        const SettingsRowsLook kit;
        auto* none = new QuibTextLabel(L(QStringLiteral("Переопределений нет")), QuibFont::body(),
                                       QuibTextLabel::hintRole);
        none->setObjectName(QStringLiteral("none"));
        none->setContentsMargins(kit.side, kit.rowPadY, kit.side, kit.rowPadY);
        rows << none;
    }
    for (const Override& o : m_list)
        rows << overrideRow(o);
    m_section =
        SettingsRows::section(QStringLiteral("Переопределения"), QStringLiteral("arrow.left.arrow.right"),
                              QStringLiteral("Применится при следующем подключении."), dividedRows(rows));
    m_sectionSlot->layout()->addWidget(m_section);
}
