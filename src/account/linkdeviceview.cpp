#include "linkdeviceview.h"

#include "account/approvedview.h"
#include "account/glyphdisc.h"
#include "camera/qrscanner.h"
#include "core/l10n.h"
#include "design/controls/glyphview.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibglassbutton.h"
#include "design/controls/quibglassgroup.h"
#include "design/controls/quibglasssurface.h"
#include "design/controls/quibtextlabel.h"
#include "design/controls/quibtheme.h"
#include "design/kit/busyglassbutton.h"
#include "design/kit/focushold.h"
#include "design/kit/focusscope.h"
#include "design/kit/inputmodality.h"
#include "design/kit/navstack.h"
#include "design/kit/settingserror.h"
#include "design/kit/settingsrows.h"
#include "platform/announcer.h"
#include "screen/screenparts.h"
#include "screen/scrollpage.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {
QColor emeraldStrong()
{
    return QuibTheme::shared().palette().emeraldStrong;
}

// Runs `apply` now and again whenever the palette changes, for as long as `owner` lives.
template <class Apply> void followPalette(QObject* owner, Apply apply)
{
    apply();
    QObject::connect(&QuibTheme::shared(), &QuibTheme::paletteChanged, owner, apply);
}

// A prominent button keeps the emerald of the palette on screen.
void tintEmerald(QuibGlassButton* button)
{
    followPalette(button, [button] { button->setTint(emeraldStrong()); });
}

// A centred line field hides its prompt while it has the focus; this one keeps it, so
// the prompt is seen when the screen focuses the field. The caret then stands at the
// prompt's start, as in a field aligned to the left, not in the middle of the prompt.
class CodeField final : public QLineEdit
{
public:
    CodeField() { connect(this, &QLineEdit::textChanged, this, &CodeField::placeCaret); }

protected:
    void focusInEvent(QFocusEvent* event) override
    {
        QLineEdit::focusInEvent(event);
        placeCaret();
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        QLineEdit::focusOutEvent(event);
        placeCaret();
    }
    void changeEvent(QEvent* event) override
    {
        QLineEdit::changeEvent(event);
        if (event->type() == QEvent::FontChange)
            placeCaret();
    }
    void paintEvent(QPaintEvent* event) override
    {
        QLineEdit::paintEvent(event);
        if (!promptShownFocused())
            return;
        QPainter p(this);
        p.setPen(palette().color(QPalette::PlaceholderText));
        p.setFont(font());
        // In the whole field: the margin only moves the caret.
        p.drawText(contentsRect(), Qt::AlignCenter, placeholderText());
    }

private:
    bool promptShownFocused() const
    {
        return text().isEmpty() && hasFocus() && !placeholderText().isEmpty() &&
               (alignment() & Qt::AlignHCenter);
    }
    // An empty centred field centres its caret: a right margin as wide as the prompt moves
    // that centre to where the prompt begins.
    void placeCaret()
    {
        const int right = promptShownFocused() ? fontMetrics().horizontalAdvance(placeholderText()) : 0;
        if (textMargins().right() != right)
            setTextMargins(0, 0, right, 0);
    }
};
} // namespace

LinkDeviceView::LinkDeviceView(Core& core, QWidget* parent) : QWidget(parent), m_flow(core)
{
    const bool camera = QRScanner::supported();
    QVBoxLayout* column = buildFrame();
    buildIntro(column, camera);
    buildEntry(column, camera);
    buildQuestion(column);
    m_parts.errorLine = SettingsRows::errorText(std::nullopt);
    column->addWidget(m_parts.errorLine);
    buildScanner();
    // Each step replaces the controls of the one before: the keyboard and the reader
    // follow to the question, then to the confirmation, never on to "Назад".
    const auto question = [this]() -> QWidget* {
        return m_parts.questionBlock->isVisible() ? m_parts.allow : nullptr;
    };
    FocusHold::keepNear(m_parts.codeField, question);
    FocusHold::keepNear(m_parts.confirm, question);
    FocusHold::keepNear(m_parts.allow, [this]() -> QWidget* {
        return m_parts.approved ? m_parts.approved->parts().finish : nullptr;
    });

    connect(&m_flow, &LinkDeviceFlow::changed, this, &LinkDeviceView::render);
    connect(&m_flow, &LinkDeviceFlow::codeReplaced, this, [this](const QString& code) {
        if (m_parts.codeField->text() != code)
            m_parts.codeField->setText(code);
    });
    render();
}

// The title, and a scrolling column at most maxWidth wide, centred.
QVBoxLayout* LinkDeviceView::buildFrame()
{
    const TitledScreen screen = titledScreen(this, L(QStringLiteral("Впустить устройство")));
    m_parts.title = screen.title;

    auto* scroll = screenScroll(this);
    auto* group = new QuibGlassGroup(QBoxLayout::TopToBottom, m_look.spacing);
    group->box()->setContentsMargins(m_look.pad, m_look.pad, m_look.pad, m_look.pad + m_look.bottomExtra);
    m_parts.column = new QWidget;
    m_parts.column->setMaximumWidth(m_look.maxWidth);
    auto* column = new QVBoxLayout(m_parts.column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(m_look.spacing);
    // Centred, at most maxWidth wide: the stretches either side take what is left.
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    row->addWidget(m_parts.column, 1000);
    row->addStretch(1);
    group->box()->addLayout(row);
    group->box()->addStretch(1);
    scroll->setWidget(group);
    // setWidget turns the fill on; the backdrop must show through.
    group->setAutoFillBackground(false);
    screen.outer->addWidget(scroll, 1);
    return column;
}

void LinkDeviceView::buildIntro(QVBoxLayout* column, bool camera)
{
    m_parts.disc = new GlyphDisc(QStringLiteral("qrcode.viewfinder"));
    column->addWidget(m_parts.disc, 0, Qt::AlignHCenter);
    m_parts.intro = new QuibTextLabel(
        L(QStringLiteral("На другом устройстве откройте QUIB и выберите вход по QR. ")) +
            (camera ? L(QStringLiteral("Наведите камеру на код или введите его ниже."))
                    : L(QStringLiteral("Введите код с его экрана."))) +
            L(QStringLiteral(" Устройство войдёт в ваш аккаунт и займёт одно место в подписке.")),
        QuibFont::footnote(), QuibTextLabel::hintRole);
    m_parts.intro->setAlignment(Qt::AlignCenter);
    m_parts.intro->setWordWrap(true);
    column->addWidget(m_parts.intro);
}

// Entry: scan, or type the code.
void LinkDeviceView::buildEntry(QVBoxLayout* column, bool camera)
{
    m_parts.entry = new QWidget;
    auto* entry = new QVBoxLayout(m_parts.entry);
    entry->setContentsMargins(0, 0, 0, 0);
    entry->setSpacing(m_look.spacing);
    if (camera) {
        m_parts.scan = new QuibGlassButton(L(QStringLiteral("Сканировать QR")), true);
        m_parts.scan->setSymbol(QStringLiteral("camera.viewfinder"));
        tintEmerald(m_parts.scan);
        connect(m_parts.scan, &QAbstractButton::clicked, this, [this] { setScanning(true); });
        entry->addWidget(m_parts.scan);
        auto* orType = new QuibTextLabel(L(QStringLiteral("или введите код")), QuibFont::caption(),
                                         QuibTextLabel::hintRole);
        orType->setAlignment(Qt::AlignCenter);
        entry->addWidget(orType);
    }
    entry->addWidget(buildCodeField());
    m_parts.confirm = new BusyGlassButton(L(QStringLiteral("Подтвердить вход")), QString(), false);
    connect(m_parts.confirm, &QAbstractButton::clicked, &m_flow, [this] { m_flow.ask(m_flow.code()); });
    entry->addWidget(m_parts.confirm);
    column->addWidget(m_parts.entry);
}

QWidget* LinkDeviceView::buildCodeField()
{
    auto* glass = new QuibGlassSurface(m_look.fieldRadius, QuibGlass{std::nullopt, true});
    auto* fieldRow = new QHBoxLayout(glass);
    fieldRow->setContentsMargins(m_look.pad, m_look.fieldPadY, m_look.pad, m_look.fieldPadY);
    auto* field = new CodeField;
    m_parts.codeField = field;
    field->setPlaceholderText(QStringLiteral("ABCD-2345"));
    field->setAccessibleName(L(QStringLiteral("Код входа")));
    QFont mono = QuibFont::title3(QFont::DemiBold);
    mono.setFamilies({QStringLiteral("monospace")});
    mono.setStyleHint(QFont::Monospace);
    field->setFont(mono);
    field->setAlignment(Qt::AlignCenter);
    field->setFrame(false);
    followPalette(field, [field] {
        const QuibPalette& p = QuibTheme::shared().palette();
        field->setStyleSheet(
            QStringLiteral("background: transparent; border: none; color: %1;").arg(p.text.name()));
        QPalette colours = field->palette();
        colours.setColor(QPalette::PlaceholderText, p.hint);
        field->setPalette(colours);
    });
    field->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    fieldRow->addWidget(field);
    connect(field, &QLineEdit::textChanged, &m_flow, &LinkDeviceFlow::setCode);
    connect(field, &QLineEdit::returnPressed, &m_flow, [this] { m_flow.ask(m_flow.code()); });
    return glass;
}

// Question: the warning that names the device, allow or cancel.
void LinkDeviceView::buildQuestion(QVBoxLayout* column)
{
    m_parts.questionBlock = new QWidget;
    auto* questionBox = new QVBoxLayout(m_parts.questionBlock);
    questionBox->setContentsMargins(0, 0, 0, 0);
    questionBox->setSpacing(m_look.spacing);
    questionBox->addWidget(buildWarningPanel());
    m_parts.allow = new BusyGlassButton(L(QStringLiteral("Разрешить вход")), QString(), true);
    tintEmerald(m_parts.allow);
    connect(m_parts.allow, &QAbstractButton::clicked, &m_flow, [this] {
        if (m_flow.asking())
            m_flow.approve(*m_flow.asking());
    });
    questionBox->addWidget(m_parts.allow);
    m_parts.cancel = new QuibGlassButton(L(QStringLiteral("Отмена")), false);
    connect(m_parts.cancel, &QAbstractButton::clicked, &m_flow, &LinkDeviceFlow::cancel);
    questionBox->addWidget(m_parts.cancel, 0, Qt::AlignHCenter);
    column->addWidget(m_parts.questionBlock);
}

// The question on an orange-tinted panel behind a shield.
QWidget* LinkDeviceView::buildWarningPanel()
{
    auto* panel = new QuibGlassSurface(m_look.panelRadius);
    m_parts.questionPanel = panel;
    followPalette(panel, [panel] {
        QColor tint = QuibTheme::shared().palette().orange;
        tint.setAlphaF(0.16f);
        panel->setGlass(QuibGlass{tint, false});
    });
    auto* panelRow = new QHBoxLayout(panel);
    panelRow->setContentsMargins(m_look.panelPad, m_look.panelPad, m_look.panelPad, m_look.panelPad);
    panelRow->setSpacing(m_look.panelSpacing);
    auto* shield = new GlyphView(QStringLiteral("exclamationmark.shield.fill"), m_look.warningIcon);
    followPalette(shield, [shield] { shield->setColor(QuibTheme::shared().palette().orange); });
    panelRow->addWidget(shield, 0, Qt::AlignTop);
    m_parts.question =
        new QuibTextLabel(QString(), QuibFont::callout(), [](const QuibPalette& p) { return p.orange; });
    m_parts.question->setWordWrap(true);
    m_parts.question->setTextFormat(Qt::PlainText);
    panelRow->addWidget(m_parts.question, 1);
    return panel;
}

void LinkDeviceView::buildScanner()
{
    QPointer<LinkDeviceView> self(this);
    m_parts.scanner = qrScanner(
        this,
        [self](const QString& payload) {
            if (self)
                self->found(payload);
        },
        [self] {
            if (self)
                self->setScanning(false);
        });
}

bool LinkDeviceView::codeFocused() const
{
    return m_parts.codeField->hasFocus();
}

void LinkDeviceView::setScanning(bool scanning)
{
    m_scanning = scanning;
    m_parts.scanner->setPresented(scanning);
}

void LinkDeviceView::found(const QString& payload)
{
    setScanning(false);
    m_flow.found(payload);
}

void LinkDeviceView::startEntry()
{
    if (QRScanner::supported())
        setScanning(true);
    else
        m_parts.codeField->setFocus(Qt::OtherFocusReason);
}

void LinkDeviceView::again()
{
    m_flow.again();
    startEntry();
}

void LinkDeviceView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    m_flow.appeared();
    if (m_opened)
        return;
    m_opened = true;
    startEntry();
}

void LinkDeviceView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        m_flow.disappeared();
}

void LinkDeviceView::render()
{
    const bool done = m_flow.done();
    const bool asking = !done && m_flow.asking().has_value();
    const bool busy = m_flow.busy();
    if (asking) {
        m_parts.question->setText(m_flow.question());
        // Focus lands on the answer: it carries the question for the reader.
        m_parts.allow->setAccessibleDescription(m_flow.question());
    }
    const bool approvedNow = done && !m_parts.approved;
    if (approvedNow)
        showApproved();
    // One step at a time shows: the code, the question, the confirmation. The step that
    // comes shows before the one that goes hides, and the focus moves straight from one to
    // the other: a step hidden with the focus hands it on down the chain first ("Назад"
    // above it), and a reader hears every stop on the way.
    struct Step
    {
        QWidget* part;
        bool shown;
        std::function<void()> states;
    };
    const Step steps[] = {
        {m_parts.entry, !done && !asking,
         [this, busy] {
             m_parts.confirm->setBusy(busy);
             m_parts.confirm->setEnabled(m_flow.canAsk());
         }},
        {m_parts.questionBlock, asking,
         [this, busy] {
             m_parts.allow->setBusy(busy);
             m_parts.allow->setEnabled(!busy);
         }},
        {m_parts.approved, done, {}},
    };
    // A step that shows is set first (the focus may land in it); one that goes only once
    // hidden: its waiting button enabled while it still showed would take the focus back.
    for (const Step& step : steps)
        if (step.part && step.shown) {
            if (step.states)
                step.states();
            step.part->show();
        }
    QWidget* next = done           ? m_parts.approved->parts().finish
                    : asking       ? static_cast<QWidget*>(m_parts.allow)
                    : m_parts.scan ? static_cast<QWidget*>(m_parts.scan)
                                   : m_parts.codeField;
    QWidget* focus = QApplication::focusWidget();
    for (const Step& step : steps)
        if (step.part && !step.shown && focus && (focus == step.part || step.part->isAncestorOf(focus)) &&
            FocusScope::tabbable(next)) {
            next->setFocus(InputModality::focusReason());
            break;
        }
    for (const Step& step : steps)
        if (step.part && !step.shown) {
            step.part->hide();
            if (step.states)
                step.states();
        }
    if (!done && m_parts.approved) {
        m_parts.approved->deleteLater();
        m_parts.approved = nullptr;
    }
    m_parts.disc->setVisible(!done);
    m_parts.intro->setVisible(!done);
    m_parts.errorLine->setText(m_flow.error());
    m_parts.column->updateGeometry();
    // Told once the focus is on "Готово", not cut short by its move there.
    if (approvedNow)
        Announcer::shared().announce(L(QStringLiteral("Вход разрешён")), m_parts.approved);
}

// The confirmation comes in after an approval (render shows it and takes it away again
// when another device is begun).
void LinkDeviceView::showApproved()
{
    QPointer<LinkDeviceView> self(this);
    m_parts.approved = new ApprovedView(
        m_flow.approved(),
        [self] {
            if (self)
                self->again();
        },
        [self] {
            if (self && self->m_dismiss)
                self->m_dismiss();
        });
    m_parts.approved->setAccessibleName(L(QStringLiteral("Вход разрешён")));
    auto* column = static_cast<QVBoxLayout*>(m_parts.column->layout());
    column->insertWidget(column->indexOf(m_parts.errorLine), m_parts.approved);
}

QWidget* linkDeviceScreen(Core& core)
{
    // The back bar is added by whoever pushes the screen; "Готово" pops it from its stack.
    auto* view = new LinkDeviceView(core);
    const QPointer<QWidget> screen(view);
    view->setDismiss([screen] {
        auto* nav = screen ? qobject_cast<NavStack*>(screen->parentWidget()) : nullptr;
        if (nav && nav->top() == screen)
            nav->pop();
    });
    return view;
}
