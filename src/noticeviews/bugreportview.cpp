/*
 * Collects a description, a contact and the choice to attach the log, sends them as one report and
 * then shows a confirmation in place of the form. Both halves are built once; refresh alone
 * decides what is visible and enabled, from m_sending, m_result and the typed text, so a change to
 * any of these has to be followed by it. send starts a detached coroutine, deliver, which awaits
 * the sending and hands the result to finish if the screen still exists. After an error the form
 * stays filled for another try, and a report text that came with the result can be copied.
 */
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
#include "design/kit/inview.h"
#include "design/kit/navstack.h"
#include "design/kit/settingsswitch.h"
#include "model/appmodel.h"
#include "model/reportsending.h"
#include "platform/announcer.h"
#include "screen/scrollpage.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The report's number is quoted to support group by group: a line too narrow for it breaks
// after a dash, between groups, and inside a group only where one alone is wider than a line.
// (Text layout keeps a dash and the digits after it together, as in a negative number.)
class NumberLabel final : public QuibTextLabel
{
public:
    using QuibTextLabel::QuibTextLabel;

    // Has to choose and break lines as paintEvent does, or the layout would reserve a height that
    // does not match what is drawn. While the number fits on one line, both leave the work to the
    // base class.
    int heightForWidth(int width) const override
    {
        const QMargins m = contentsMargins();
        // The margin is taken off once for each side. A width smaller than the margins would give
        // zero or less, so at least one pixel is kept.
        const int room = std::max(1, width - m.left() - m.right() - 2 * margin());
        if (betweenWords(room))
            return QuibTextLabel::heightForWidth(width);
        // The rectangle is made far taller than a number needs, so only its width limits the text.
        return fontMetrics().boundingRect(QRect(0, 0, room, 100000), int(alignment()), lines(room)).height() +
               m.top() + m.bottom() + 2 * margin();
    }
    QStringList shownNumberLines() const { return lines(contentsRect().width() - 2 * margin()).split(u'\n'); }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        const QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
        // The same test as in heightForWidth, on the room inside the margins.
        if (betweenWords(room.width())) {
            QuibTextLabel::paintEvent(event);
            return;
        }
        QPainter painter(this);
        QStyleOption option;
        option.initFrom(this);
        // The alignment is mirrored for a right-to-left layout, but the text itself is forced left
        // to right, so the groups of digits keep their order.
        const int flags =
            int(QStyle::visualAlignment(layoutDirection(), alignment())) | Qt::TextForceLeftToRight;
        style()->drawItemText(&painter, room, flags, option.palette, isEnabled(), lines(room.width()),
                              foregroundRole());
    }

private:
    // Whether the number fits whole on a line of its own.
    bool betweenWords(int room) const
    {
        // With word wrap on, the measured width goes over the room only when some piece without a
        // break is wider than a line. That is the case in which the base class's wrapping is not
        // enough.
        const int flags = int(alignment()) | Qt::TextWordWrap;
        return fontMetrics().boundingRect(QRect(0, 0, room, 100000), flags, text()).width() <= room;
    }
    QString lines(int room) const
    {
        if (betweenWords(room))
            return QuibTextLabel::brokenLines(text(), font(), room);
        // The words before the number on lines of their own, as a label breaks them; the
        // number from a new line, broken between its groups.
        const qsizetype space = text().lastIndexOf(u' ');
        // For "Номер: 12-34" the words are "Номер:" and the number is "12-34". With no space the
        // index is -1: the words are then empty, and mid starts at 0 and takes the whole text as
        // the number.
        const QString words = text().left(std::max<qsizetype>(0, space));
        QString number = text().mid(space + 1);
        // A zero-width space after each dash gives the layout a place to break. It is removed
        // again from the result, so the lines hold only the number's own characters.
        number.replace(u'-', QStringLiteral("-\u200B"));
        const QString numberLines = QuibTextLabel::brokenLines(number, font(), room).remove(QChar(0x200B));
        return words.isEmpty() ? numberLines
                               : QuibTextLabel::brokenLines(words, font(), room) + u'\n' + numberLines;
    }
};

// A label takes its colour as a function of the palette, so this can be passed where a fixed
// colour could not follow the theme.
QColor orangeRole(const QuibPalette& p)
{
    return p.orange;
}

// Qt's text fields draw with their own QPalette, so the theme's colours are copied in and have to
// be copied again after each change of theme. The transparent base lets the card's glass show
// behind the text.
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
    // The card is the parent and deletes this object, so the code that installs the filter has
    // nothing to free.
    FocusTint(QuibGlassSurface* card, double opacity) : QObject(card), m_card(card), m_opacity(opacity) {}
    void apply(bool focused)
    {
        // Built anew each time, so losing the focus drops the tint. The second value stays true,
        // as in the glass the card was created with, and only the tint changes.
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
        // The events are only watched; returning true would keep them from the field, which then
        // could not react to gaining or losing the focus.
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

    // Both halves share one column, and refresh keeps exactly one of them visible.
    m_parts.form = buildForm();
    group->addWidget(m_parts.form);
    m_parts.confirmation = buildConfirmation();
    group->addWidget(m_parts.confirmation);

    // The fields hold copies of the old colours, and refresh sets the tints of the send and done
    // buttons again.
    connect(&QuibTheme::shared(), &QuibTheme::paletteChanged, this, [this] {
        colourField(m_parts.textField);
        colourField(m_parts.contactField);
        refresh();
    });
    // Must come after both halves are built, because refresh reaches into widgets of each without
    // checking for null.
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

    m_parts.textCard = new QuibGlassSurface(m_look.fieldRadius, QuibGlass{std::nullopt, true});
    auto* textBox = new QVBoxLayout(m_parts.textCard);
    textBox->setContentsMargins(pad, pad, pad, pad);
    m_parts.textField = new QPlainTextEdit;
    m_parts.textField->setFrameShape(QFrame::NoFrame);
    m_parts.textField->setPlaceholderText(L(QStringLiteral("Что случилось")));
    m_parts.textField->setAccessibleName(m_parts.textField->placeholderText());
    m_parts.textField->setFont(QuibFont::body());
    // Tab moves on to the next control instead of being typed, so the form can be walked through
    // from the keyboard.
    m_parts.textField->setTabChangesFocus(true);
    m_parts.textField->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_parts.textField->viewport()->setAutoFillBackground(false);
    // fitText allows for the lines and the frame only; a document margin would take its space from
    // the last line.
    m_parts.textField->document()->setDocumentMargin(0);
    colourField(m_parts.textField);
    auto* tint = new FocusTint(m_parts.textCard, m_look.focusTint);
    m_parts.textField->installEventFilter(tint);
    textBox->addWidget(m_parts.textField);
    column->addWidget(m_parts.textCard);
    // The text decides two things: the height of the field and whether the report can be sent.
    connect(m_parts.textField, &QPlainTextEdit::textChanged, this, [this] {
        fitText();
        refresh();
    });

    auto* contactCard = new QuibGlassSurface(m_look.fieldRadius, QuibGlass{std::nullopt, true});
    auto* contactBox = new QHBoxLayout(contactCard);
    contactBox->setContentsMargins(pad, pad, pad, pad);
    m_parts.contactField = new QLineEdit;
    m_parts.contactField->setFrame(false);
    m_parts.contactField->setPlaceholderText(L(QStringLiteral("Почта или Telegram для ответа")));
    m_parts.contactField->setAccessibleName(m_parts.contactField->placeholderText());
    m_parts.contactField->setFont(QuibFont::body());
    m_parts.contactField->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    colourField(m_parts.contactField);
    contactBox->addWidget(m_parts.contactField);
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
    m_parts.logsSwitch = new SettingsSwitch(m_logs);
    m_parts.logsSwitch->setAccessibleName(L(QStringLiteral("Приложить журнал")));
    // m_logs is the value send reads. The switch is set from here as well, so what it shows and
    // what is sent stay the same.
    connect(m_parts.logsSwitch, &SettingsSwitch::flipRequested, this, [this](bool wanted) {
        m_logs = wanted;
        m_parts.logsSwitch->setOn(wanted);
    });
    logsRow->addWidget(m_parts.logsSwitch, 0, Qt::AlignVCenter);
    column->addWidget(logsCard);

    m_parts.errorRow = new QWidget;
    auto* errorRow = new QHBoxLayout(m_parts.errorRow);
    errorRow->setContentsMargins(0, 0, 0, 0);
    errorRow->setSpacing(6);
    auto* errorIcon = new GlyphView(QStringLiteral("exclamationmark.triangle.fill"), 16);
    errorIcon->setColor(QuibTheme::shared().palette().orange);
    errorRow->addWidget(errorIcon, 0, Qt::AlignTop);
    m_parts.error = new QuibTextLabel(QString(), QuibFont::callout(), orangeRole);
    m_parts.error->setWordWrap(true);
    // An error is shown literally, even when it contains something that looks like markup.
    m_parts.error->setTextFormat(Qt::PlainText);
    errorRow->addWidget(m_parts.error, 1);
    column->addWidget(m_parts.errorRow);

    m_parts.copy = new QuibGlassButton(L(QStringLiteral("Скопировать отчёт")), false);
    m_parts.copy->setSymbol(QStringLiteral("doc.on.doc"));
    connect(m_parts.copy, &QAbstractButton::clicked, this, &BugReportView::copyReport);
    column->addWidget(m_parts.copy);

    m_parts.send = new BusyGlassButton(L(QStringLiteral("Отправить")), L(QStringLiteral("Отправляю…")), true);
    m_parts.send->setMinimumHeight(m_look.sendMinHeight);
    connect(m_parts.send, &QAbstractButton::clicked, this, &BugReportView::send);
    column->addWidget(m_parts.send);

    // An empty document counts as one line, so the field starts at its minimum height. The first
    // textChanged comes only with the first edit.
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
    // When no family of that name is installed, the hint makes Qt look for another fixed-width
    // font.
    mono.setStyleHint(QFont::Monospace);
    // Starts empty; refresh writes the text once a result with a number arrives.
    m_parts.numberText = new NumberLabel(QString(), mono, QuibTextLabel::textRole);
    m_parts.numberText->setTextFormat(Qt::PlainText);
    // A long number wraps between its groups rather than widening the column; it stays selectable
    // (and copyable from the keyboard) for the user to quote it.
    m_parts.numberText->setWordWrap(true);
    m_parts.numberText->setAlignment(Qt::AlignHCenter);
    m_parts.numberText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    numberRow->addWidget(m_parts.numberText);
    m_parts.number = number;
    column->addWidget(number, 0, Qt::AlignHCenter);

    auto* hours = new QuibTextLabel(L(QStringLiteral("Поддержка ответит с 10:00 до 23:00 по Москве.")),
                                    QuibFont::body(), QuibTextLabel::hintRole);
    hours->setAlignment(Qt::AlignHCenter);
    hours->setWordWrap(true);
    column->addWidget(hours);

    column->addSpacing(m_look.doneTop);
    m_parts.done = new QuibGlassButton(L(QStringLiteral("Готово")), true);
    connect(m_parts.done, &QAbstractButton::clicked, this, &BugReportView::dismiss);
    column->addWidget(m_parts.done);
    return done;
}

QString BugReportView::text() const
{
    return m_parts.textField->toPlainText();
}

QString BugReportView::contact() const
{
    return m_parts.contactField->text();
}

bool BugReportView::canSend() const
{
    // Text made only of spaces or line breaks counts as empty, and the contact may be left blank.
    // While a report is on its way the answer is false, which keeps a second one from starting.
    return !m_sending && !text().trimmed().isEmpty();
}

void BugReportView::send()
{
    // Checked again although the button is disabled in the same cases, so a direct call cannot
    // start a second sending.
    if (!canSend())
        return;
    // If the field had the focus, losing it also removes the tint of its card.
    m_parts.textField->clearFocus();
    // Set before refresh, so the button turns busy and disabled before the coroutine starts.
    m_sending = true;
    refresh();
    // Read now, as typed: nothing is trimmed.
    AppModel::detach(deliver(this, &m_model, BugRequest{text(), contact(), m_logs, false}));
}

// The pointers are guarded and the request is passed by value, so nothing here depends on the
// screen staying open. If it is closed during the wait, the coroutine runs on and the result is
// dropped.
QCoro::Task<> BugReportView::deliver(QPointer<BugReportView> self, QPointer<AppModel> model,
                                     BugRequest request)
{
    if (!model)
        co_return;
    BugResult result = co_await sendReport(model, std::move(request));
    // The screen may have been destroyed during the wait; finish is called only on a living one.
    if (!self)
        co_return;
    self->finish(std::move(result));
}

void BugReportView::finish(BugResult result)
{
    // The result is kept because refresh and copyReport read it later. m_sending is cleared before
    // refresh, otherwise the send button would be drawn busy and disabled and stay so.
    m_result = std::move(result);
    m_sending = false;
    refresh();
    // An error pushes the send button down under it: the error, its copy button and the
    // send button for another try are brought into view together, the error first.
    if (m_parts.errorRow->isVisibleTo(this)) {
        InView::bring(m_parts.send);
        InView::bring(m_parts.errorRow);
        // Heard where the focus is, on the send button for another try.
        Announcer::shared().announce(m_parts.error->text(), m_parts.send);
    }
}

void BugReportView::copyReport()
{
    // There is no result before the first sending ends, and a result need not carry a report;
    // either way the clipboard is left untouched.
    if (!m_result || !m_result->report)
        return;
    QClipboard* board = QGuiApplication::clipboard();
    board->clear();
    board->setText(*m_result->report);
    // The button stays as it is: a reader hears that the press did something.
    Announcer::shared().announce(L(QStringLiteral("Скопировано")), m_parts.copy);
}

void BugReportView::refresh()
{
    const QuibPalette& p = QuibTheme::shared().palette();
    // No result, a result that does not say, and a result that says false all count as not sent,
    // so the form stays.
    const bool sent = m_result && m_result->sent.value_or(false);
    m_parts.form->setVisible(!sent);
    m_parts.confirmation->setVisible(sent);

    // send does not reset m_result, so during another try the last error stays in place until
    // finish stores the new result.
    const bool error = m_result && m_result->error.has_value();
    m_parts.errorRow->setVisible(error);
    if (error)
        m_parts.error->setText(L(*m_result->error));
    // The error is tested first, which also guarantees that m_result holds a value here. A missing
    // report and an empty one both hide the button.
    m_parts.copy->setVisible(error && !m_result->report.value_or(QString()).isEmpty());

    m_parts.send->setBusy(m_sending);
    m_parts.send->setEnabled(canSend());
    m_parts.send->setTint(p.emeraldStrong);
    m_parts.done->setTint(p.emeraldStrong);

    // A report can be sent without a number coming back; the confirmation then appears without
    // that line.
    const bool hasId = sent && m_result->id.has_value();
    m_parts.number->setVisible(hasId);
    // NumberLabel takes what follows the last space as the number, so the words have to end in a
    // space, and an id with a space inside would be split at it.
    m_parts.numberText->setText(hasId ? L(QStringLiteral("Номер обращения: ")) + *m_result->id : QString());
}

void BugReportView::fitText()
{
    // From five to ten lines, then it scrolls.
    const QFontMetricsF fm(m_parts.textField->font());
    const double line = fm.lineSpacing();
    const double content = m_parts.textField->document()->size().height() * line;
    const double lines =
        std::clamp(std::ceil(content / line), double(m_look.minLines), double(m_look.maxLines));
    // Rounded up, since a lost fraction of a pixel would make the field slightly too low for its
    // lines.
    m_parts.textField->setFixedHeight(int(std::ceil(lines * line + 2 * m_parts.textField->frameWidth())));
}

void BugReportView::dismiss()
{
    // Looks upwards for the nearest NavStack and stops there. It pops only when the top page is
    // this screen or contains it, so a call made while another page is on top removes nothing.
    // Outside a stack the loop ends without effect.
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
    // refresh leaves the old text in the label when it hides the row, so the row's visibility
    // decides whether there is an error.
    if (!m_parts.errorRow->isVisibleTo(this))
        return std::nullopt;
    return m_parts.error->text();
}

bool BugReportView::confirmationShown() const
{
    return m_parts.confirmation->isVisibleTo(this);
}

QString BugReportView::numberLine() const
{
    // Empty on the form and also on a confirmation that has no number.
    return m_parts.number->isVisibleTo(this) ? m_parts.numberText->text() : QString();
}

QStringList BugReportView::numberLines() const
{
    // The member is typed as the base label, since NumberLabel is local to this file. The cast
    // reaches its own line breaking, so the lines returned are those paintEvent draws when the
    // number has to be split.
    if (const auto* label = dynamic_cast<const NumberLabel*>(m_parts.numberText))
        return label->shownNumberLines();
    return m_parts.numberText->shownLines();
}
