/*
 * Builds the proxy form once and keeps it in step with a LanProxyEditor, which holds the values.
 * Typing goes from a line edit to a setter of the editor; the editor's changed signal comes back
 * to render(), which copies the editor's state into the widgets. Status changes of the model lead
 * to render() too, because the address line is made from the status. Showing the screen starts a
 * load and the save button starts a save, both as detached tasks that nothing here waits for.
 */
#include "lanproxyview.h"

#include "design/kit/focushold.h"
#include "platform/announcer.h"

#include "core/detach.h"
#include "core/l10n.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibglassbutton.h"
#include "design/controls/quibglassgroup.h"
#include "design/controls/quibplainbutton.h"
#include "design/controls/quibtextlabel.h"
#include "design/controls/quibtheme.h"
#include "design/kit/focusscope.h"
#include "design/kit/settingsdivider.h"
#include "design/kit/settingserror.h"
#include "design/kit/settingsrows.h"
#include "design/kit/settingssection.h"
#include "design/kit/settingstexts.h"
#include "design/kit/settingstoggle.h"
#include "model/appmodel.h"
#include "platform/announcer.h"
#include "supportparts.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {
// QFont::pixelSize() is -1 for a font sized in points, so such a base falls back to 15 px; a base
// of 17 px gives a fixed-width font of 17 px.
QFont mono(const QFont& base, QFont::Weight weight)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(base.pixelSize() > 0 ? base.pixelSize() : 15);
    font.setWeight(weight);
    return font;
}
} // namespace

// The order matters: field() fills the port, user and pass pointers, so their signals can be
// connected only afterwards, and the closing render() touches nearly every part, so it has to come
// when all of them exist.
LanProxyView::LanProxyView(AppModel& model, std::unique_ptr<LanProxyEditor> editor, QWidget* parent)
    : QWidget(parent), m_model(model), m_editor(std::move(editor))
{
    const SupportLook look;
    m_parts.frame = SupportFrame::fill(this, L(titleText)).frame;
    QVBoxLayout* column = m_parts.frame->addGlassColumn();

    column->addWidget(hintLine(L(introText), QuibFont::footnote()));

    // The switch is given one function to read the editor's state and one to report a flip;
    // render() calls refresh() on it after the editor changes.
    m_parts.toggle = SettingsRows::toggle(
        switchText, offNote, QStringLiteral("network"), [this] { return m_editor->enabled(); },
        [this](bool on) { m_editor->flipSwitch(on); });
    auto* fields = new QWidget;
    auto* fieldRows = new QVBoxLayout(fields);
    fieldRows->setContentsMargins(look.rowPadX, look.rowPadY, look.rowPadX, look.rowPadY);
    fieldRows->setSpacing(m_look.fieldSpacing);
    // Each call creates the line edit and stores it through the second argument, so m_parts.port,
    // user and pass are null before these three lines.
    fieldRows->addWidget(field(QStringLiteral("Порт"), m_parts.port));
    fieldRows->addWidget(field(QStringLiteral("Логин"), m_parts.user));
    fieldRows->addWidget(field(QStringLiteral("Пароль"), m_parts.pass));
    column->addWidget(SettingsRows::section(sectionText, QStringLiteral("network"), std::nullopt,
                                            {m_parts.toggle, SettingsRows::divider(), fields}));

    auto* deviceRow = new QWidget;
    auto* device = new QHBoxLayout(deviceRow);
    device->setContentsMargins(look.rowPadX, look.rowPadY, look.rowPadX, look.rowPadY);
    device->setSpacing(m_look.rowSpacing);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(m_look.lineSpacing);
    m_parts.address =
        new QuibTextLabel(QString(), mono(QuibFont::body(), QFont::DemiBold), QuibTextLabel::textRole);
    m_parts.credentials =
        new QuibTextLabel(QString(), mono(QuibFont::callout(), QFont::Normal), QuibTextLabel::hintRole);
    for (QuibTextLabel* label : {m_parts.address, m_parts.credentials}) {
        // The credentials are free text typed by the user. With automatic format detection a
        // password like <b>x</b> would be drawn as bold x; plain text shows it character for
        // character.
        label->setTextFormat(Qt::PlainText);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        label->setWordWrap(true);
        lines->addWidget(label);
    }
    device->addLayout(lines, 1);
    QuibPlainButton* copyButton = m_parts.copy = new QuibPlainButton;
    copyButton->setSymbol(QStringLiteral("doc.on.doc"));
    // Set once for the current palette and again on each palette change. The button is the
    // connection's context object, so the connection ends with it.
    copyButton->setLabelColor(QuibTheme::shared().palette().hint);
    connect(&QuibTheme::shared(), &QuibTheme::paletteChanged, copyButton,
            [copyButton] { copyButton->setLabelColor(QuibTheme::shared().palette().hint); });
    copyButton->setAccessibleName(L(QStringLiteral("Скопировать")));
    connect(copyButton, &QAbstractButton::clicked, this, &LanProxyView::copy);
    device->addWidget(copyButton);
    m_parts.device = SettingsRows::section(deviceText, QStringLiteral("tv"), std::nullopt, {deviceRow});
    column->addWidget(m_parts.device);

    // Created without a text; render() hands it the editor's error line each time.
    m_parts.error = SettingsRows::errorText(std::nullopt);
    column->addWidget(m_parts.error);

    QuibGlassButton* save = m_parts.save = new QuibGlassButton(L(saveText), true);
    save->setTint(QuibTheme::shared().palette().emeraldStrong);
    connect(&QuibTheme::shared(), &QuibTheme::paletteChanged, save,
            [save] { save->setTint(QuibTheme::shared().palette().emeraldStrong); });
    connect(save, &QAbstractButton::clicked, this, [this] { detach(m_editor->save()); });
    column->addWidget(save);
    // Saved, the button waits disabled: the keyboard stays by it, the reader hears the
    // outcome.
    FocusHold::keepNear(save);

    column->addWidget(hintLine(L(closingText), QuibFont::caption()));

    // These connections are made before the first render(), so text that render() puts into a
    // field also passes through the setters.
    connect(m_parts.port, &QLineEdit::textChanged, m_editor.get(), &LanProxyEditor::setPort);
    connect(m_parts.user, &QLineEdit::textChanged, m_editor.get(), &LanProxyEditor::setUser);
    connect(m_parts.pass, &QLineEdit::textChanged, m_editor.get(), &LanProxyEditor::setPass);
    connect(m_editor.get(), &LanProxyEditor::changed, this, &LanProxyView::render);
    // The LAN address comes from the model's status and not from the editor, so a new status has
    // to redraw the form as well.
    connect(&model, &AppModel::statusChanged, this, &LanProxyView::render);
    render();
}

LanProxyView::~LanProxyView() = default;

// Builds one labelled row and returns it without a parent; the caller's layout adopts it. The new
// line edit is handed back through the reference to the pointer.
QWidget* LanProxyView::field(const QString& label, QLineEdit*& edit)
{
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(m_look.rowSpacing);
    auto* name = new QuibTextLabel(L(label), QuibFont::body(), QuibTextLabel::hintRole);
    // One fixed width for the three labels lines up the left edges of their fields.
    name->setFixedWidth(m_look.labelWidth);
    line->addWidget(name);
    edit = new QLineEdit;
    edit->setPlaceholderText(L(label));
    edit->setFont(QuibFont::body());
    edit->setAccessibleName(L(label));
    line->addWidget(edit, 1);
    return row;
}

void LanProxyView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, for example when a minimised window is
    // restored. Only a show made by the program itself loads the settings again.
    if (event->spontaneous())
        return;
    detach(m_editor->load());
}

// The address is taken from its label, so the copied line is the one on screen, while the name and
// password come straight from the editor and not from the joined credentials line.
void LanProxyView::copy()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(LanProxy::copyText(m_parts.address->text(), m_editor->user(), m_editor->pass()));
}

// Runs after every change of the editor or the status and may be entered again from within:
// setText() emits textChanged, which calls a setter of the editor. The comparison with the field's
// text ends that circle, since the second pass finds the text already equal.
void LanProxyView::render()
{
    const LanProxyEditor& e = *m_editor;
    // The form follows the editor; a field already showing the text is left alone, so
    // typing keeps its cursor.
    for (const auto& [edit, text] : {std::pair{m_parts.port, e.port()}, std::pair{m_parts.user, e.user()},
                                     std::pair{m_parts.pass, e.pass()}})
        if (edit->text() != text)
            edit->setText(text);
    SettingsToggle* toggle = m_parts.toggle;
    // The subtitle is optional, hence the check. While on, it shows the port, so port 1080 reads
    // "порт 1080 · ..."; while off, it shows the fixed note.
    if (toggle->texts()->subtitle())
        toggle->texts()->subtitle()->setText(e.enabled() ? QStringLiteral("порт ") + e.port() +
                                                               QStringLiteral(" · поднимется с туннелем")
                                                         : L(offNote));
    toggle->refresh();
    // The whole section is hidden while the proxy is off, yet its labels are still filled below,
    // so they are current when it appears.
    m_parts.device->setVisible(e.enabled());
    m_parts.address->setText(LanProxy::addressLine(m_model.status().lanAddr, e.port()));
    m_parts.credentials->setText(e.user() + QStringLiteral("  ·  ") + e.pass());
    m_parts.error->setText(e.errorLine());
    // The caption doubles as the memory of the last state: the block runs only when the caption
    // changes, so further renders in the saved state do not announce the outcome again.
    if (const QString text = L(e.saved() ? savedText : saveText); m_parts.save->text() != text) {
        m_parts.save->setText(text);
        if (e.saved())
            Announcer::shared().announce(text, m_parts.save);
    }
    m_parts.save->setEnabled(e.canSave());
}
