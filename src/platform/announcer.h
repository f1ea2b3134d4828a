#pragma once
// Spoken announcements for assistive technology. Qt 6.4 has no announcement event, so
// the text becomes the source widget's accessible name and an alert is raised on it;
// every announcement is also recorded, for tests.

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

Q_SIGNALS:
    void announcedText(const QString& text);

private:
    Announcer() = default;
    QStringList m_announced;
};
