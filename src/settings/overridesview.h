#pragma once
// The screen "Переопределение IP": the IP-address overrides the service keeps, an editor
// for new ones as free text (typed, pasted or read from a file), the import, and deleting
// all of them. The client never parses the lines: it sends the text as it stands and shows
// the list the service returns. Failures go to the screen's own error line.

#include "core/account.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class Core;
class QPlainTextEdit;
class QuibAsk;
class QuibGlassButton;
class QuibTextLabel;
class SettingsError;
class SettingsFrame;
class SettingsSection;

struct OverridesLook
{
    double timeout = 90;
    // An override list names a few dozen hosts with their addresses: 64 KiB holds well over
    // a thousand such lines, and the editor still takes that much text in a few frames.
    // Anything larger is no override list; it is refused instead of read.
    qint64 maxFileBytes = 64 * 1024;
    // One line is one host with its addresses, a hosts entry, or a short JSON list. The
    // editor wraps a line by laying out all of it, at a cost that grows with the square of
    // its length: 2000 characters still wrap within a frame or two.
    qsizetype maxLine = 2000;
    int editorMin = 110, editorMax = 220, editorPad = 10, placeholderInset = 18, inset = 6, buttonGap = 10;
    double editorRadius = 18, placeholderOpacity = 0.6;
};

class OverridesView : public QWidget
{
    Q_OBJECT
public:
    explicit OverridesView(Core& core, QWidget* parent = nullptr);

    // Chooses the file to read; none when the user cancels. Tests put their own.
    using FilePicker = std::function<std::optional<QString>(QWidget* parent)>;
    static void setFilePicker(FilePicker picker);

    static inline const QString notText = QStringLiteral("Файл не текстовый");
    // Filled with the cap, as bytes() writes it.
    static inline const QString tooBig = QStringLiteral("Файл слишком большой: больше %@");
    static inline const QString example = QStringLiteral("edge.quib.example 203.0.113.7");

    const QList<Override>& list() const { return m_list; }
    QString text() const;
    void setText(const QString& text);
    const std::optional<QString>& note() const { return m_note; }
    const std::optional<QString>& error() const { return m_error; }
    bool busy() const { return m_busy; }

    void load();
    // The clipboard's plain text, when there is one the editor can take, replaces the editor's.
    void paste();
    // Asks for a file and fills the editor with it; nothing is sent.
    void pickFile();
    // Reads a file into the editor: UTF-8 text within the editor's bounds, else the error line
    // (a file over the cap says so, with the cap).
    void readFile(const QString& path);
    void importText();
    void clear();
    // Whether the editor takes `text` as its whole content: as much as a file may hold, no
    // line longer than the editor lays out at once.
    bool fitsEditor(const QString& text) const;

    SettingsFrame* frame() const { return m_frame; }
    QPlainTextEdit* editor() const { return m_editor; }
    QuibGlassButton* importButton() const { return m_import; }
    QuibGlassButton* clearButton() const { return m_clearAll; }
    SettingsError* errorLine() const { return m_errorLine; }
    QWidget* noteLine() const { return m_noteLine; }
    QuibTextLabel* noteLabel() const { return m_noteLabel; }
    SettingsSection* section() const { return m_section; }
    QuibAsk* confirmClear() const { return m_confirmClear; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    static QCoro::Task<> loadTask(QPointer<OverridesView> self, Core& core);
    static QCoro::Task<> importTask(QPointer<OverridesView> self, Core& core, QString text);
    static QCoro::Task<> clearTask(QPointer<OverridesView> self, Core& core);
    void render();
    void renderList();
    void updateImport();

    OverridesLook m_look;
    Core& m_core;
    QList<Override> m_list;
    std::optional<QString> m_note;
    std::optional<QString> m_error;
    bool m_busy = false;
    SettingsFrame* m_frame;
    QPlainTextEdit* m_editor;
    QuibGlassButton* m_import;
    SettingsError* m_errorLine;
    QWidget* m_noteLine;
    QuibTextLabel* m_noteLabel;
    QWidget* m_sectionSlot;
    SettingsSection* m_section = nullptr;
    QuibGlassButton* m_clearAll;
    QuibAsk* m_confirmClear;
};
