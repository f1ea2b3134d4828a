#pragma once
// Keeps the theme in step with the stored "theme" choice and the desktop's
// appearance, for one window. The application entry creates it once around the
// main window; it also gives the window's standard widgets a dark or light palette.

#include <QObject>
#include <QPointer>
#include <QWidget>

class DesktopProbes;
class UserDefaults;

class QuibThemeRoot final : public QObject
{
    Q_OBJECT
public:
    QuibThemeRoot(QWidget* window, UserDefaults& defaults, DesktopProbes& desktop);

    QString choice() const;
    // The window's colour scheme: "day" is light, "auto" follows the desktop,
    // everything else is dark.
    bool darkScheme() const;

    // Resolves the palette for the choice and scheme and cross-fades to it when it differs.
    void apply();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateWindowPalette();

    QPointer<QWidget> m_window;
    UserDefaults& m_defaults;
    DesktopProbes& m_desktop;
    bool m_shown = false;
    QString m_windowPaletteId;
};
