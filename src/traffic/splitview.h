#pragma once
// Split tunnelling: the master switch, the service's own list switch, the user's own
// sites and addresses, and the entries the service always sends past the tunnel. Every
// change is shown at once and written whole; only the reply to the latest write is
// applied, and a refused write puts back what was shown before it.

#include "core/splitrecords.h"

#include <QCoroTask>
#include <QWidget>

#include <memory>
#include <optional>

class Core;
class QLineEdit;
class QVBoxLayout;
class QuibGlassButton;
class QuibList;
class SplitEntriesModel;
class SplitRowPainter;
class QuibTextLabel;
class SettingsError;
class SettingsToggle;
class TitledFrame;

class SplitView : public QWidget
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
    static constexpr double readTimeout = 15;  // seconds
    static constexpr double writeTimeout = 20; // seconds

    explicit SplitView(Core& core, QWidget* parent = nullptr);
    ~SplitView() override;

    static bool isAddress(const QString& text) { return SplitEntries::isAddress(text); }
    static QString domain(const QString& text) { return SplitEntries::domain(text); }

    // Reads the state and then the service's entries; runs each time the screen appears.
    QCoro::Task<> read();
    void save(SplitState state);
    void add(SplitState state);
    void remove(SplitState state, const QString& value, bool cidr);

    const std::optional<SplitState>& split() const { return m_split; }
    const std::optional<PolicyRules>& policy() const { return m_policy; }
    const std::optional<QString>& error() const { return m_error; }
    qint64 seq() const { return m_seq; }
    // Writes whose reply or failure came back, applied or not.
    int writesEnded() const { return m_writesEnded; }
    TitledFrame* frame() const { return m_frame; }
    QLineEdit* input() const { return m_input; }
    QuibGlassButton* addButton() const { return m_add; }
    SettingsToggle* enableToggle() const { return m_enable; }
    SettingsToggle* listToggle() const { return m_list; }

    // What is on screen.
    bool spinnerShown() const;
    bool contentShown() const;
    QStringList ownShown() const;     // entry texts, in order
    QStringList serviceShown() const; // entry texts, in order
    QString emptyShown() const;
    QuibList* ownList() const { return m_ownList; }
    QuibList* serviceList() const { return m_serviceList; }
    const SplitEntriesModel& ownModel() const { return *m_own; }
    // In the own list's coordinates: the row's delete button, where a click removes it.
    QRect removeRect(int row) const;
    // The part of a row its texts take, as painted.
    QRect textRect(QuibList* list, int row) const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCoro::Task<> write(SplitState state, std::optional<SplitState> previous, qint64 seq);
    void render();
    void renderOwn();
    void renderService();
    void setError(std::optional<QString> error);
    void addFromField();
    void removeRow(int row);

    Core& m_core;
    std::optional<SplitState> m_split;
    std::optional<PolicyRules> m_policy;
    std::optional<QString> m_error;
    qint64 m_seq = 0;
    int m_writesEnded = 0;
    QObject* m_reading = nullptr; // one per appearance; a newer one drops the older read

    TitledFrame* m_frame;
    SettingsError* m_errorLine;
    QWidget* m_spinnerRow;
    QWidget* m_content;
    SettingsToggle* m_enable;
    SettingsToggle* m_list;
    QLineEdit* m_input;
    QuibGlassButton* m_add;
    SplitEntriesModel* m_own;
    SplitEntriesModel* m_service;
    std::unique_ptr<SplitRowPainter> m_ownPainter, m_servicePainter;
    QWidget* m_ownBox;
    QuibList* m_ownList;
    QuibTextLabel* m_empty;
    QWidget* m_serviceBox;
    QuibList* m_serviceList;
};
