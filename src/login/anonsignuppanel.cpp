/*
 * Runs a two-step sign-up without mail or password: consent and key creation first, then the key
 * with its copy button, a "saved" switch and the login. Both steps are built once in the
 * constructor, and the optional m_words decides which one shows. Handlers change the state
 * (m_agreed, m_saved, m_copied, m_words) and then call refresh(), which derives visibility, switch
 * positions, enabled buttons and colours from it. The model's busy flag and the theme's palette
 * lead to the same refresh().
 */
#include "anonsignuppanel.h"

#include "design/kit/focusscope.h"
#include "platform/accessibility.h"

#include "core/l10n.h"
#include "design/controls/glyphview.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibglasssurface.h"
#include "design/controls/quibplainbutton.h"
#include "design/controls/quibtheme.h"
#include "design/kit/settingsswitch.h"
#include "login/loginbutton.h"
#include "model/appmodel.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
// Sizes for the card and the key block inside it; copyMin is the copy button's least width and
// least height alike.
struct AnonLook
{
    int margin = 18, spacing = 14, keyPad = 14, copyMin = 44;
    double cardRadius = 26, keyRadius = 18;
    double warningIcon = 16;
};

// The Russian text is itself the key handed to L(). It is looked up once, here, so a label made
// this way keeps its wording until someone sets another.
QLabel* wrapped(const QString& key, const QFont& font, QWidget* parent)
{
    auto* label = new QLabel(L(key), parent);
    label->setFont(font);
    label->setWordWrap(true);
    return label;
}

// A switch with its title before it, the whole row one line.
QWidget* switchRow(const QString& key, SettingsSwitch* control, QWidget* parent)
{
    // The title takes all the spare width (stretch 1) and wraps there, which leaves the switch at
    // the right edge at its own size.
    auto* row = new QWidget(parent);
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(0, 0, 0, 0);
    // The switch carries the title as its name.
    QWidget* title = wrapped(key, QuibFont::body(), row);
    Accessibility::hide(title);
    box->addWidget(title, 1);
    // The switches are made without a parent; from here the row owns them.
    control->setParent(row);
    control->setAccessibleName(L(key));
    box->addWidget(control, 0, Qt::AlignVCenter);
    return row;
}
} // namespace

AnonSignupPanel::AnonSignupPanel(AppModel& model, QWidget* parent) : QWidget(parent), m_model(model)
{
    const AnonLook look;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new QuibGlassSurface(look.cardRadius, QuibGlass{std::nullopt, false}, this);
    outer->addWidget(card);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(look.margin, look.margin, look.margin, look.margin);
    column->setSpacing(look.spacing);

    // Step 1: consent and creation.
    m_consent = new QWidget(card);
    auto* consent = new QVBoxLayout(m_consent);
    consent->setContentsMargins(0, 0, 0, 0);
    consent->setSpacing(look.spacing);
    auto* explain = wrapped(QStringLiteral("Без почты и пароля. Вход только по ключу из 12 слов"),
                            QuibFont::body(), m_consent);
    explain->setObjectName(QStringLiteral("hint"));
    consent->addWidget(explain);
    m_parts.agree = new SettingsSwitch(false);
    consent->addWidget(switchRow(QStringLiteral("Без ключа доступ не вернуть"), m_parts.agree, m_consent));
    m_parts.create = new LoginButton(QStringLiteral("Создать ключ доступа"), m_consent);
    consent->addWidget(m_parts.create);
    column->addWidget(m_consent);

    // Step 2: the key, its copy and the login.
    m_keyStep = new QWidget(card);
    auto* keyStep = new QVBoxLayout(m_keyStep);
    keyStep->setContentsMargins(0, 0, 0, 0);
    keyStep->setSpacing(look.spacing);
    auto* warningRow = new QHBoxLayout;
    warningRow->setSpacing(6);
    auto* warnIcon =
        new GlyphView(QStringLiteral("exclamationmark.triangle.fill"), look.warningIcon, m_keyStep);
    warnIcon->setObjectName(QStringLiteral("warningIcon"));
    auto* warning =
        wrapped(QStringLiteral("Сохраните ключ. Восстановить его нельзя"), QuibFont::callout(), m_keyStep);
    warning->setObjectName(QStringLiteral("warning"));
    warningRow->addWidget(warnIcon, 0, Qt::AlignTop);
    warningRow->addWidget(warning, 1);
    keyStep->addLayout(warningRow);
    auto* keyBlock = new QuibGlassSurface(look.keyRadius, QuibGlass{std::nullopt, false}, m_keyStep);
    auto* keyBox = new QVBoxLayout(keyBlock);
    keyBox->setContentsMargins(look.keyPad, look.keyPad, look.keyPad, look.keyPad);
    m_parts.key = new QLabel(keyBlock);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(15);
    m_parts.key->setFont(mono);
    m_parts.key->setWordWrap(true);
    m_parts.key->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_parts.key->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    keyBox->addWidget(m_parts.key);
    keyStep->addWidget(keyBlock);
    m_parts.copy = new QuibPlainButton(QString(), m_keyStep);
    m_parts.copy->setFont(QuibFont::body(QFont::DemiBold));
    m_parts.copy->setMinimumSize(look.copyMin, look.copyMin);
    keyStep->addWidget(m_parts.copy, 0, Qt::AlignLeft);
    m_parts.saved = new SettingsSwitch(false);
    keyStep->addWidget(switchRow(QStringLiteral("Ключ сохранён"), m_parts.saved, m_keyStep));
    m_parts.login = new LoginButton(QStringLiteral("Войти"), m_keyStep);
    keyStep->addWidget(m_parts.login);
    column->addWidget(m_keyStep);

    // A flip is only a request: the setter stores the wanted value, and refresh() moves the switch
    // to match it.
    connect(m_parts.agree, &SettingsSwitch::flipRequested, this, &AnonSignupPanel::setAgreed);
    connect(m_parts.saved, &SettingsSwitch::flipRequested, this, &AnonSignupPanel::setSaved);
    connect(m_parts.create, &QAbstractButton::clicked, this,
            [this] { createKey(QPointer<AnonSignupPanel>(this)); });
    connect(m_parts.copy, &QAbstractButton::clicked, this, &AnonSignupPanel::copy);
    // The key goes out as a local copy, so the argument does not hang on m_words while the call
    // runs. Without a key there is nothing to log in with.
    connect(m_parts.login, &QAbstractButton::clicked, this, [this] {
        if (!m_words)
            return;
        const QString key = *m_words;
        m_model.loginWithKey(key);
    });
    connect(&model, &AppModel::busyChanged, this, &AnonSignupPanel::refresh);
    connect(&QuibTheme::shared(), &QuibTheme::paletteChanged, this, &AnonSignupPanel::refresh);
    // Has to come last: refresh() touches both steps and every control in m_parts.
    refresh();
}

void AnonSignupPanel::setAgreed(bool on)
{
    m_agreed = on;
    refresh();
}

void AnonSignupPanel::setSaved(bool on)
{
    m_saved = on;
    refresh();
}

// The task starts at once, inside the click, so `self` is still alive for the first check. The
// panel may be destroyed while the model works, and the guarded pointer, kept in the coroutine's
// own frame, tells so afterwards.
QCoro::Task<> AnonSignupPanel::createKey(QPointer<AnonSignupPanel> self)
{
    if (!self->m_agreed || self->m_model.busy())
        co_return;
    const std::optional<QString> words = co_await self->m_model.signupAnon();
    // No words means no key was made: the panel stays on the first step with the consent still
    // given, so the user can press again.
    if (!self || !words)
        co_return;
    self->m_words = words;
    self->refresh();
}

void AnonSignupPanel::copy()
{
    if (!m_words)
        return;
    QClipboard* board = QGuiApplication::clipboard();
    board->clear();
    board->setText(*m_words);
    m_copied = true;
    refresh();
}

void AnonSignupPanel::refresh()
{
    const QuibPalette& pal = QuibTheme::shared().palette();
    const bool busy = m_model.busy();
    // The made key is the next step: a focus inside the panel follows it there.
    QWidget* focus = QApplication::focusWidget();
    // Worked out before the visibility changes, because hiding the first step would itself move
    // the focus. m_keyStep is hidden only until the first refresh with a key, so later ones (a
    // flip, a copy, a new palette) leave the focus where it is.
    const bool follow = m_words && m_keyStep->isHidden() && focus && (focus == this || isAncestorOf(focus));
    m_consent->setVisible(!m_words);
    m_keyStep->setVisible(m_words.has_value());
    // Only after the step is shown, since a hidden widget cannot take the focus.
    if (follow)
        FocusScope::land(m_keyStep);
    m_parts.agree->setOn(m_agreed);
    m_parts.saved->setOn(m_saved);
    m_parts.create->setEnabled(m_agreed && !busy);
    // One busy flag serves both steps, and m_words picks the button that shows it: busy without a
    // key marks the create button, busy with one marks the login button.
    m_parts.create->setBusy(busy && !m_words);
    m_parts.login->setEnabled(m_saved && !busy);
    m_parts.login->setBusy(busy && m_words.has_value());
    m_parts.key->setText(m_words.value_or(QString()));
    m_parts.copy->setText(L(m_copied ? QStringLiteral("Скопировано") : QStringLiteral("Скопировать ключ")));
    m_parts.copy->setLabelColor(pal.emerald);
    // Changes one role in a copy of the widget's palette, so its other colours stay; a QLabel
    // draws its text in WindowText.
    const auto paint = [](QWidget* w, const QColor& c) {
        QPalette p = w->palette();
        p.setColor(QPalette::WindowText, c);
        w->setPalette(p);
    };
    // Found by the object names given in the constructor; a name changed there alone would leave
    // its widget unpainted, with no error.
    if (auto* hint = findChild<QLabel*>(QStringLiteral("hint")))
        paint(hint, pal.hint);
    if (auto* warning = findChild<QLabel*>(QStringLiteral("warning")))
        paint(warning, pal.orange);
    if (auto* icon = findChild<GlyphView*>(QStringLiteral("warningIcon")))
        icon->setColor(pal.orange);
}
