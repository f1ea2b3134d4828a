#pragma once
// The section "Сброс" of the settings screen and its two questions: return the settings
// the user changed by hand to the recommended ones, or reset every setting (keeping or
// deleting the user's own connections). The service does the resetting; a successful
// full reset also returns the switch style and reduced graphics to their defaults and
// shows a done title for 3 s.

#include "core/settings.h"
#include "model/sleeper.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <optional>

class AppModel;
class LiveRow;
class QuibAsk;
class QuibPlainButton;
class SettingsDivider;

namespace ResetTexts {
inline const QString resetTitle = QStringLiteral("Сбросить настройки");
inline const QString doneTitle = QStringLiteral("Готово: настройки как после установки");
// The recommended row shows for a policy of a version above 0 that names changed settings.
bool showsRecommended(const std::optional<PolicyInfo>& policy);
// The recommended question's message, looked up.
QString recommendedMessage(const std::optional<PolicyInfo>& policy);
} // namespace ResetTexts

struct ResetLook
{
    std::chrono::milliseconds doneFor{3000};
};

class ResetSection final : public QWidget
{
    Q_OBJECT
public:
    explicit ResetSection(AppModel& model, QWidget* parent = nullptr);

    // The wait of the done title; tests put a sleeper of their own.
    static void setSleeper(Sleeper sleeper);
    static void resetSleeper();

    struct Parts
    {
        QuibPlainButton* recommended = nullptr;
        SettingsDivider* divider = nullptr;
        // The reset row, rebuilt when its title changes.
        LiveRow* reset = nullptr;
        QuibAsk* askRecommended = nullptr;
        QuibAsk* askReset = nullptr;
    };
    const Parts& parts() const { return m_parts; }
    // The reset row as now built.
    QuibPlainButton* resetRow() const;
    bool resetDone() const { return m_resetDone; }

    void tapRecommended();
    void tapReset();
    // Resets every setting; `own` deletes the user's own connections as well. The work
    // goes on when the screen goes away.
    void reset(bool own);

private:
    static QCoro::Task<> recommend(QPointer<AppModel> model);
    static QCoro::Task<> resetAll(QPointer<AppModel> model, QPointer<ResetSection> self, bool own);
    void setResetDone(bool done);
    void follow();

    ResetLook m_look;
    AppModel& m_model;
    Parts m_parts;
    bool m_resetDone = false;
};
