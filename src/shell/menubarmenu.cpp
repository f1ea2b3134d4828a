/*
 * Builds a menu and keeps it in step with the model and the preferences. Its actions only call
 * out, to the model, the overlay preference or the two callbacks given; what the menu shows is
 * read back separately, the state line and command in refresh(), the check mark in
 * refreshOverlay(). Both run at the end of the constructor, once the actions they touch exist, and
 * again on change signals.
 */
#include "menubarmenu.h"

#include "core/l10n.h"
#include "model/appmodel.h"
#include "own/ownstore.h"
#include "platform/preferences.h"

#include <QFontMetrics>

QString MenuBarMenu::stateLine(AppModel::Phase phase, const std::optional<QString>& shownProfile)
{
    switch (phase) {
    case AppModel::Phase::off:
        return L(QStringLiteral("Не защищено"));
    case AppModel::Phase::searching:
    case AppModel::Phase::connecting:
        return L(QStringLiteral("Подключаюсь…"));
    case AppModel::Phase::on:
        // For a profile whose line title is Test this gives "Защищено · Test"; with no profile the
        // state stands alone.
        if (shownProfile)
            return L(QStringLiteral("Защищено")) + QStringLiteral(" \u00B7 ") +
                   OwnStore::shared().lineTitle(*shownProfile);
        return L(QStringLiteral("Защищено"));
    case AppModel::Phase::stopping:
        return L(QStringLiteral("Отключаюсь…"));
    }
    return QString();
}

MenuBarMenu::MenuBarMenu(AppModel& model, UserDefaults& defaults, std::function<void()> openWindow,
                         std::function<void()> quit, QObject* parent)
    : QObject(parent), m_model(model), m_defaults(defaults), m_menu(std::make_unique<QMenu>())
{
    // Left empty here, as is m_command: refresh() supplies both texts.
    m_state = m_menu->addAction(QString());
    m_state->setEnabled(false);
    m_menu->addSeparator();
    m_open = m_menu->addAction(L(QStringLiteral("Открыть Quib route")));
    connect(m_open, &QAction::triggered, this, std::move(openWindow));
    m_command = m_menu->addAction(QString());
    connect(m_command, &QAction::triggered, this, [this] { m_model.toggle(); });
    m_overlay = m_menu->addAction(L(QStringLiteral("Пинг поверх игры")));
    m_overlay->setCheckable(true);
    // triggered follows the user's choice, not setChecked(), so refreshOverlay() does not write
    // the preference back.
    connect(m_overlay, &QAction::triggered, this,
            [this](bool on) { Prefs::gameOverlay.set(on, m_defaults); });
    m_menu->addSeparator();
    m_quit = m_menu->addAction(L(QStringLiteral("Выйти из Quib route")));
    m_quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(m_quit, &QAction::triggered, this, std::move(quit));

    // refresh() rereads everything it shows, so these signals may come in any order or several at
    // once.
    connect(&m_model, &AppModel::tunnelChanged, this, &MenuBarMenu::refresh);
    connect(&m_model, &AppModel::vpnChanged, this, &MenuBarMenu::refresh);
    connect(&m_model, &AppModel::statusChanged, this, &MenuBarMenu::refresh);
    connect(&m_model, &AppModel::busyChanged, this, &MenuBarMenu::refresh);
    // An own server is named from the own-server list, which may come after its id.
    connect(&OwnStore::shared(), &OwnStore::serversChanged, this, &MenuBarMenu::refresh);
    connect(&m_defaults, &UserDefaults::changed, this, [this](const QString& key) {
        if (Prefs::gameOverlay.is(key))
            refreshOverlay();
    });
    refresh();
    refreshOverlay();
}

MenuBarMenu::~MenuBarMenu() = default;

void MenuBarMenu::refresh()
{
    // A long server name is cut, not the menu stretched across the screen.
    m_state->setText(QFontMetrics(m_menu->font())
                         .elidedText(stateLine(m_model.phase(), m_model.shownProfile()), Qt::ElideRight,
                                     MenuBarMenuLook().stateLineWidth));
    // Connecting counts as up, so the command already offers to disconnect before the tunnel is
    // there.
    const VpnStatus vpn = m_model.vpn();
    const bool up = vpn == VpnStatus::connected || vpn == VpnStatus::connecting;
    m_command->setText(L(up ? QStringLiteral("Отключить") : QStringLiteral("Подключить")));
    // Without a login, or while the model is busy, the command is greyed out whichever text it
    // shows.
    m_command->setEnabled(m_model.status().loggedIn && !m_model.busy());
}

void MenuBarMenu::refreshOverlay()
{
    // Absent (or not a Bool) reads as on, as the overlay control itself reads it.
    m_overlay->setChecked(Prefs::gameOverlay.value(m_defaults));
}
