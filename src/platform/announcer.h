#pragma once
// Spoken announcements for assistive technology. Qt 6.4 has no announcement event and
// its bridge drops an alert event; what reaches a reader is a notification element
// that shows. Each window gets one such element, out of sight and out of the Tab chain:
// an announcement names it with the text, tells the bridge of the new name and shows it
// again, which the bridge sends as "showing" on a notification, read out even while the
// focus stays where it is. A reader that keeps the names it has read takes the new one
// from the name change. Every announcement is also recorded, for tests.

#include <QObject>
#include <QStringList>

class QWidget;

class Announcer final : public QObject
{
    Q_OBJECT
public:
    static Announcer& shared();

    // Said in `source`'s window; the source itself is left as it is (its name included).
    void announce(const QString& text, QWidget* source);
    const QStringList& announced() const { return m_announced; }
    void clear() { m_announced.clear(); }

    // The element that speaks for `window`, once something was announced there.
    static QWidget* liveElement(const QWidget* window);

Q_SIGNALS:
    void announcedText(const QString& text);

private:
    Announcer() = default;
    QStringList m_announced;
};
