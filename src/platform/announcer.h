#pragma once
// Spoken announcements for assistive technology. Qt 6.4 has no announcement event and
// its bridge drops an alert event; what reaches a reader is a notification element
// that shows. Each announcement gets such an element of its own in its window, out of
// sight and out of the Tab chain, named with the text for good; showing it is sent as
// "showing" on a notification, read out even while the focus stays where it is. The
// previous one hides, and stays a while: a reader that asks for a name after the next
// announcement still gets its own text. The last announcements are also kept, for tests.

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
    // The texts said since clear(), oldest first: the last `keptTexts` of them, so a long run
    // holds no more than that.
    static constexpr qsizetype keptTexts = 256;
    const QStringList& announced() const { return m_announced; }
    void clear() { m_announced.clear(); }

    // The element that speaks the last announcement in `window`, if any.
    static QWidget* liveElement(const QWidget* window);

Q_SIGNALS:
    void announcedText(const QString& text);

private:
    Announcer() = default;
    QStringList m_announced;
    quint64 m_shownCount = 0;
};
