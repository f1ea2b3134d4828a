#pragma once
// Split tunnelling on screen: the master switch, the service's own list switch, the
// user's own sites and addresses, and the entries the service always sends past the
// tunnel. SplitTunnel keeps the state and talks to the service; this draws it and
// forwards input.

#include "core/splitrecords.h"

#include <QWidget>

#include <memory>

class Core;
class QLineEdit;
class QuibGlassButton;
class QuibList;
class SplitRowPainter;
class SplitTunnel;
class QuibTextLabel;
class SettingsError;
class SettingsToggle;
class TitledFrame;

class SplitView final : public QWidget
{
    Q_OBJECT
public:
    static inline const QString titleText = QStringLiteral("Сайты мимо туннеля");
    static inline const QString enableText = QStringLiteral("Включить");
    static inline const QString enableNote = QStringLiteral("Список открывается напрямую");
    static inline const QString listText = QStringLiteral("Список QUIB");
    static inline const QString listNote = QStringLiteral("Сайты из списка QUIB напрямую");
    static inline const QString placeholderText = QStringLiteral("example.com, 10.0.0.0/8");
    static inline const QString addText = QStringLiteral("Добавить");
    static inline const QString ownTitle = QStringLiteral("Мои сайты");
    static inline const QString emptyText = QStringLiteral("Список пуст: добавьте сайт, например example.ru");
    static inline const QString serviceTitle = QStringLiteral("От QUIB");
    static inline const QString siteNote = QStringLiteral("сайт");
    static inline const QString addressNote = QStringLiteral("адреса");
    static inline const QString removeText = QStringLiteral("Удалить %@");
    // What a reader hears once an entry has gone from the list.
    static inline const QString removedText = QStringLiteral("Удалено: %@");
    // What the entry field is for, as the reader names it (its placeholder is an example).
    static inline const QString fieldName = QStringLiteral("Новый сайт или адрес");

    // The screen's own controller is built on `core`.
    explicit SplitView(Core& core, QWidget* parent = nullptr);
    ~SplitView() override;

    static bool isAddress(const QString& text) { return SplitEntries::isAddress(text); }
    static QString domain(const QString& text) { return SplitEntries::domain(text); }

    SplitTunnel& tunnel() const { return *m_tunnel; }
    // Adds what the field holds to `state`; the field empties when it named an entry.
    void add(SplitState state);

    // What the screen is built of, for tests and renders.
    struct Parts
    {
        TitledFrame* frame = nullptr;
        SettingsError* error = nullptr;
        QWidget* spinner = nullptr;
        QWidget* content = nullptr;
        SettingsToggle* enable = nullptr;
        SettingsToggle* list = nullptr;
        QLineEdit* input = nullptr;
        QuibGlassButton* add = nullptr;
        QWidget* ownBox = nullptr; // the user's entries, under their heading
        QuibList* ownList = nullptr;
        QuibTextLabel* empty = nullptr;
        QWidget* serviceBox = nullptr;
        QuibList* serviceList = nullptr;
    };
    const Parts& parts() const { return m_parts; }
    // In the own list's coordinates: the row's delete button, where a click removes it.
    QRect removeRect(int row) const;
    // The part of a row its texts take, as painted.
    QRect textRect(QuibList* list, int row) const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void render();
    void renderLists();
    void addFromField();
    void removeCurrent();

    SplitTunnel* m_tunnel;
    Parts m_parts;
    std::unique_ptr<SplitRowPainter> m_ownPainter, m_servicePainter;
};
