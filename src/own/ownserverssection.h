#pragma once
// The home screen's block "Мои серверы": one card per own server with its flag, name,
// state and control; a click on a card opens the server's screen. While the home screen
// is shown it keeps the own-server list fresh: every 5 s while the user has own servers,
// every 60 s while not, and at once when the tunnel connects or disconnects, the service
// reports another profile or the selection changes. With no own servers it takes no room.

#include "model/sleeper.h"
#include "ownserver.h"

#include <QPointer>
#include <QWidget>

class AppModel;
class OwnAction;
class OwnCardTexts;
class OwnFlag;
class OwnPoll;
class OwnServerView;
class QuibGlassSurface;
class QuibPlainButton;
class QuibTransitionLayer;
class QVBoxLayout;

struct OwnSectionLook
{
    int spacing = 10;
    int cardPad = 14, cardSpacing = 12, labelSpacing = 14;
    // The name and state keep at least this width beside the control.
    int leastTexts = 96;
    double cardRadius = 22, connectedTint = 0.16, flag = 40;
    double fadeSeconds = 0.2, listResponse = 0.5;
    int withServersMs = 5000, emptyMs = 60000;
};

// The card of one own server.
class OwnServerCard final : public QWidget
{
    Q_OBJECT
public:
    OwnServerCard(AppModel& model, const OwnServer& server, QWidget* parent = nullptr);
    void setServer(const OwnServer& server);
    const OwnServer& server() const { return m_server; }

    // What the card is made of, for the section's tests.
    struct Parts
    {
        QuibGlassSurface* glass = nullptr;
        QuibPlainButton* open = nullptr; // the flag and the texts: opens the server's screen
        OwnFlag* flag = nullptr;
        OwnCardTexts* texts = nullptr;
        OwnAction* action = nullptr;
    };
    const Parts& parts() const { return m_parts; }

Q_SIGNALS:
    void openRequested(const OwnServer& server);

private:
    void apply();

    OwnSectionLook m_look;
    OwnServer m_server;
    Parts m_parts;
};

class OwnServersSection final : public QWidget
{
    Q_OBJECT
public:
    explicit OwnServersSection(AppModel& model, QWidget* parent = nullptr);
    ~OwnServersSection() override;

    // Tests replace the pauses of this section's loop and of the screens it opens.
    void setSleeper(Sleeper sleeper);

    // "true|profile|selection": connected (reasserting does not count), the reported
    // profile and the selection; the loop starts over whenever it changes.
    QString refreshKey() const;
    // The cards in list order.
    QList<OwnServerCard*> cards() const;
    // The screen of the server opened from a card, while it is open.
    OwnServerView* openScreen() const;
    // True while the section has content (own servers are listed).
    bool hasContent() const;
    OwnPoll* poll() const { return m_poll; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void appear();
    void disappear();
    void keyMaybeChanged();
    void checkKey();
    void rebuild();
    void open(const OwnServer& server);

    AppModel& m_model;
    OwnSectionLook m_look;
    Sleeper m_sleeper;
    OwnPoll* m_poll;
    QString m_key;
    bool m_onScreen = false;
    bool m_keyCheckPending = false;
    QuibTransitionLayer* m_layer;
    QWidget* m_content;
    QVBoxLayout* m_cards;
    QList<OwnServerCard*> m_cardList;
    QPointer<OwnServerView> m_open;
};
