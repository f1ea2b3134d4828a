/*
 * Runs the code entry of the e-mail login: it cleans what is typed, submits a full code and counts
 * down to the next resend. Field changes go through filter to submit and submitTask; a failed
 * login empties the field and gives the focus back. The first show starts the countdown, and a
 * successful resend sets a new wait and starts it again if it has ended. The requests and the
 * countdown are coroutines that may outlive the view, so they hold it by QPointer and check it
 * after each wait. What the widgets show is derived in refresh from m_wait and the model's message
 * and busy state.
 */
#include "otpview.h"

#include "core/l10n.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibglassbutton.h"
#include "design/controls/quibplainbutton.h"
#include "design/controls/quibtheme.h"
#include "login/envelopebadge.h"
#include "login/loginmessage.h"
#include "login/loginspinner.h"
#include "login/logintext.h"
#include "login/otpcells.h"
#include "login/shrinklabel.h"
#include "model/appmodel.h"
#include "platform/accessibility.h"
#include "platform/desktopprobes.h"
#include "screen/scrollpage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
struct OtpLook
{
    int side = 24, top = 12, bottom = 24, spacing = 18;
    double titlePixels = 28;
    double subtitleMinScale = 0.8;
    int resendHeight = 44;
    double spinner = 22;
    // Used when a resend succeeds but the model gives no positive wait.
    static constexpr qint64 defaultWait = 60;
};

QFont titleFont(double pixels)
{
    return QuibFont::rounded(pixels, QFont::Bold);
}
} // namespace

// Builds and connects the widgets only. The focus, the wait and the countdown start with the first
// showEvent, so m_wait is still 0 when the constructor calls refresh.
OTPView::OTPView(AppModel& model, QString email, qint64 retryAfter, std::optional<QString> hint,
                 std::function<void()> back, LoginTiming timing, QWidget* parent)
    : QWidget(parent), m_model(model), m_email(std::move(email)), m_retryAfter(retryAfter),
      m_hint(std::move(hint)), m_back(std::move(back)), m_timing(std::move(timing))
{
    const OtpLook look;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = screenScroll(this);
    auto* content = new ScrollPage;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(look.side, look.top, look.side, look.bottom);
    column->setSpacing(look.spacing);

    auto* backRow = new QHBoxLayout;
    m_parts.back = new QuibGlassButton(L(QStringLiteral("Изменить почту")), false, content);
    m_parts.back->setSymbol(QStringLiteral("chevron.left"));
    m_parts.back->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    backRow->addWidget(m_parts.back);
    backRow->addStretch(1);
    column->addLayout(backRow);

    m_parts.envelope = new EnvelopeBadge(content);
    column->addWidget(m_parts.envelope, 0, Qt::AlignHCenter);

    // The screen's heading; described before it has a text, whose change would make Qt
    // give the label its own interface first.
    auto* title = new QLabel(content);
    Accessibility::Description heading;
    heading.role = QAccessible::Heading;
    Accessibility::describe(title, heading);
    title->setText(L(QStringLiteral("Введите код")));
    title->setFont(titleFont(look.titlePixels));
    title->setAlignment(Qt::AlignCenter);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(6);
    titles->addWidget(title);
    m_parts.subtitle = new ShrinkLabel(QuibFont::subheadline(), look.subtitleMinScale, content);
    // The + binds tighter than ?:, so the address is added to the default text only; a hint stands
    // alone.
    m_parts.subtitle->setText(m_hint ? L(*m_hint) : L(QStringLiteral("Отправили на")) + u' ' + m_email);
    titles->addWidget(m_parts.subtitle);
    column->addLayout(titles);

    m_parts.cells = new OtpCells(content);
    // Read once here for the digits' entry animation. The shake and the envelope's bounce ask for
    // the setting again at each failure.
    m_parts.cells->setReduceMotion(reduceMotion());
    column->addWidget(m_parts.cells, 0, Qt::AlignHCenter);

    m_parts.message = new LoginMessage(content);
    column->addWidget(m_parts.message);
    m_parts.spinner = new LoginSpinner(look.spinner, content);
    column->addWidget(m_parts.spinner, 0, Qt::AlignHCenter);

    m_parts.resend = new QuibPlainButton(QString(), content);
    m_parts.resend->setFont(QuibFont::callout(QFont::Medium));
    m_parts.resend->setFocusRingEnabled(true);
    m_parts.resend->setMinimumHeight(look.resendHeight);
    // Named once: the countdown is what it shows, read as its description when asked,
    // so a reader is not told a new name every second.
    m_parts.resend->setText(L(QStringLiteral("Отправить код ещё раз")));
    Accessibility::Description resend;
    resend.name = [] { return L(QStringLiteral("Отправить код ещё раз")); };
    resend.description = [this] { return m_wait > 0 ? resendText() : QString(); };
    Accessibility::describe(m_parts.resend, resend);
    column->addWidget(m_parts.resend, 0, Qt::AlignHCenter);
    column->addStretch(1);
    scroll->setWidget(content);
    // After setWidget(), which turns the fill on: the backdrop shows through the page.
    content->setAutoFillBackground(false);
    outer->addWidget(scroll);

    connect(m_parts.back, &QAbstractButton::clicked, this, [this] {
        if (m_back)
            m_back();
    });
    // OtpCells connected its own slot to this signal first, so the cells take the new text before
    // filter runs. If filter rewrites it, both slots run again inside that call, before a repaint
    // is due.
    connect(m_parts.cells->field(), &QLineEdit::textChanged, this, &OTPView::filter);
    m_parts.cells->field()->installEventFilter(this);
    connect(m_parts.resend, &QAbstractButton::clicked, this, [this] {
        // Repeats the condition under which refresh enables the link, so a click is also checked
        // against the state of this moment.
        if (m_wait > 0 || m_model.busy())
            return;
        resendTask(QPointer<OTPView>(this), m_email);
    });
    connect(&model, &AppModel::messageChanged, this, &OTPView::refresh);
    connect(&model, &AppModel::busyChanged, this, &OTPView::refresh);
    connect(&QuibTheme::shared(), &QuibTheme::paletteChanged, this, &OTPView::refresh);
    refresh();
}

bool OTPView::reduceMotion() const
{
    // Asked anew each time, so a changed desktop setting holds from the next call.
    return DesktopProbes::shared().reduceMotion();
}

QString OTPView::code() const
{
    return m_parts.cells->field()->text();
}

void OTPView::setCode(const QString& code)
{
    // Goes through textChanged and so through filter: a full code set from here is submitted just
    // like a typed one.
    m_parts.cells->field()->setText(code);
}

bool OTPView::focused() const
{
    return m_parts.cells->field()->hasFocus();
}

void OTPView::setFocused(bool focused)
{
    if (focused)
        m_parts.cells->field()->setFocus(Qt::OtherFocusReason);
    else if (m_parts.cells->field()->hasFocus())
        m_parts.cells->field()->clearFocus();
    m_parts.cells->update();
}

void OTPView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A widget can be shown again, for instance after its window was minimized. Without this flag
    // that would reset the wait to its first value and take the focus again.
    if (m_appeared)
        return;
    m_appeared = true;
    setFocused(true);
    // The wait has to be set before startCountdown, which does nothing at 0. With a first wait of
    // 0 the link is therefore open at once.
    setWait(m_retryAfter);
    startCountdown();
}

// Only what is clean reaches the code: a change with anything else is rewritten, and the
// rewrite comes back here as a clean change.
void OTPView::filter(const QString& value)
{
    // The nested call made by setCode does the clearing and submitting, so this one must return or
    // a full code would be handled twice. It relies on numericCode returning its own output
    // unchanged.
    const QString clean = numericCode(value, 6);
    if (clean != value) {
        setCode(clean);
        return;
    }
    // An empty text leaves the message alone: submitTask empties the field after a failed login,
    // and clearing here would wipe the reason just shown.
    if (!clean.isEmpty())
        m_model.setMessage(std::nullopt);
    if (codePoints(clean).size() == 6)
        submit();
}

void OTPView::submit()
{
    if (m_model.busy())
        return;
    // Keys typed during the check no longer reach the field; submitTask returns the focus if the
    // login fails.
    setFocused(false);
    submitTask(QPointer<OTPView>(this), m_email, code());
}

// The parameters are taken by value because they must live in the coroutine's frame across the
// co_await; references to the caller's strings could dangle.
QCoro::Task<> OTPView::submitTask(QPointer<OTPView> self, QString email, QString code)
{
    AppModel& model = self->m_model;
    // The model is watched separately from the view, since either may be destroyed during the
    // request. The check after it tests alive before reading the status through the reference.
    QPointer<AppModel> alive(&model);
    const QString address = trimSpaces(email);
    co_await model.loginWithCode(address, code);
    if (!self || !alive || model.status().loggedIn)
        co_return;
    // Counts failed logins. Each one shakes the cells, but the envelope bounces on the first
    // alone, and neither moves with reduce motion.
    ++self->m_shake;
    self->m_parts.cells->shake(self->reduceMotion());
    if (self->m_shake == 1 && !self->reduceMotion())
        self->m_parts.envelope->bounce();
    self->setCode(QString());
    self->setFocused(true);
}

QCoro::Task<> OTPView::resendTask(QPointer<OTPView> self, QString email)
{
    AppModel& model = self->m_model;
    const QString address = trimSpaces(email);
    const std::optional<qint64> r = co_await model.requestCode(address);
    // No value means no new wait was granted, so the typed code and the present wait stay as they
    // are.
    if (!self || !r)
        co_return;
    // A reply of 30 waits 30 seconds; 0 or less falls back to 60. The old code is then dropped,
    // and startCountdown comes last because it needs the new wait.
    self->setWait(*r > 0 ? *r : OtpLook::defaultWait);
    self->setCode(QString());
    self->setFocused(true);
    self->startCountdown();
}

void OTPView::startCountdown()
{
    // One countdown at a time, and none while there is nothing to count.
    if (m_counting || m_wait <= 0)
        return;
    // A second loop beside the first would take two seconds off the wait for each one that passes.
    // A running loop picks up a changed m_wait by itself.
    m_counting = true;
    countdown(QPointer<OTPView>(this));
}

QCoro::Task<> OTPView::countdown(QPointer<OTPView> self)
{
    while (self && self->m_wait > 0) {
        // The view may be gone when the pause ends, so self is tested before it is used again. A
        // wait of 3 takes three pauses: 2, 1, 0.
        co_await loginPause(self->m_timing, self, std::chrono::seconds(1));
        if (!self)
            co_return;
        if (self->m_wait > 0)
            self->setWait(self->m_wait - 1);
    }
    // Lets a later resend start a new loop. Nothing suspends between the last setWait and this
    // line, so no click can come in between.
    if (self)
        self->m_counting = false;
}

void OTPView::setWait(qint64 wait)
{
    // Changes to the wait go through here, so the link's text, colour and enabled state follow it.
    m_wait = wait;
    refresh();
}

QString OTPView::resendText() const
{
    if (m_wait < 1)
        return L(QStringLiteral("Отправить код ещё раз"));
    // 75 gives 1:15 and 9 gives 0:09. Minutes are not carried into hours, so 3700 gives 61:40.
    return L(QStringLiteral("Отправить ещё раз через")) + u' ' +
           QString::asprintf("%d:%02d", int(m_wait / 60), int(m_wait % 60));
}

void OTPView::refresh()
{
    const QuibPalette& pal = QuibTheme::shared().palette();
    m_parts.subtitle->setColor(pal.hint);
    m_parts.resend->setShownText(resendText());
    m_parts.resend->setLabelColor(m_wait <= 0 ? pal.emerald : pal.hint);
    m_parts.resend->setEnabled(m_wait <= 0 && !m_model.busy());
    m_parts.message->setMessage(m_model.message());
    // A message takes precedence: the spinner runs only while the model is busy and has none.
    m_parts.spinner->setRunning(!m_model.message() && m_model.busy());
    describeField();
}

// The field is where the focus is on this screen: it tells where the code went and, while
// a resend waits, how long, as its description. The countdown is read as the focus comes;
// it does not change under the focus, where each second would be spoken on its own.
void OTPView::describeField()
{
    QLineEdit* field = m_parts.cells->field();
    if (field->hasFocus())
        return;
    QString text = m_parts.subtitle->text();
    if (m_wait > 0)
        text += QStringLiteral(", ") + resendText();
    field->setAccessibleDescription(text);
}

bool OTPView::eventFilter(QObject* watched, QEvent* event)
{
    // Qt has already moved the focus when it sends FocusOut, so hasFocus() is false and
    // describeField writes the text it held back until now.
    if (watched == m_parts.cells->field() && event->type() == QEvent::FocusOut)
        describeField();
    return QWidget::eventFilter(watched, event);
}
