#pragma once
// The home screen's card after a run that ended with an error: it offers to send an
// automatic problem report or to decline. The outcome of a send replaces the buttons
// for good; a decline leaves the card as it is. The home screen shows the card while
// the status reports the crash, so it never hides itself.
#include "design/controls/quibglasssurface.h"

#include <QCoroTask>
#include <QPointer>

#include <optional>

class AppModel;
class BusyGlassButton;
class GlyphView;
class RevealSlot;
class QuibGlassButton;
class QuibTextLabel;

struct CrashBannerLook
{
    int pad = 16, spacing = 12, buttonSpacing = 10, iconGap = 8;
    double radius = 24, tint = 0.14, icon = 18;
};

class CrashBanner final : public QuibGlassSurface
{
    Q_OBJECT
public:
    static inline const QString promptText =
        QStringLiteral("В прошлый раз QUIB закрылся с ошибкой. Отправьте отчёт — это поможет её исправить.");
    static inline const QString reportText = QStringLiteral("Автоматический отчёт о падении");

    explicit CrashBanner(AppModel& model, QWidget* parent = nullptr);

    bool sending() const { return m_sending; }
    const std::optional<QString>& result() const { return m_result; }
    // The label's text as shown (looked up).
    QString shownText() const;
    struct Parts
    {
        // The row of both buttons; hidden for good once a send has an outcome.
        QWidget* buttons = nullptr;
        BusyGlassButton* send = nullptr;
        QuibGlassButton* decline = nullptr;
    };
    const Parts& parts() const { return m_parts; }

    void send();
    void decline();

    // Brings the card whole into the home screen's view each time `slot`, which holds it,
    // has grown to its full room: in a low window its buttons would wait below the fold.
    static void keepInView(RevealSlot* slot);

private:
    static QCoro::Task<> deliver(QPointer<CrashBanner> self, QPointer<AppModel> model);
    void setResult(std::optional<QString> result);
    void reset();
    void refresh();

    AppModel& m_model;
    CrashBannerLook m_look;
    bool m_sending = false;
    std::optional<QString> m_result;
    GlyphView* m_icon;
    QuibTextLabel* m_text;
    Parts m_parts;
};
