/*
 * Turns the stored choice and the desktop's appearance into a palette for the shared theme, then
 * copies the theme's target into the window's QPalette. Preference changes, desktop changes and
 * the window's first show all lead to apply(); the way back to the window runs through
 * paletteChanged.
 */
#include "quibthemeroot.h"

#include "design/controls/quibtheme.h"
#include "design/motion/quibmotion.h"
#include "platform/desktopprobes.h"
#include "platform/preferences.h"

#include <QEvent>
#include <QPalette>

QuibThemeRoot::QuibThemeRoot(QWidget* window, UserDefaults& defaults, DesktopProbes& desktop)
    : QObject(window), m_window(window), m_defaults(defaults), m_desktop(desktop)
{
    connect(&m_defaults, &UserDefaults::changed, this, [this](const QString& key) {
        if (Prefs::theme.is(key))
            apply();
    });
    connect(&m_desktop, &DesktopProbes::appearanceChanged, this, [this] {
        // With any other choice the desktop has no say in the scheme, so its change is ignored.
        if (choice() == QLatin1String("auto"))
            apply();
    });
    connect(&QuibTheme::shared(), &QuibTheme::paletteChanged, this, &QuibThemeRoot::updateWindowPalette);
    if (m_window) {
        m_window->installEventFilter(this);
        // A window already visible has had its show event, so the filter would not catch the first
        // one.
        if (m_window->isVisible()) {
            m_shown = true;
            apply();
        }
    }
    // apply() may not have run, or may have found the palette already stored and notified nobody,
    // so the window's colours are filled in here directly.
    updateWindowPalette();
}

QString QuibThemeRoot::choice() const
{
    return Prefs::theme.value(m_defaults);
}

bool QuibThemeRoot::darkScheme() const
{
    const QString c = choice();
    if (c == QLatin1String("day"))
        return false;
    if (c == QLatin1String("auto"))
        return m_desktop.prefersDark();
    return true;
}

void QuibThemeRoot::apply()
{
    QuibTheme::shared().setPalette(QuibPalette::resolve(choice(), darkScheme()), QuibMotion::themeFade());
}

bool QuibThemeRoot::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Show && !m_shown) {
        m_shown = true;
        apply();
    }
    return QObject::eventFilter(watched, event);
}

void QuibThemeRoot::updateWindowPalette()
{
    if (!m_window)
        return;
    // Standard widgets (text fields, menus, scroll bars) take their colours from here.
    // They switch once per palette rather than on every frame of the cross-fade.
    const QuibPalette& p = QuibTheme::shared().target();
    if (p.id == m_windowPaletteId)
        return;
    m_windowPaletteId = p.id;
    // Starting from the window's own palette keeps the roles not set below. setColor without a
    // group writes the active, inactive and disabled colours alike.
    QPalette qp = m_window->palette();
    qp.setColor(QPalette::Window, p.background);
    qp.setColor(QPalette::WindowText, p.text);
    qp.setColor(QPalette::Base, p.background);
    qp.setColor(QPalette::AlternateBase, p.deep);
    qp.setColor(QPalette::Text, p.text);
    qp.setColor(QPalette::ButtonText, p.text);
    qp.setColor(QPalette::Button, p.deep);
    qp.setColor(QPalette::PlaceholderText, p.hint);
    qp.setColor(QPalette::Highlight, p.emerald);
    qp.setColor(QPalette::HighlightedText, Qt::white);
    qp.setColor(QPalette::Link, p.brand);
    m_window->setPalette(qp);
}
