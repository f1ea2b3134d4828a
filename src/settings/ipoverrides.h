#pragma once
// The IP-address overrides the service keeps and the text of new ones: the list, the
// draft (typed, pasted or read from a file), the import of the draft as it stands, and
// deleting all of them. The client never parses the lines; it shows the list the service
// returns. Failures go to the error line. Answers that come after the owner has gone
// change nothing.

#include "core/account.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <optional>

class Core;

class IpOverrides final : public QObject
{
    Q_OBJECT
public:
    // An override list names a few dozen hosts with their addresses: 64 KiB holds well over
    // a thousand such lines, and the editor still takes that much text in a few frames.
    // Anything larger is no override list; it is refused instead of read.
    static constexpr qint64 maxFileBytes = 64 * 1024;
    // One line is one host with its addresses, a hosts entry, or a short JSON list. The
    // editor wraps a line by laying out all of it, at a cost that grows with the square of
    // its length: 2000 characters still wrap within a frame or two.
    static constexpr qsizetype maxLine = 2000;

    static inline const QString notText = QStringLiteral("Файл не текстовый");
    // Filled with the cap, as bytes() writes it.
    static inline const QString tooBig = QStringLiteral("Файл слишком большой: больше %@");

    explicit IpOverrides(Core& core, QObject* parent = nullptr);

    const QList<Override>& list() const { return m_list; }
    const QString& draft() const { return m_draft; }
    // The line after a good import, already looked up.
    const std::optional<QString>& note() const { return m_note; }
    const std::optional<QString>& error() const { return m_error; }
    // An import is under way.
    bool busy() const { return m_busy; }
    bool canImport() const;

    // Whether the editor takes `text` as its whole content: as much as a file may hold, no
    // line longer than the editor lays out at once.
    static bool fits(const QString& text);

    void setDraft(const QString& text);
    // The clipboard's plain text, when there is one that fits, replaces the draft.
    void paste();
    // Reads a file into the draft: UTF-8 text that fits, else the error line (a file over
    // the cap says so, with the cap). Nothing is sent.
    void readFile(const QString& path);

    void load();
    // Sends the draft; a good answer empties it.
    void importDraft();
    void clear();

Q_SIGNALS:
    // The list, note, error line or busy changed.
    void changed();
    void draftChanged();

private:
    static QCoro::Task<> loadTask(QPointer<IpOverrides> self, Core& core);
    static QCoro::Task<> importTask(QPointer<IpOverrides> self, Core& core, QString text);
    static QCoro::Task<> clearTask(QPointer<IpOverrides> self, Core& core);

    Core& m_core;
    QList<Override> m_list;
    QString m_draft;
    std::optional<QString> m_note;
    std::optional<QString> m_error;
    bool m_busy = false;
};
