#pragma once
// The screen "Переопределение IP": the IP-address overrides the service keeps, an editor
// for new ones as free text (typed, pasted or read from a file), the import, and deleting
// all of them. The list, the draft and the calls are IpOverrides'; the screen draws them,
// keeps the editor and the draft alike, and asks for the file.

#include "settings/ipoverrides.h"

#include <QWidget>

#include <functional>
#include <optional>

class Core;
class QAbstractProxyModel;
class QPlainTextEdit;
class QuibAsk;
class QuibGlassButton;
class QuibTextLabel;
class SettingsError;
class SettingsFrame;
class SettingsSection;

struct OverridesLook
{
    int editorMin = 110, editorMax = 220, editorPad = 10, placeholderInset = 18, inset = 6, buttonGap = 10;
    double editorRadius = 18, placeholderOpacity = 0.6;
};

class OverridesView final : public QWidget
{
    Q_OBJECT
public:
    // The overrides read and write through `core`; the screen keeps no hold of it.
    explicit OverridesView(Core& core, QWidget* parent = nullptr);

    // Chooses the file to read; none when the user cancels. Tests put their own.
    using FilePicker = std::function<std::optional<QString>(QWidget* parent)>;
    static void setFilePicker(FilePicker picker);
    // Over the file dialog's list: sizes and dates in the interface's formats.
    static QAbstractProxyModel* interfaceFormats(QObject* parent);

    static inline const QString example = QStringLiteral("edge.quib.example 203.0.113.7");

    IpOverrides& overrides() const { return *m_overrides; }

    // Asks for a file and fills the editor with it; nothing is sent.
    void pickFile();

    struct Parts
    {
        SettingsFrame* frame = nullptr;
        QPlainTextEdit* editor = nullptr;
        QuibGlassButton* paste = nullptr;
        QuibGlassButton* file = nullptr;
        QuibGlassButton* import = nullptr;
        SettingsError* errorLine = nullptr;
        QWidget* noteLine = nullptr;
        QuibTextLabel* noteLabel = nullptr;
        SettingsSection* section = nullptr;
        QuibGlassButton* clearAll = nullptr;
        QuibAsk* confirmClear = nullptr;
    };
    const Parts& parts() const { return m_parts; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void render();
    void renderList();
    void showDraft();
    void updateImport();

    OverridesLook m_look;
    IpOverrides* m_overrides;
    Parts m_parts;
    QWidget* m_sectionSlot;
    // The draft is changing from the editor itself.
    bool m_editing = false;
};
