/*
 * Shows the user's own servers as a column of cards that follows the shared store, and polls for
 * changes while the host widget is visible. The poll writes to the store, the store's signal leads
 * to rebuild(), and rebuild() matches cards to servers by number and fades the section in or out.
 * A change of connection, profile or selection restarts the poll through a key comparison. A click
 * on a card travels up as a signal and pushes the server's own screen.
 */
#include "ownserverssection.h"

#include "core/l10n.h"
#include "design/controls/quibglasssurface.h"
#include "design/controls/quibplainbutton.h"
#include "design/controls/quibtheme.h"
#include "design/kit/settingsrows.h"
#include "design/kit/settingssection.h"
#include "design/motion/litegraphics.h"
#include "design/motion/quibtransitionlayer.h"
#include "model/appmodel.h"
#include "ownaction.h"
#include "owncardtexts.h"
#include "ownflag.h"
#include "ownpoll.h"
#include "ownserverview.h"
#include "ownstore.h"
#include "screen/fitrow.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Only a connected server tints its glass; the colour is read from the current palette, so it has
// to be computed again after a palette change.
QuibGlass cardGlass(const OwnServer& server, double tint)
{
    QuibGlass glass;
    if (server.state == u"connected") {
        QColor c = QuibTheme::shared().palette().brand;
        c.setAlphaF(float(tint));
        glass.tint = c;
    }
    return glass;
}

} // namespace

OwnServerCard::OwnServerCard(AppModel& model, const OwnServer& server, QWidget* parent)
    : QWidget(parent), m_server(server)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_parts.glass = new QuibGlassSurface(m_look.cardRadius, cardGlass(server, m_look.connectedTint), this);
    outer->addWidget(m_parts.glass);
    auto* inGlass = new QVBoxLayout(m_parts.glass);
    inGlass->setContentsMargins(0, 0, 0, 0);
    // In a narrow window the control goes under the name rather than squeezing it.
    auto* row = new FitRow(m_look.cardSpacing, m_parts.glass);
    row->setContentsMargins(m_look.cardPad, m_look.cardPad, m_look.cardPad, m_look.cardPad);
    inGlass->addWidget(row);

    auto* label = new QWidget;
    auto* labelRow = new QHBoxLayout(label);
    labelRow->setContentsMargins(0, 0, 0, 0);
    labelRow->setSpacing(m_look.labelSpacing);
    m_parts.flag = new OwnFlag(ownFlag(server), m_look.flag);
    labelRow->addWidget(m_parts.flag, 0, Qt::AlignVCenter);
    m_parts.texts = new OwnCardTexts(2);
    labelRow->addWidget(m_parts.texts, 1);

    m_parts.open = new QuibPlainButton(QString(), m_parts.glass);
    m_parts.open->setContent(label);
    m_parts.open->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_parts.open->setAccessibleDescription(L(QStringLiteral("Адрес, протоколы и SOCKS5")));
    // Sends m_server as it stands at the click, so a card updated by a later poll opens with the
    // newer data.
    connect(m_parts.open, &QAbstractButton::clicked, this, [this] { Q_EMIT openRequested(m_server); });
    // The narrowest width the name side accepts before the row folds: the flag rounded up, the gap
    // and the least text width.
    const int least = int(std::ceil(m_look.flag)) + m_look.labelSpacing + m_look.leastTexts;
    row->addWidget(m_parts.open, FitRow::Cell{1, {}, least});

    m_parts.action = new OwnAction(model, server, m_parts.glass);
    row->addWidget(m_parts.action, FitRow::Cell{0, Qt::AlignRight | Qt::AlignVCenter});

    connect(&QuibTheme::shared(), &QuibTheme::paletteChanged, this, &OwnServerCard::apply);
    apply();
}

// Polls can bring the same data again and again; an equal record leaves the card untouched.
void OwnServerCard::setServer(const OwnServer& server)
{
    if (server == m_server)
        return;
    m_server = server;
    apply();
}

// The one place that turns m_server into visuals, shared by construction, new data and palette
// changes.
void OwnServerCard::apply()
{
    m_parts.glass->setGlass(cardGlass(m_server, m_look.connectedTint));
    m_parts.flag->setFlag(ownFlag(m_server));
    m_parts.texts->setTexts(ownDisplayName(m_server.name), m_server.state);
    // Reads the name and state back from the texts widget, so setTexts() has to come first.
    m_parts.open->setAccessibleName(m_parts.texts->name() + QStringLiteral(", ") +
                                    m_parts.texts->stateText());
    m_parts.action->setServer(m_server);
}

OwnServersSection::OwnServersSection(AppModel& model, QWidget* parent)
    : QWidget(parent), m_model(model),
      m_poll(new OwnPoll(
          model.core(),
          [] {
              // Evaluated anew for each pause, so the interval switches as soon as the store gains
              // its first server or loses its last.
              return std::chrono::milliseconds(OwnStore::shared().servers().isEmpty()
                                                   ? OwnSectionLook().emptyMs
                                                   : OwnSectionLook().withServersMs);
          },
          this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_content = new QWidget;
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(m_look.spacing);
    column->addLayout(SettingsSection::heading(QStringLiteral("Мои серверы"), QStringLiteral("server.rack")));
    m_cards = new QVBoxLayout;
    m_cards->setContentsMargins(0, 0, 0, 0);
    m_cards->setSpacing(m_look.spacing);
    column->addLayout(m_cards);

    m_layer = new QuibTransitionLayer(m_content, this);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(m_layer);
    // Starts hidden without a fade; the rebuild() below reveals the section if the store already
    // holds servers.
    m_layer->setShownNow(false);
    connect(m_layer, &QuibTransitionLayer::transitionFinished, this, [this](bool in) {
        // The store is checked again because servers may have come back while the fade-out was
        // running.
        if (!in && OwnStore::shared().servers().isEmpty())
            hide();
    });

    m_key = refreshKey();
    connect(&OwnStore::shared(), &OwnStore::serversChanged, this, &OwnServersSection::rebuild);
    for (auto signal : {&AppModel::vpnChanged, &AppModel::statusChanged, &AppModel::selectedChanged})
        connect(&model, signal, this, &OwnServersSection::keyMaybeChanged);

    rebuild();
    // The section is hidden while it has nothing to show, so its host's visibility
    // says whether it is on screen.
    if (parent) {
        parent->installEventFilter(this);
        // A parent that is already visible sends no Show event for this, so polling is started by
        // hand. Without a parent nothing here starts it.
        if (parent->isVisible())
            appear();
    }
}

OwnServersSection::~OwnServersSection() = default;

void OwnServersSection::setSleeper(AppModel::Sleeper sleeper)
{
    // Kept as well as passed on, because screens opened later get the same sleeper. The copy is
    // taken before the move empties the argument.
    m_sleeper = sleeper;
    m_poll->setSleeper(std::move(sleeper));
}

// Joins what the reply may depend on into one comparable string: connected with profile "a" and
// selection "own:7" gives "true|a|own:7". Missing values count as empty.
QString OwnServersSection::refreshKey() const
{
    const bool connected = m_model.vpn() == VpnStatus::connected;
    return QStringList{connected ? QStringLiteral("true") : QStringLiteral("false"),
                       m_model.status().profile.value_or(QString()), m_model.selected().value_or(QString())}
        .join(u'|');
}

QList<OwnServerCard*> OwnServersSection::cards() const
{
    return m_cardList;
}

OwnServerView* OwnServersSection::openScreen() const
{
    return m_open;
}

bool OwnServersSection::hasContent() const
{
    return !m_cardList.isEmpty();
}

bool OwnServersSection::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Show)
            appear();
        else if (event->type() == QEvent::Hide)
            disappear();
    }
    // The event is only observed; the base class decides whether it goes on to the parent.
    return QWidget::eventFilter(watched, event);
}

void OwnServersSection::appear()
{
    if (m_onScreen)
        return;
    m_onScreen = true;
    // Taking the key now keeps a check still in the queue from restarting the loop that starts on
    // the next line.
    m_key = refreshKey();
    m_poll->restart();
}

void OwnServersSection::disappear()
{
    if (!m_onScreen)
        return;
    m_onScreen = false;
    m_poll->stop();
}

void OwnServersSection::keyMaybeChanged()
{
    // One report changes the status and the tunnel state one after the other: look at
    // the key once both have landed, so they restart the loop once.
    if (m_keyCheckPending)
        return;
    m_keyCheckPending = true;
    QMetaObject::invokeMethod(this, &OwnServersSection::checkKey, Qt::QueuedConnection);
}

// Clears the flag first so that later signals can queue another check. A key that changed and
// changed back in the meantime restarts nothing. Off screen the key is still recorded, but polling
// waits for appear().
void OwnServersSection::checkKey()
{
    m_keyCheckPending = false;
    const QString key = refreshKey();
    if (key == m_key)
        return;
    m_key = key;
    if (m_onScreen)
        m_poll->restart();
}

// Reuses the card of a server that stays, so its widgets survive a refresh, and puts the cards in
// the store's order. With cards 1, 2 and servers 2, 3, card 2 is kept, 3 is created and 1 is
// removed.
void OwnServersSection::rebuild()
{
    const QList<OwnServer>& servers = OwnStore::shared().servers();
    QList<OwnServerCard*> next;
    QList<OwnServerCard*> old = m_cardList;
    for (const OwnServer& s : servers) {
        OwnServerCard* card = nullptr;
        for (OwnServerCard* c : old) {
            if (c->server().nodeId == s.nodeId) {
                card = c;
                break;
            }
        }
        if (card) {
            // A card taken out of the list cannot be matched twice; those still in it after the
            // loop belong to servers that are gone.
            old.removeOne(card);
            card->setServer(s);
        } else {
            card = new OwnServerCard(m_model, s, m_content);
            connect(card, &OwnServerCard::openRequested, this, &OwnServersSection::open);
        }
        next.append(card);
    }
    for (OwnServerCard* gone : old) {
        gone->hide();
        // Deletion is deferred because a handler of the card may still be on the call stack.
        gone->deleteLater();
    }
    while (m_cards->count() > 0)
        delete m_cards->takeAt(0);
    for (OwnServerCard* card : next) {
        m_cards->addWidget(card);
        card->show();
    }
    m_cardList = next;

    const bool shown = !next.isEmpty();
    // The section has to be visible before the layer can fade in inside it.
    if (shown)
        show();
    if (shown != m_layer->isShown()) {
        const QuibTransition fade = QuibTransition::fade();
        const QuibTiming timing = QuibTiming::easeOut(m_look.fadeSeconds);
        // Fades only when someone can see it: on screen, and either appearing or still visible.
        // Otherwise the state is switched at once.
        if (m_onScreen && (shown || isVisible()))
            m_layer->setShown(shown, fade, timing);
        else
            m_layer->setShownNow(shown);
    }
    // During a fade-out the section stays visible and the transitionFinished handler hides it;
    // with no animation running it is hidden here.
    if (!shown && !m_layer->animating())
        hide();
    m_content->updateGeometry();
    m_layer->updateGeometry();
    updateGeometry();
}

void OwnServersSection::open(const OwnServer& server)
{
    AppModel* model = &m_model;
    const AppModel::Sleeper sleeper = m_sleeper;
    QPointer<OwnServersSection> self(this);
    // The factory holds its own copies of the server and sleeper, since the card that sent the
    // server may be updated or deleted. The guarded pointer lets it build the screen even if the
    // section is gone; the model must outlive it.
    SettingsRows::push(this, [model, server, sleeper, self]() -> QWidget* {
        auto* screen = new OwnServerView(*model, server);
        if (sleeper)
            screen->setSleeper(sleeper);
        if (self)
            self->m_open = screen;
        return screen;
    });
}
