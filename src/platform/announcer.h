#pragma once
// Spoken announcements for assistive technology. Qt 6.4 has no announcement event and
// its bridge drops an alert event; what reaches a reader is a notification element
// that shows. Each window gets one such element, out of sight and out of the Tab chain:
// an announcement names it with the text and shows it again, which the bridge sends as
// "showing" on a notification, read out even while the focus stays where it is.
// Every announcement is also recorded, for tests.

#include <QObject>
#include <QStringList>

class QWidget;

class Announcer final : public QObject
{
    Q_OBJECT
public:
    static Announcer& shared();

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
