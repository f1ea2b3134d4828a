#include "bugreportview.h"

#include "core/l10n.h"
#include "design/controls/glyphview.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibglassbutton.h"
#include "design/controls/quibglassgroup.h"
#include "design/controls/quibglasssurface.h"
#include "design/controls/quibtextlabel.h"
#include "design/controls/quibtheme.h"
#include "design/kit/busyglassbutton.h"
#include "design/kit/navstack.h"
#include "design/kit/settingsswitch.h"
#include "model/appmodel.h"
#include "model/reportsending.h"
#include "screen/scrollpage.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

QColor orangeRole(const QuibPalette& p)
{
    return p.orange;
}

void colourField(QWidget* field)
{
    const QuibPalette& p = QuibTheme::shared().palette();
    QPalette pal = field->palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Text, p.text);
    pal.setColor(QPalette::PlaceholderText, p.hint);
    field->setPalette(pal);
}

// Keeps the text card's tint in step with the keyboard focus of its field.
class FocusTint final : public QObject
{
public:
    FocusTint(QuibGlassSurface* card, double opacity) : QObject(card), m_card(card), m_opacity(opacity) {}
    void apply(bool focused)
    {
        QuibGlass glass{std::nullopt, true};
        if (focused) {
            QColor c = QuibTheme::shared().palette().brand;
            c.setAlphaF(float(m_opacity));
            glass.tint = c;
        }
        m_card->setGlass(glass);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn)
            apply(true);
        else if (event->type() == QEvent::FocusOut)
            apply(false);
        return false;
    }

private:
    QuibGlassSurface* m_card;
    double m_opacity;
};

} // namespace

BugReportView::BugReportView(AppModel& model, QWidget* parent) : QWidget(parent), m_model(model)
{
    setWindowTitle(L(titleText));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* title = new QuibTextLabel(L(titleText), QuibFont::headline(), QuibTextLabel::textRole, this);
    // On the left under "Назад", as on every other screen.
    title->setContentsMargins(m_look.pad, m_look.titleTop, m_look.pad, m_look.titleBottom);
    outer->addWidget(title);

    auto* scroll = screenScroll(this);
    auto* page = new ScrollPage;
    page->setAutoFillBackground(false);
    auto* pageRow = new QHBoxLayout(page);
    pageRow->setContentsMargins(m_look.pad, m_look.pad, m_look.pad, m_look.pad);
    auto* group = new QuibGlassGroup(QBoxLayout::TopToBottom, m_look.spacing);
    group->setMaximumWidth(m_look.maxWidth);
    pageRow->addWidget(group, 0, Qt::AlignTop);
    scroll->setWidget(page);
    outer->addWidget(scroll, 1);

    m_form = buildForm();
    group->addWidget(m_form);
    m_confirmation = buildConfirmation();
    group->addWidget(m_confirmation);

    connect(&QuibTheme::shared(), &QuibTheme::paletteChanged, this, [this] {
        colourField(m_text);
        colourField(m_contact);
        refresh();
    });
    refresh();
}

QWidget* BugReportView::buildForm()
{
    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(m_look.spacing);
    const int pad = m_look.fieldPad;

    auto* intro = new QuibTextLabel(L(introText), QuibFont::subheadline(), QuibTextLabel::hintRole);
    intro->setWordWrap(true);
    column->addWidget(intro);

    m_textCard = new QuibGlassSurface(m_look.fieldRadius, QuibGlass{std::nullopt, true});
    auto* textBox = new QVBoxLayout(m_textCard);
    textBox->setContentsMargins(pad, pad, pad, pad);
    m_text = new QPlainTextEdit;
    m_text->setFrameShape(QFrame::NoFrame);
    m_text->setPlaceholderText(L(QStringLiteral("Что случилось")));
    m_text->setAccessibleName(m_text->placeholderText());
    m_text->setFont(QuibFont::body());
    m_text->setTabChangesFocus(true);
    m_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_text->viewport()->setAutoFillBackground(false);
    m_text->document()->setDocumentMargin(0);
    colourField(m_text);
    auto* tint = new FocusTint(m_textCard, m_look.focusTint);
    m_text->installEventFilter(tint);
    textBox->addWidget(m_text);
    column->addWidget(m_textCard);
    connect(m_text, &QPlainTextEdit::textChanged, this, [this] {
        fitText();
        refresh();
    });

    auto* contactCard = new QuibGlassSurface(m_look.fieldRadius, QuibGlass{std::nullopt, true});
    auto* contactBox = new QHBoxLayout(contactCard);
    contactBox->setContentsMargins(pad, pad, pad, pad);
    m_contact = new QLineEdit;
    m_contact->setFrame(false);
    m_contact->setPlaceholderText(L(QStringLiteral("Почта или Telegram для ответа")));
    m_contact->setAccessibleName(m_contact->placeholderText());
    m_contact->setFont(QuibFont::body());
    m_contact->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    colourField(m_contact);
    contactBox->addWidget(m_contact);
    column->addWidget(contactCard);

    auto* logsCard = new QuibGlassSurface(m_look.fieldRadius, QuibGlass{});
    auto* logsRow = new QHBoxLayout(logsCard);
    logsRow->setContentsMargins(pad, pad, pad, pad);
    auto* logsTexts = new QVBoxLayout;
    logsTexts->setSpacing(2);
    logsTexts->addWidget(
        new QuibTextLabel(L(QStringLiteral("Приложить журнал")), QuibFont::body(), QuibTextLabel::textRole));
    logsTexts->addWidget(new QuibTextLabel(L(QStringLiteral("Без ключей, паролей и адресов")),
                                           QuibFont::caption(), QuibTextLabel::hintRole));
    logsRow->addLayout(logsTexts, 1);
    m_logsSwitch = new SettingsSwitch(m_logs);
    m_logsSwitch->setAccessibleName(L(QStringLiteral("Приложить журнал")));
    connect(m_logsSwitch, &SettingsSwitch::flipRequested, this, [this](bool wanted) {
        m_logs = wanted;
        m_logsSwitch->setOn(wanted);
    });
    logsRow->addWidget(m_logsSwitch, 0, Qt::AlignVCenter);
    column->addWidget(logsCard);

    m_errorRow = new QWidget;
    auto* errorRow = new QHBoxLayout(m_errorRow);
    errorRow->setContentsMargins(0, 0, 0, 0);
    errorRow->setSpacing(6);
    auto* errorIcon = new GlyphView(QStringLiteral("exclamationmark.triangle.fill"), 16);
    errorIcon->setColor(QuibTheme::shared().palette().orange);
    errorRow->addWidget(errorIcon, 0, Qt::AlignTop);
    m_error = new QuibTextLabel(QString(), QuibFont::callout(), orangeRole);
    m_error->setWordWrap(true);
    m_error->setTextFormat(Qt::PlainText);
    errorRow->addWidget(m_error, 1);
    column->addWidget(m_errorRow);

    m_copy = new QuibGlassButton(L(QStringLiteral("Скопировать отчёт")), false);
    m_copy->setSymbol(QStringLiteral("doc.on.doc"));
    connect(m_copy, &QAbstractButton::clicked, this, &BugReportView::copyReport);
    column->addWidget(m_copy);

    m_send = new BusyGlassButton(L(QStringLiteral("Отправить")), L(QStringLiteral("Отправляю…")), true);
    m_send->setMinimumHeight(m_look.sendMinHeight);
    connect(m_send, &QAbstractButton::clicked, this, &BugReportView::send);
    column->addWidget(m_send);

    fitText();
    return form;
}

QWidget* BugReportView::buildConfirmation()
{
    auto* done = new QWidget;
    auto* column = new QVBoxLayout(done);
    column->setContentsMargins(0, m_look.sealTop, 0, 0);
    column->setSpacing(m_look.spacing);
    auto* seal = new GlyphView(QStringLiteral("checkmark.seal.fill"), m_look.sealIcon);
    seal->setColor(QuibTheme::shared().palette().brand);
    column->addWidget(seal, 0, Qt::AlignHCenter);
    auto* title = new QuibTextLabel(L(QStringLiteral("Отчёт отправлен")), QuibFont::title2(QFont::Bold),
                                    QuibTextLabel::textRole);
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);

    auto* number = new QuibGlassSurface(-1, QuibGlass{});
    auto* numberRow = new QHBoxLayout(number);
    numberRow->setContentsMargins(m_look.numberPadX, m_look.numberPadY, m_look.numberPadX, m_look.numberPadY);
    QFont mono = QuibFont::body();
    mono.setFamily(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    m_numberText = new QuibTextLabel(QString(), mono, QuibTextLabel::textRole);
    m_numberText->setTextFormat(Qt::PlainText);
    // A long number wraps inside itself rather than widening the column; it stays selectable
    // (and copyable from the keyboard) for the user to quote it.
    m_numberText->setWordWrap(true);
    m_numberText->setAlignment(Qt::AlignHCenter);
    m_numberText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    numberRow->addWidget(m_numberText);
    m_number = number;
    column->addWidget(number, 0, Qt::AlignHCenter);

    auto* hours = new QuibTextLabel(L(QStringLiteral("Поддержка ответит с 10:00 до 23:00 по Москве.")),
                                    QuibFont::body(), QuibTextLabel::hintRole);
    hours->setAlignment(Qt::AlignHCenter);
    hours->setWordWrap(true);
    column->addWidget(hours);

    column->addSpacing(m_look.doneTop);
    m_done = new QuibGlassButton(L(QStringLiteral("Готово")), true);
    connect(m_done, &QAbstractButton::clicked, this, &BugReportView::dismiss);
    column->addWidget(m_done);
    return done;
}

QString BugReportView::text() const
{
    return m_text->toPlainText();
}

QString BugReportView::contact() const
{
    return m_contact->text();
}

bool BugReportView::canSend() const
{
    return !m_sending && !text().trimmed().isEmpty();
}

void BugReportView::send()
{
    if (!canSend())
        return;
    m_text->clearFocus();
    m_sending = true;
    refresh();
    // Read now, as typed: nothing is trimmed.
    AppModel::detach(deliver(this, &m_model, BugRequest{text(), contact(), m_logs, false}));
}

QCoro::Task<> BugReportView::deliver(QPointer<BugReportView> self, QPointer<AppModel> model,
                                     BugRequest request)
{
    if (!model)
        co_return;
    BugResult result = co_await sendReport(model, std::move(request));
    if (!self)
        co_return;
    self->finish(std::move(result));
}

void BugReportView::finish(BugResult result)
{
    m_result = std::move(result);
    m_sending = false;
    refresh();
}

void BugReportView::copyReport()
{
    if (!m_result || !m_result->report)
        return;
    QClipboard* board = QGuiApplication::clipboard();
    board->clear();
    board->setText(*m_result->report);
}

void BugReportView::refresh()
{
    const QuibPalette& p = QuibTheme::shared().palette();
    const bool sent = m_result && m_result->sent.value_or(false);
    m_form->setVisible(!sent);
    m_confirmation->setVisible(sent);

    const bool error = m_result && m_result->error.has_value();
    m_errorRow->setVisible(error);
    if (error)
        m_error->setText(L(*m_result->error));
    m_copy->setVisible(error && !m_result->report.value_or(QString()).isEmpty());

    m_send->setBusy(m_sending);
    m_send->setEnabled(canSend());
    m_send->setTint(p.emeraldStrong);
    m_done->setTint(p.emeraldStrong);

    const bool hasId = sent && m_result->id.has_value();
    m_number->setVisible(hasId);
    m_numberText->setText(hasId ? L(QStringLiteral("Номер обращения: ")) + *m_result->id : QString());
}

void BugReportView::fitText()
{
    // From five to ten lines, then it scrolls.
    const QFontMetricsF fm(m_text->font());
    const double line = fm.lineSpacing();
    const double content = m_text->document()->size().height() * line;
    const double lines =
        std::clamp(std::ceil(content / line), double(m_look.minLines), double(m_look.maxLines));
    m_text->setFixedHeight(int(std::ceil(lines * line + 2 * m_text->frameWidth())));
}

void BugReportView::dismiss()
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* nav = qobject_cast<NavStack*>(w)) {
            QWidget* top = nav->top();
            if (top == this || top->isAncestorOf(this))
                nav->pop();
            return;
        }
    }
}

std::optional<QString> BugReportView::errorShown() const
{
    if (!m_errorRow->isVisibleTo(this))
        return std::nullopt;
    return m_error->text();
}

bool BugReportView::confirmationShown() const
{
    return m_confirmation->isVisibleTo(this);
}

QString BugReportView::numberLine() const
{
    return m_number->isVisibleTo(this) ? m_numberText->text() : QString();
}
