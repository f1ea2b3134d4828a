#pragma once
// The screen of one own server: flag, name, state and control; its address and
// protocols; why it does not answer; and its SOCKS5 access, each field with a copy
// button, plus the whole socks5:// address. While shown it polls the list every 5 s
// and shows the freshest record of its server (the one it was opened with once the
// server has left the list).

#include "model/sleeper.h"
#include "ownserver.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class AppModel;
class OwnAction;
class OwnPoll;
class QuibTransitionLayer;
class QScrollArea;
class QVBoxLayout;

struct OwnServerViewLook
{
    int pad = 16, extraBottom = 60, spacing = 24, downGap = 12, downInset = 6;
    int headerSpacing = 12, headerTextSpacing = 2, maxWidth = 560;
    // The name and state keep at least this width beside the control.
    int leastTexts = 96;
    double flag = 32;
    int pollMs = 5000, confirmMs = 1500;
    // The confirmation capsule.
    double badgePadX = 16, badgePadY = 10, badgeTop = 8, badgeTint = 0.35;
    double copyResponse = 0.4, copyDamping = 0.85, closeResponse = 0.5, closeDamping = 1.0;
};

// The capsule over the top edge that says what was just copied.
class OwnCopiedBadge final : public QWidget
{
    Q_OBJECT
public:
    explicit OwnCopiedBadge(QWidget* parent = nullptr);
    void setText(const QString& text);
    const QString& text() const { return m_text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    OwnServerViewLook m_look;
    QString m_text;
};

class OwnServerView final : public QWidget
{
    Q_OBJECT
public:
    static inline const QString downText =
        QStringLiteral("Свой сервер не отвечает. На общие серверы приложение само не переходит — нажмите "
                       "«Перейти на авто», если "
                       "нужен интернет сейчас.");

    OwnServerView(AppModel& model, const OwnServer& server, QWidget* parent = nullptr);
    ~OwnServerView() override;

    // Tests replace the pauses of the poll and of the confirmation.
    void setSleeper(Sleeper sleeper);

    // The record shown: the store's record of this server, else the one it opened with.
    OwnServer s() const;
    bool showPass() const { return m_showPass; }
    const std::optional<QString>& copied() const { return m_copied; }
    // The confirmation's text while it is on screen (also while it leaves).
    QString confirmationText() const;
    bool confirmationShown() const;
    // True while the confirmation comes or goes.
    bool confirmationMoving() const;

    // Puts the value on the clipboard and shows the confirmation for the key.
    void copy(const QString& key, const QString& value);
    void togglePassword();

    // What the screen is made of, for its tests.
    struct Parts
    {
        OwnPoll* poll = nullptr;
        QScrollArea* scroll = nullptr;
        QWidget* column = nullptr; // the rows, inside the scroll area
        OwnAction* action = nullptr;
    };
    const Parts& parts() const { return m_parts; }

Q_SIGNALS:
    void copiedChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    QWidget* buildHeaderSection(const OwnServer& s);
    QWidget* socksSection(const OwnServer& s);
    void setCopied(std::optional<QString> key);
    void placeBadge();
    void dismiss();

    AppModel& m_model;
    OwnServerViewLook m_look;
    OwnServer m_server;
    std::optional<OwnServer> m_shown;
    bool m_showPass = false;
    std::optional<QString> m_copied;
    Sleeper m_sleeper;
    quint64 m_confirmGeneration = 0;
    QPointer<QObject> m_confirmWait;
    Parts m_parts;
    QVBoxLayout* m_rows = nullptr;
    OwnCopiedBadge* m_badge = nullptr;
    QuibTransitionLayer* m_badgeLayer = nullptr;
};
