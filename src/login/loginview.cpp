/*
 * Runs the sign-in screen: one form whose parts are shown or hidden by mode, and a code entry that
 * slides over it on a stage. chooseMode() records the mode and applyMode() reshapes the form,
 * while refresh() copies the model's busy state and message, the palette and the button's state
 * into the widgets. The main button goes through runMain() to the model, or to sendCode(), whose
 * task opens the code entry when the request succeeds. m_sending marks a code request under way,
 * and m_codeSent one that has succeeded and whose entry has not been left.
 */
#include "loginview.h"

#include "core/l10n.h"
#include "design/controls/glassfield.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibglassbutton.h"
#include "design/controls/quibplainbutton.h"
#include "design/controls/quibtheme.h"
#include "design/kit/copybutton.h"
#include "design/kit/focusscope.h"
#include "login/anonsignuppanel.h"
#include "login/loginbutton.h"
#include "login/loginmark.h"
#include "login/loginmessage.h"
#include "login/logintext.h"
#include "login/otpview.h"
#include "login/qrloginpanel.h"
#include "login/shrinklabel.h"
#include "login/slidestage.h"
#include "model/appmodel.h"
#include "platform/accessibility.h"
#include "platform/desktopprobes.h"
#include "platform/sharedhelpers.h"
#include "platform/urlopener.h"
#include "screen/scrollpage.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTextBlock>
#include <QVBoxLayout>

namespace {
struct LoginLook
{
    int side = 24, spacing = 22, blockSpacing = 14, backTop = 12;
    int otherSpacing = 4, otherMinHeight = 44;
    int privacyTop = 8, bottom = 24;
    int maxColumn = 460;
    // The code form has no back row, so it gets the larger mark with more space above it; the
    // other modes share the smaller pair.
    double markCode = 112, markOther = 76;
    int markSpaceCode = 56, markSpaceOther = 8;
    double titlePixels = 34;
    int titleGap = 4;
    double subtitleMinScale = 0.85;
    int keyMinLines = 3, keyMaxLines = 5;
    // Used as the wait before another code when requestCode() answers with zero or a negative
    // number; see sendCodeTask().
    static constexpr qint64 defaultWait = 60;
};

QFont largeTitle(double pixels)
{
    return QuibFont::rounded(pixels, QFont::Bold);
}

// Text inputs sit on glass: no frame and no fill of their own.
void plainInput(QWidget* input)
{
    input->setAttribute(Qt::WA_MacShowFocusRect, false);
    input->setFont(QuibFont::body());
    input->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
}

} // namespace

LoginView::LoginView(AppModel& model, QWidget* parent) : QWidget(parent), m_model(model)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_stage = new SlideStage(this);
    outer->addWidget(m_stage);
    buildForm();
    m_stage->addPage(m_parts.form);

    // While a request runs the view itself holds the focus (no field keeps it): it reads
    // then as the request its button sent, busy, not as a filler without a name.
    Accessibility::Description waiting;
    waiting.name = [this] { return hasFocus() ? Accessibility::readText(m_parts.main) : QString(); };
    waiting.busy = [this] { return hasFocus(); };
    Accessibility::describe(this, waiting);

    // The glass of a field shows where the keyboard focus is.
    connect(qApp, &QApplication::focusChanged, this, &LoginView::syncFocus);
    // Model changes, theme changes and typing all end in refresh(), which works everything out
    // anew from the current state, so the order in which they arrive does not matter.
    connect(&model, &AppModel::busyChanged, this, &LoginView::refresh);
    connect(&model, &AppModel::messageChanged, this, &LoginView::refresh);
    connect(&QuibTheme::shared(), &QuibTheme::paletteChanged, this, &LoginView::refresh);
    // Comes last because it shows, hides and focuses widgets that buildForm() creates, and calls
    // refresh(), which reads them too.
    applyMode();
}

LoginView::~LoginView()
{
    // The fields die with the screen; their focus changes must not reach it any more.
    disconnect(qApp, nullptr, this, nullptr);
}

// Runs on every focus change in the application, so it asks the three fields for their state
// instead of relying on which widgets the signal names.
void LoginView::syncFocus()
{
    m_parts.emailBox->setFocused(m_parts.email->hasFocus());
    m_parts.passwordBox->setFocused(m_parts.password->hasFocus());
    m_parts.keyBox->setFocused(m_parts.key->hasFocus());
}

void LoginView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The constructor has already asked for the focus, but before the view was on screen, so the
    // first show asks again. Later shows leave the focus where the user had it, and a code entry
    // that is already open is not disturbed.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    if (m_stage->current() == m_parts.form)
        focusForMode();
}

bool LoginView::reduceMotion() const
{
    return DesktopProbes::shared().reduceMotion();
}

// Creates the fields of all modes once; applyMode() only hides and shows them, so typed text
// survives a change of mode. The QR and sign-up panels are the exception and are made when their
// mode opens.
void LoginView::buildForm()
{
    const LoginLook look;
    m_parts.form = screenScroll();
    auto* page = new ScrollPage;
    auto* centre = new QHBoxLayout(page);
    centre->setContentsMargins(look.side, 0, look.side, look.bottom);
    auto* holder = new QWidget(page);
    // Past this width the column stops growing and is centred: a page 900 wide leaves 852 inside
    // the side margins, so the 460 column gets 196 more on either side.
    holder->setMaximumWidth(look.maxColumn);
    centre->addWidget(holder);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(look.spacing);

    // Back row (every mode but the code form).
    m_backRow = new QWidget(holder);
    auto* backBox = new QHBoxLayout(m_backRow);
    backBox->setContentsMargins(0, look.backTop, 0, 0);
    m_parts.back = new QuibGlassButton(L(QStringLiteral("Назад")), false, m_backRow);
    m_parts.back->setSymbol(QStringLiteral("chevron.left"));
    m_parts.back->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    backBox->addWidget(m_parts.back);
    backBox->addStretch(1);
    column->addWidget(m_backRow);

    auto* markBox = new QVBoxLayout;
    markBox->setSpacing(0);
    // The layout owns the spacer; the pointer is kept so that applyMode() can change its height.
    m_markSpace = new QSpacerItem(0, look.markSpaceCode, QSizePolicy::Minimum, QSizePolicy::Fixed);
    markBox->addSpacerItem(m_markSpace);
    m_mark = new LoginMark(holder);
    markBox->addWidget(m_mark, 0, Qt::AlignHCenter);
    column->addLayout(markBox);

    auto* titles = new QVBoxLayout;
    titles->setSpacing(look.titleGap);
    auto* title = new QLabel(QStringLiteral("Quib route"), holder);
    title->setFont(largeTitle(look.titlePixels));
    title->setAlignment(Qt::AlignCenter);
    titles->addWidget(title);
    m_parts.subtitle = new ShrinkLabel(QuibFont::subheadline(), look.subtitleMinScale, holder);
    titles->addWidget(m_parts.subtitle);
    column->addLayout(titles);

    // The mode block: fields, panels and the main button.
    m_block = new QWidget(holder);
    auto* block = new QVBoxLayout(m_block);
    block->setContentsMargins(0, 0, 0, 0);
    block->setSpacing(look.blockSpacing);
    m_parts.email = new QLineEdit;
    m_parts.email->setPlaceholderText(L(QStringLiteral("Почта")));
    // A placeholder disappears once something is typed, while the accessible name stays.
    m_parts.email->setAccessibleName(m_parts.email->placeholderText());
    m_parts.email->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase |
                                       Qt::ImhNoPredictiveText);
    plainInput(m_parts.email);
    m_parts.emailBox = new GlassField(QStringLiteral("envelope.fill"), m_parts.email, m_block);
    block->addWidget(m_parts.emailBox);
    m_parts.password = new QLineEdit;
    m_parts.password->setPlaceholderText(L(QStringLiteral("Пароль")));
    m_parts.password->setAccessibleName(m_parts.password->placeholderText());
    m_parts.password->setEchoMode(QLineEdit::Password);
    plainInput(m_parts.password);
    m_parts.passwordBox = new GlassField(QStringLiteral("lock.fill"), m_parts.password, m_block);
    block->addWidget(m_parts.passwordBox);
    m_parts.key = new QPlainTextEdit;
    m_parts.key->setPlaceholderText(L(QStringLiteral("12 слов ключа")));
    m_parts.key->setAccessibleName(m_parts.key->placeholderText());
    // Without this, Tab would type a tab into the key instead of moving on to the next control.
    m_parts.key->setTabChangesFocus(true);
    m_parts.key->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_parts.key->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    // With no margin in the document, fitKeyField() can work out the height from lines and frame
    // alone.
    m_parts.key->document()->setDocumentMargin(0);
    plainInput(m_parts.key);
    m_parts.key->viewport()->setAutoFillBackground(false);
    m_parts.keyBox = new GlassField(QStringLiteral("key.fill"), m_parts.key, m_block);
    block->addWidget(m_parts.keyBox);
    // Takes the bare text key, since LoginButton looks it up itself; applyMode() uses setText(),
    // which needs the text already looked up.
    m_parts.main = new LoginButton(QStringLiteral("Получить код"), m_block);
    block->addWidget(m_parts.main);
    column->addWidget(m_block);

    m_parts.message = new LoginMessage(holder);
    column->addWidget(m_parts.message);

    m_others = new QWidget(holder);
    auto* others = new QVBoxLayout(m_others);
    others->setContentsMargins(0, 0, 0, 0);
    others->setSpacing(look.otherSpacing);
    // The order here is the order on screen. The code mode has no entry, because the back button
    // leads to it.
    const QList<QPair<QString, Mode>> ways = {{QStringLiteral("Войти по паролю"), Mode::password},
                                              {QStringLiteral("Войти по ключу"), Mode::key},
                                              {QStringLiteral("Войти по QR-коду"), Mode::qr},
                                              {QStringLiteral("Аккаунт без почты"), Mode::anon}};
    for (const auto& [title, target] : ways) {
        auto* b = new QuibPlainButton(L(title), m_others);
        b->setFont(QuibFont::callout(QFont::Medium));
        b->setMinimumHeight(look.otherMinHeight);
        others->addWidget(b, 0, Qt::AlignHCenter);
        // The lambda lives on after `ways` is gone, so it holds its own copy of the mode.
        const Mode to = target;
        connect(b, &QAbstractButton::clicked, this, [this, to] { chooseMode(to); });
        m_parts.others.append({target, b});
    }
    // The list and the link keep closer to each other than the blocks above.
    auto* tail = new QVBoxLayout;
    tail->setSpacing(0);
    tail->addWidget(m_others);
    tail->addSpacing(look.privacyTop);
    m_parts.privacy = new QuibPlainButton(L(QStringLiteral("Политика конфиденциальности")), holder);
    m_parts.privacy->setFont(QuibFont::footnote());
    tail->addWidget(m_parts.privacy, 0, Qt::AlignHCenter);
    column->addLayout(tail);
    column->addStretch(1);
    m_parts.form->setWidget(page);
    // Set after setWidget(), which turns the fill on: the backdrop shows through the page.
    page->setAutoFillBackground(false);

    // The screen starts on its mail field; Tab walks the form in reading order.
    FocusScope::setFirst(this, m_parts.email);
    setTabOrder(m_parts.email, m_parts.password);
    setTabOrder(m_parts.password, m_parts.main);

    connect(m_parts.back, &QAbstractButton::clicked, this, [this] { chooseMode(Mode::code); });
    connect(m_parts.privacy, &QAbstractButton::clicked, this, [this] {
        // Nothing on the desktop took the link (at once or once its handler failed): the
        // screen's message line says so, offering the address to copy.
        UrlOpener::open(legalURL(QStringLiteral("privacy")), this, [this](const QUrl& url) {
            const QString text = UrlOpener::failureText(url);
            // The offer is made before the model's message changes: that change leads through
            // refresh() to LoginMessage::setMessage(), which calls follow() on the copy button
            // with this same text.
            m_parts.message->copyButton()->offerWhile(text, CopyButton::unopened(url));
            m_model.setMessage(text);
        });
    });
    connect(m_parts.main, &QAbstractButton::clicked, this, &LoginView::runMain);
    connect(m_parts.email, &QLineEdit::returnPressed, this, [this] {
        if (m_mode == Mode::code)
            sendCode();
        else if (m_mode == Mode::password)
            m_parts.password->setFocus(Qt::TabFocusReason);
    });
    connect(m_parts.email, &QLineEdit::textChanged, this, &LoginView::refresh);
    connect(m_parts.password, &QLineEdit::textChanged, this, &LoginView::refresh);
    connect(m_parts.key, &QPlainTextEdit::textChanged, this, [this] {
        fitKeyField();
        refresh();
    });
    fitKeyField();
}

// Counts lines as wrapped on screen, not paragraphs. A key wrapped over 2 lines still gets 3, and
// one over 7 gets 5; with a line spacing of 20 and no frame, 3 lines make 3 * 20 + 4 = 64 pixels.
void LoginView::fitKeyField()
{
    // From three to five lines: the field grows with the text, then scrolls.
    const LoginLook look;
    const QFontMetrics fm(m_parts.key->font());
    int lines = 0;
    // A paragraph that has not been laid out yet reports no lines, and it counts as one.
    for (QTextBlock b = m_parts.key->document()->begin(); b.isValid(); b = b.next())
        lines += std::max(1, b.layout() ? b.layout()->lineCount() : 1);
    lines = std::clamp(lines, look.keyMinLines, look.keyMaxLines);
    m_parts.key->setFixedHeight(lines * fm.lineSpacing() + 2 * m_parts.key->frameWidth() + 4);
}

// Returns null for a mode that has no button in the list, such as the code mode.
QuibPlainButton* LoginView::Parts::other(Mode mode) const
{
    for (const auto& [m, b] : others) {
        if (m == mode)
            return b;
    }
    return nullptr;
}

// Gives nothing when the focus is elsewhere, for instance on the view itself while a request runs.
std::optional<LoginView::Field> LoginView::focus() const
{
    if (m_parts.email->hasFocus())
        return Field::email;
    if (m_parts.password->hasFocus())
        return Field::password;
    if (m_parts.key->hasFocus())
        return Field::key;
    return std::nullopt;
}

// Returns a text key, not the text to show: the caller passes it through L(). A new mode needs a
// case here, or its subtitle stays empty.
QString LoginView::subtitleKey(Mode mode)
{
    switch (mode) {
    case Mode::code:
        return QStringLiteral("Вход по почте");
    case Mode::password:
        return QStringLiteral("Вход по паролю");
    case Mode::key:
        return QStringLiteral("Вход по ключу");
    case Mode::qr:
        return QStringLiteral("Вход по QR-коду");
    case Mode::anon:
        return QStringLiteral("Аккаунт без почты");
    }
    return {};
}

// The old message goes first, because it belongs to the mode being left. Choosing the code mode
// may lead straight on to the code entry, if a code was sent in the meantime.
void LoginView::chooseMode(Mode mode)
{
    m_mode = mode;
    m_model.setMessage(std::nullopt);
    applyMode();
}

// Brings the whole form in line with m_mode, and can be repeated for the same mode without
// restarting its panel. The panels must exist before focusForMode() runs, since it looks for a
// control inside them.
void LoginView::applyMode()
{
    const LoginLook look;
    const bool code = m_mode == Mode::code;
    m_backRow->setVisible(!code);
    m_mark->setMarkWidth(code ? look.markCode : look.markOther);
    m_markSpace->changeSize(0, code ? look.markSpaceCode : look.markSpaceOther, QSizePolicy::Minimum,
                            QSizePolicy::Fixed);
    m_parts.subtitle->setText(L(subtitleKey(m_mode)));
    m_parts.emailBox->setVisible(code || m_mode == Mode::password);
    m_parts.passwordBox->setVisible(m_mode == Mode::password);
    m_parts.keyBox->setVisible(m_mode == Mode::key);
    m_parts.main->setVisible(code || m_mode == Mode::password || m_mode == Mode::key);
    m_parts.main->setText(L(code ? QStringLiteral("Получить код") : QStringLiteral("Войти")));
    m_others->setVisible(code);

    // The panels start afresh each time their mode opens, and end when it closes.
    auto* block = static_cast<QVBoxLayout*>(m_block->layout());
    // A panel exists exactly while its mode is chosen. It goes in at index 0, ahead of the fields
    // and the main button, which are hidden in this mode.
    if (m_mode == Mode::qr && !m_parts.qr) {
        m_parts.qr = new QrLoginPanel(m_model, m_timing, m_block);
        block->insertWidget(0, m_parts.qr);
    } else if (m_mode != Mode::qr && m_parts.qr) {
        delete m_parts.qr;
    }
    if (m_mode == Mode::anon && !m_parts.anon) {
        m_parts.anon = new AnonSignupPanel(m_model, m_block);
        block->insertWidget(0, m_parts.anon);
    } else if (m_mode != Mode::anon && m_parts.anon) {
        delete m_parts.anon;
    }
    // The spacer's height and the set of visible blocks have just changed, so the page's layout
    // drops the sizes it had cached.
    if (m_parts.form->widget() && m_parts.form->widget()->layout())
        m_parts.form->widget()->layout()->invalidate();
    refresh();
    // Covers a code that arrived while another mode was open: someone asks for a code, switches to
    // the password and then comes back. showCodeEntry() had only noted the code then, and the
    // entry opens now.
    if (code && m_codeSent)
        showCodeEntry();
    else
        focusForMode();
}

void LoginView::focusForMode()
{
    switch (m_mode) {
    case Mode::code:
        m_parts.email->setFocus(Qt::OtherFocusReason);
        break;
    // With an address already typed, the password is the next thing to fill in.
    case Mode::password:
        (m_parts.email->text().isEmpty() ? m_parts.email : m_parts.password)->setFocus(Qt::OtherFocusReason);
        break;
    case Mode::key:
        m_parts.key->setFocus(Qt::OtherFocusReason);
        break;
    case Mode::qr:
    case Mode::anon:
        // No field there: the panel's first control takes the focus, else the way back.
        if (!FocusScope::land(m_mode == Mode::qr ? static_cast<QWidget*>(m_parts.qr) : m_parts.anon))
            FocusScope::land(m_backRow);
        break;
    }
}

// The one test behind both the button's enabled state and runMain(), so the two cannot disagree.
// The code mode needs a well-formed address; the password and key modes only need their fields not
// to be empty and leave the verdict to the model.
bool LoginView::mainEnabled() const
{
    if (m_model.busy())
        return false;
    switch (m_mode) {
    case Mode::code:
        // m_sending covers the whole span from sendCode() until the task resumes, whatever busy()
        // says meanwhile.
        return isEmail(m_parts.email->text()) && !m_sending;
    case Mode::password:
        return !m_parts.email->text().isEmpty() && !m_parts.password->text().isEmpty();
    case Mode::key:
        return !m_parts.key->toPlainText().isEmpty();
    case Mode::qr:
    case Mode::anon:
        return false;
    }
    return false;
}

// Can run as often as it likes, on each keystroke too: setBusy() and setMessage() return early
// when nothing has changed, so a standing message is not announced to screen readers again.
void LoginView::refresh()
{
    const QuibPalette& pal = QuibTheme::shared().palette();
    m_parts.subtitle->setColor(pal.hint);
    for (const auto& [mode, b] : std::as_const(m_parts.others))
        b->setLabelColor(pal.emerald);
    m_parts.privacy->setLabelColor(pal.hint);
    // Typed text and placeholders in the theme's colours, whatever the window palette says.
    for (QWidget* input : {static_cast<QWidget*>(m_parts.email), static_cast<QWidget*>(m_parts.password),
                           static_cast<QWidget*>(m_parts.key)}) {
        QPalette p = input->palette();
        p.setColor(QPalette::Text, pal.text);
        p.setColor(QPalette::PlaceholderText, pal.hint);
        input->setPalette(p);
    }
    // While the model is busy mainEnabled() is false, so a button showing its spinner cannot be
    // pressed.
    m_parts.main->setEnabled(mainEnabled());
    m_parts.main->setBusy(m_model.busy());
    m_parts.message->setMessage(m_model.message());
}

void LoginView::runMain()
{
    // Tested again at the moment of the click, since the enabled state dates from the last
    // refresh().
    if (!mainEnabled())
        return;
    switch (m_mode) {
    case Mode::code:
        sendCode();
        break;
    case Mode::password:
        // Moved before the request starts, so the view's own description as a busy control already
        // applies while it runs.
        setFocus(Qt::OtherFocusReason);
        {
            // Arguments of the model's coroutines go in as named values, never as temporaries.
            const QString email = m_parts.email->text();
            const QString password = m_parts.password->text();
            m_model.loginWithPassword(email, password);
        }
        break;
    case Mode::key:
        setFocus(Qt::OtherFocusReason);
        {
            const QString key = m_parts.key->toPlainText();
            m_model.loginWithKey(key);
        }
        break;
    case Mode::qr:
    case Mode::anon:
        break;
    }
}

void LoginView::sendCode()
{
    // Return in the mail field comes here directly, past the button and its disabled state, so the
    // conditions are checked here as well.
    if (!isEmail(m_parts.email->text()) || m_model.busy() || m_sending)
        return;
    // Set before the task is started: a QCoro task runs at once up to its first suspension, and
    // may even finish there and clear the flag. Set afterwards, the flag could then stay on and
    // block further requests.
    m_sending = true;
    // No field keeps the focus while the request runs.
    setFocus(Qt::OtherFocusReason);
    refresh();
    // The task gets a guarded pointer and its own copy of the address, because it may still be
    // waiting when the view is gone.
    sendCodeTask(QPointer<LoginView>(this), m_parts.email->text());
}

// The answer is either nothing, for a failed request, or a number. 45 means a wait of 45 and no
// hint; 0 means the default 60 and no hint; -1 means 60 with the hint that a code was already
// sent.
QCoro::Task<> LoginView::sendCodeTask(QPointer<LoginView> self, QString email)
{
    AppModel& model = self->m_model;
    const QString address = trimSpaces(email);
    const std::optional<qint64> r = co_await model.requestCode(address);
    // The view may have been destroyed during the await, so no member is touched before this test.
    if (!self)
        co_return;
    if (r) {
        self->m_codeHint = *r < 0 ? std::optional<QString>(alreadySentHint) : std::nullopt;
        self->m_retryAfter = *r > 0 ? *r : LoginLook::defaultWait;
        self->m_sending = false;
        self->showCodeEntry();
    } else {
        // Cleared on failure too, or mainEnabled() would keep the button disabled and no second
        // try would be possible.
        self->m_sending = false;
    }
    self->refresh();
}

void LoginView::showCodeEntry()
{
    // Noted even if another mode is open by now, so that applyMode() can open the entry on the way
    // back.
    m_codeSent = true;
    // An entry that is already open stays, with its typed digits and its countdown; a second one
    // is not stacked on it.
    if (m_mode != Mode::code || m_parts.otp)
        return;
    m_parts.otp = new OTPView(
        m_model, m_parts.email->text(), m_retryAfter, m_codeHint, [this] { backFromCodeEntry(); }, m_timing);
    m_stage->addPage(m_parts.otp);
    m_stage->showPage(m_parts.otp, true, reduceMotion());
}

// OTPView calls this through the callback it was given, so the entry may still be on the call
// stack. deleteLater() keeps it alive until control is back in the event loop, while the pointer
// is cleared at once so that showCodeEntry() can build a new one.
void LoginView::backFromCodeEntry()
{
    // Left on, this flag would make applyMode() open the entry again the next time the code mode
    // is chosen.
    m_codeSent = false;
    m_model.setMessage(std::nullopt);
    m_stage->showPage(m_parts.form, false, reduceMotion());
    // The code typed and the countdown end with the entry.
    if (m_parts.otp)
        m_parts.otp->deleteLater();
    m_parts.otp = nullptr;
    // The address is still in the field, ready to be corrected or sent again.
    m_parts.email->setFocus(Qt::OtherFocusReason);
}
