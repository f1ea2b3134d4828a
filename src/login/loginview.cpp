#include "loginview.h"

#include "design/kit/focusscope.h"
#include "core/l10n.h"
#include "design/controls/glassfield.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibglassbutton.h"
#include "design/controls/quibplainbutton.h"
#include "design/controls/quibtheme.h"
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
    double markCode = 112, markOther = 76;
    int markSpaceCode = 56, markSpaceOther = 8;
    double titlePixels = 34;
    int titleGap = 4;
    double subtitleMinScale = 0.85;
    int keyMinLines = 3, keyMaxLines = 5;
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
    m_stage->addPage(m_formPage);

    // The glass of a field shows where the keyboard focus is.
    connect(qApp, &QApplication::focusChanged, this, &LoginView::syncFocus);
    connect(&model, &AppModel::busyChanged, this, &LoginView::refresh);
    connect(&model, &AppModel::messageChanged, this, &LoginView::refresh);
    connect(&QuibTheme::shared(), &QuibTheme::paletteChanged, this, &LoginView::refresh);
    applyMode();
}

LoginView::~LoginView()
{
    // The fields die with the screen; their focus changes must not reach it any more.
    disconnect(qApp, nullptr, this, nullptr);
}

void LoginView::syncFocus()
{
    m_emailBox->setFocused(m_email->hasFocus());
    m_passwordBox->setFocused(m_password->hasFocus());
    m_keyBox->setFocused(m_key->hasFocus());
}

void LoginView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    if (m_stage->current() == m_formPage)
        focusForMode();
}

bool LoginView::reduceMotion() const
{
    return DesktopProbes::shared().reduceMotion();
}

void LoginView::buildForm()
{
    const LoginLook look;
    m_formPage = screenScroll();
    auto* page = new ScrollPage;
    auto* centre = new QHBoxLayout(page);
    centre->setContentsMargins(look.side, 0, look.side, look.bottom);
    auto* holder = new QWidget(page);
    holder->setMaximumWidth(look.maxColumn);
    centre->addWidget(holder);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(look.spacing);

    // Back row (every mode but the code form).
    m_backRow = new QWidget(holder);
    auto* backBox = new QHBoxLayout(m_backRow);
    backBox->setContentsMargins(0, look.backTop, 0, 0);
    m_backButton = new QuibGlassButton(L(QStringLiteral("Назад")), false, m_backRow);
    m_backButton->setSymbol(QStringLiteral("chevron.left"));
    m_backButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    backBox->addWidget(m_backButton);
    backBox->addStretch(1);
    column->addWidget(m_backRow);

    auto* markBox = new QVBoxLayout;
    markBox->setSpacing(0);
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
    m_subtitle = new ShrinkLabel(QuibFont::subheadline(), look.subtitleMinScale, holder);
    titles->addWidget(m_subtitle);
    column->addLayout(titles);

    // The mode block: fields, panels and the main button.
    m_block = new QWidget(holder);
    auto* block = new QVBoxLayout(m_block);
    block->setContentsMargins(0, 0, 0, 0);
    block->setSpacing(look.blockSpacing);
    m_email = new QLineEdit;
    m_email->setPlaceholderText(L(QStringLiteral("Почта")));
    m_email->setAccessibleName(m_email->placeholderText());
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase |
                                 Qt::ImhNoPredictiveText);
    plainInput(m_email);
    m_emailBox = new GlassField(QStringLiteral("envelope.fill"), m_email, m_block);
    block->addWidget(m_emailBox);
    m_password = new QLineEdit;
    m_password->setPlaceholderText(L(QStringLiteral("Пароль")));
    m_password->setAccessibleName(m_password->placeholderText());
    m_password->setEchoMode(QLineEdit::Password);
    plainInput(m_password);
    m_passwordBox = new GlassField(QStringLiteral("lock.fill"), m_password, m_block);
    block->addWidget(m_passwordBox);
    m_key = new QPlainTextEdit;
    m_key->setPlaceholderText(L(QStringLiteral("12 слов ключа")));
    m_key->setAccessibleName(m_key->placeholderText());
    m_key->setTabChangesFocus(true);
    m_key->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_key->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    m_key->document()->setDocumentMargin(0);
    plainInput(m_key);
    m_key->viewport()->setAutoFillBackground(false);
    m_keyBox = new GlassField(QStringLiteral("key.fill"), m_key, m_block);
    block->addWidget(m_keyBox);
    m_main = new LoginButton(QStringLiteral("Получить код"), m_block);
    block->addWidget(m_main);
    column->addWidget(m_block);

    m_message = new LoginMessage(holder);
    column->addWidget(m_message);

    m_others = new QWidget(holder);
    auto* others = new QVBoxLayout(m_others);
    others->setContentsMargins(0, 0, 0, 0);
    others->setSpacing(look.otherSpacing);
    const QList<QPair<QString, Mode>> ways = {{QStringLiteral("Войти по паролю"), Mode::password},
                                              {QStringLiteral("Войти по ключу"), Mode::key},
                                              {QStringLiteral("Войти по QR-коду"), Mode::qr},
                                              {QStringLiteral("Аккаунт без почты"), Mode::anon}};
    for (const auto& [title, target] : ways) {
        auto* b = new QuibPlainButton(L(title), m_others);
        b->setFont(QuibFont::callout(QFont::Medium));
        b->setMinimumHeight(look.otherMinHeight);
        others->addWidget(b, 0, Qt::AlignHCenter);
        const Mode to = target;
        connect(b, &QAbstractButton::clicked, this, [this, to] { chooseMode(to); });
        m_otherButtons.append({target, b});
    }
    // The list and the link keep closer to each other than the blocks above.
    auto* tail = new QVBoxLayout;
    tail->setSpacing(0);
    tail->addWidget(m_others);
    tail->addSpacing(look.privacyTop);
    m_privacy = new QuibPlainButton(L(QStringLiteral("Политика конфиденциальности")), holder);
    m_privacy->setFont(QuibFont::footnote());
    tail->addWidget(m_privacy, 0, Qt::AlignHCenter);
    column->addLayout(tail);
    column->addStretch(1);
    m_formPage->setWidget(page);
    // Set after setWidget(), which turns the fill on: the backdrop shows through the page.
    page->setAutoFillBackground(false);

    // The screen starts on its mail field; Tab walks the form in reading order.
    FocusScope::setFirst(this, m_email);
    setTabOrder(m_email, m_password);
    setTabOrder(m_password, m_main);

    connect(m_backButton, &QAbstractButton::clicked, this, [this] { chooseMode(Mode::code); });
    connect(m_privacy, &QAbstractButton::clicked, this,
            [] { UrlOpener::open(legalURL(QStringLiteral("privacy"))); });
    connect(m_main, &QAbstractButton::clicked, this, &LoginView::runMain);
    connect(m_email, &QLineEdit::returnPressed, this, [this] {
        if (m_mode == Mode::code)
            sendCode();
        else if (m_mode == Mode::password)
            m_password->setFocus(Qt::TabFocusReason);
    });
    connect(m_email, &QLineEdit::textChanged, this, &LoginView::refresh);
    connect(m_password, &QLineEdit::textChanged, this, &LoginView::refresh);
    connect(m_key, &QPlainTextEdit::textChanged, this, [this] {
        fitKeyField();
        refresh();
    });
    fitKeyField();
}

void LoginView::fitKeyField()
{
    // From three to five lines: the field grows with the text, then scrolls.
    const LoginLook look;
    const QFontMetrics fm(m_key->font());
    int lines = 0;
    for (QTextBlock b = m_key->document()->begin(); b.isValid(); b = b.next())
        lines += std::max(1, b.layout() ? b.layout()->lineCount() : 1);
    lines = std::clamp(lines, look.keyMinLines, look.keyMaxLines);
    m_key->setFixedHeight(lines * fm.lineSpacing() + 2 * m_key->frameWidth() + 4);
}

QuibPlainButton* LoginView::otherButton(Mode mode) const
{
    for (const auto& [m, b] : m_otherButtons) {
        if (m == mode)
            return b;
    }
    return nullptr;
}

QWidget* LoginView::form() const
{
    return m_formPage;
}

std::optional<LoginView::Field> LoginView::focus() const
{
    if (m_email->hasFocus())
        return Field::email;
    if (m_password->hasFocus())
        return Field::password;
    if (m_key->hasFocus())
        return Field::key;
    return std::nullopt;
}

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

void LoginView::chooseMode(Mode mode)
{
    m_mode = mode;
    m_model.setMessage(std::nullopt);
    applyMode();
}

void LoginView::applyMode()
{
    const LoginLook look;
    const bool code = m_mode == Mode::code;
    m_backRow->setVisible(!code);
    m_mark->setMarkWidth(code ? look.markCode : look.markOther);
    m_markSpace->changeSize(0, code ? look.markSpaceCode : look.markSpaceOther, QSizePolicy::Minimum,
                            QSizePolicy::Fixed);
    m_subtitle->setText(L(subtitleKey(m_mode)));
    m_emailBox->setVisible(code || m_mode == Mode::password);
    m_passwordBox->setVisible(m_mode == Mode::password);
    m_keyBox->setVisible(m_mode == Mode::key);
    m_main->setVisible(code || m_mode == Mode::password || m_mode == Mode::key);
    m_main->setText(L(code ? QStringLiteral("Получить код") : QStringLiteral("Войти")));
    m_others->setVisible(code);

    // The panels start afresh each time their mode opens, and end when it closes.
    auto* block = static_cast<QVBoxLayout*>(m_block->layout());
    if (m_mode == Mode::qr && !m_qr) {
        m_qr = new QrLoginPanel(m_model, m_timing, m_block);
        block->insertWidget(0, m_qr);
    } else if (m_mode != Mode::qr && m_qr) {
        delete m_qr;
    }
    if (m_mode == Mode::anon && !m_anon) {
        m_anon = new AnonSignupPanel(m_model, m_block);
        block->insertWidget(0, m_anon);
    } else if (m_mode != Mode::anon && m_anon) {
        delete m_anon;
    }
    if (m_formPage->widget() && m_formPage->widget()->layout())
        m_formPage->widget()->layout()->invalidate();
    refresh();
    if (code && m_codeSent)
        showCodeEntry();
    else
        focusForMode();
}

void LoginView::focusForMode()
{
    switch (m_mode) {
    case Mode::code:
        m_email->setFocus(Qt::OtherFocusReason);
        break;
    case Mode::password:
        (m_email->text().isEmpty() ? m_email : m_password)->setFocus(Qt::OtherFocusReason);
        break;
    case Mode::key:
        m_key->setFocus(Qt::OtherFocusReason);
        break;
    case Mode::qr:
    case Mode::anon:
        // No field there: the panel's first control takes the focus, else the way back.
        if (!FocusScope::land(m_mode == Mode::qr ? static_cast<QWidget*>(m_qr) : m_anon))
            FocusScope::land(m_backRow);
        break;
    }
}

bool LoginView::mainEnabled() const
{
    if (m_model.busy())
        return false;
    switch (m_mode) {
    case Mode::code:
        return isEmail(m_email->text()) && !m_sending;
    case Mode::password:
        return !m_email->text().isEmpty() && !m_password->text().isEmpty();
    case Mode::key:
        return !m_key->toPlainText().isEmpty();
    case Mode::qr:
    case Mode::anon:
        return false;
    }
    return false;
}

void LoginView::refresh()
{
    const QuibPalette& pal = QuibTheme::shared().palette();
    m_subtitle->setColor(pal.hint);
    for (const auto& [mode, b] : std::as_const(m_otherButtons))
        b->setLabelColor(pal.emerald);
    m_privacy->setLabelColor(pal.hint);
    // Typed text and placeholders in the theme's colours, whatever the window palette says.
    for (QWidget* input :
         {static_cast<QWidget*>(m_email), static_cast<QWidget*>(m_password), static_cast<QWidget*>(m_key)}) {
        QPalette p = input->palette();
        p.setColor(QPalette::Text, pal.text);
        p.setColor(QPalette::PlaceholderText, pal.hint);
        input->setPalette(p);
    }
    m_main->setEnabled(mainEnabled());
    m_main->setBusy(m_model.busy());
    m_message->setMessage(m_model.message());
}

void LoginView::runMain()
{
    if (!mainEnabled())
        return;
    switch (m_mode) {
    case Mode::code:
        sendCode();
        break;
    case Mode::password:
        setFocus(Qt::OtherFocusReason);
        {
            // Arguments of the model's coroutines go in as named values, never as temporaries.
            const QString email = m_email->text();
            const QString password = m_password->text();
            m_model.loginWithPassword(email, password);
        }
        break;
    case Mode::key:
        setFocus(Qt::OtherFocusReason);
        {
            const QString key = m_key->toPlainText();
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
    if (!isEmail(m_email->text()) || m_model.busy() || m_sending)
        return;
    m_sending = true;
    // No field keeps the focus while the request runs.
    setFocus(Qt::OtherFocusReason);
    refresh();
    sendCodeTask(QPointer<LoginView>(this), m_email->text());
}

QCoro::Task<> LoginView::sendCodeTask(QPointer<LoginView> self, QString email)
{
    AppModel& model = self->m_model;
    const QString address = trimSpaces(email);
    const std::optional<qint64> r = co_await model.requestCode(address);
    if (!self)
        co_return;
    if (r) {
        self->m_codeHint = *r < 0 ? std::optional<QString>(alreadySentHint) : std::nullopt;
        self->m_retryAfter = *r > 0 ? *r : LoginLook::defaultWait;
        self->m_sending = false;
        self->showCodeEntry();
    } else {
        self->m_sending = false;
    }
    self->refresh();
}

void LoginView::showCodeEntry()
{
    m_codeSent = true;
    if (m_mode != Mode::code || m_otp)
        return;
    m_otp = new OTPView(
        m_model, m_email->text(), m_retryAfter, m_codeHint, [this] { backFromCodeEntry(); }, m_timing);
    m_stage->addPage(m_otp);
    m_stage->showPage(m_otp, true, reduceMotion());
}

void LoginView::backFromCodeEntry()
{
    m_codeSent = false;
    m_model.setMessage(std::nullopt);
    m_stage->showPage(m_formPage, false, reduceMotion());
    // The code typed and the countdown end with the entry.
    if (m_otp)
        m_otp->deleteLater();
    m_otp = nullptr;
    m_email->setFocus(Qt::OtherFocusReason);
}
