#include "rootview.h"

#include "design/controls/quibtheme.h"
#include "design/kit/focusscope.h"
#include "design/kit/inputmodality.h"
#include "design/kit/readercover.h"
#include "design/motion/quibcover.h"
#include "design/motion/quibmotion.h"
#include "design/motion/quibtransitionlayer.h"
#include "login/loginview.h"
#include "model/appmodel.h"
#include "noticeviews/importantnoticehost.h"
#include "noticeviews/updaterequiredview.h"
#include "screen/quibscreen.h"
#include "shell/maintabs.h"

#include <QApplication>
#include <QGuiApplication>

#include <algorithm>
#include <memory>

namespace {
void dropWhenHidden(QuibTransitionLayer* layer)
{
    QObject::connect(layer, &QuibTransitionLayer::transitionFinished, layer, [layer](bool shown) {
        if (!shown)
            layer->deleteLater();
    });
}
} // namespace

RootView::RootView(AppModel& model, QWidget* parent)
    : QWidget(parent), m_model(model),
      m_backdrop(new Backdrop(QuibTheme::shared().palette().brand, false, this))
{
    followModel(m_backdrop, m_model, true);
    // Until the first status the look is a guess: it is rendered only once the status
    // tells the real one, while the splash still hides it (or at its first paint).
    connect(&m_model, &AppModel::vpnKnownChanged, m_backdrop, [this] {
        if (m_model.vpnKnown())
            m_backdrop->prepare();
    });
    m_splashView = new SplashView([this] { return m_model.ready(); }, [this] { finishSplash(); }, m_backdrop);
    connect(&m_model, &AppModel::readyChanged, m_splashView, &SplashView::readyChanged);
    // What changes under the splash while it hides everything changes at once.
    QuibCover::set(m_backdrop,
                   [splash = QPointer<SplashView>(m_splashView)] { return splash && splash->covers(); });
    // The splash is only a picture: clicks reach the content below.
    m_splashView->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&m_model, &AppModel::statusChanged, this, &RootView::sync);
    connect(&m_model, &AppModel::vpnKnownChanged, this, &RootView::sync);
    connect(&m_model, &AppModel::updateRequiredChanged, this, &RootView::sync);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &RootView::onApplicationState);
    InputModality::follow();
    sync();
}

void RootView::finishSplash()
{
    if (!m_splash)
        return;
    m_splash = false;
    QuibCover::clear(m_backdrop);
    if (m_splashView)
        m_splashView->deleteLater();
    m_splashView = nullptr;
    sync();
}

MainTabs* RootView::tabs() const
{
    return m_content && m_content->isShown() ? qobject_cast<MainTabs*>(m_content->content()) : nullptr;
}

LoginView* RootView::login() const
{
    return m_content && m_content->isShown() ? qobject_cast<LoginView*>(m_content->content()) : nullptr;
}

UpdateRequiredView* RootView::updateView() const
{
    return m_update && m_update->isShown() ? qobject_cast<UpdateRequiredView*>(m_update->content()) : nullptr;
}

void RootView::sync()
{
    const bool loggedIn = m_model.status().loggedIn;
    const bool update = m_model.updateRequired();
    // Before the first status the splash hides the content, and whether it is the login
    // screen or the tabs is not known: a login screen built on the guess would only be
    // thrown away for the tabs, leaving its fonts loaded for nothing.
    const bool guess = !loggedIn && !m_model.vpnKnown() && m_splash;
    if ((!m_content && !guess) || (m_content && m_contentLoggedIn != loggedIn))
        swapContent(loggedIn);

    const bool notice = loggedIn && !m_splash && !update;
    if (notice && !m_notice) {
        m_notice = new ImportantNoticeHost(m_model, m_backdrop);
        // It shows itself while it has a card.
        m_notice->setGeometry(m_backdrop->rect());
        connect(m_notice, &ImportantNoticeHost::cardChanged, this, &RootView::settleFocus);
    } else if (!notice && m_notice) {
        delete m_notice;
    }
    setUpdateShown(update && !m_splash);
    restack();
    coverUnderUpdate();
    settleFocus();
}

void RootView::swapContent(bool loggedIn)
{
    // The first screen comes at once. Under the splash a swap's transitions end at once too
    // (the backdrop is its cover), with no snapshots taken for them.
    const bool fade = m_content != nullptr;
    if (m_content) {
        if (fade)
            m_content->setShown(false, QuibTransition::fade(), QuibMotion::contentFade());
        else
            m_content->setShownNow(false);
    }
    QWidget* screen = loggedIn ? static_cast<QWidget*>(new MainTabs(m_model)) : new LoginView(m_model);
    m_content = new QuibTransitionLayer(screen, m_backdrop);
    m_contentLoggedIn = loggedIn;
    m_content->setGeometry(m_backdrop->rect());
    m_content->show();
    if (fade) {
        m_content->setShownNow(false);
        m_content->setShown(true, QuibTransition::fade(), QuibMotion::contentFade());
    }
    // Watched only now: starting hidden above also reports a finished hide.
    dropWhenHidden(m_content);
    m_contentFocus = nullptr;
}

void RootView::setUpdateShown(bool shown)
{
    if (shown == bool(updateView()))
        return;
    if (!shown) {
        m_update->setShown(false, QuibTransition::fade());
        m_update = nullptr; // sync() uncovers what it leaves, which is seen again as it fades
        return;
    }
    m_update = new QuibTransitionLayer(new UpdateRequiredView(m_model), m_backdrop);
    // Its first button takes the focus as the screen comes, not once it stands.
    m_update->setLiveInsertion(true);
    m_update->setGeometry(m_backdrop->rect());
    m_update->show();
    m_update->setShownNow(false);
    m_update->setShown(true, QuibTransition::fade());
    dropWhenHidden(m_update);
    connect(m_update, &QuibTransitionLayer::transitionFinished, this, &RootView::coverUnderUpdate);
}

void RootView::coverUnderUpdate()
{
    // The update screen is opaque: once it stands fully in, the layers under it are not
    // painted. Their clocks and status reports would otherwise repaint it, texts and all.
    const bool covered = m_update && m_update->isShown() && !m_update->animating();
    for (QWidget* layer : {static_cast<QWidget*>(m_content), static_cast<QWidget*>(m_notice)}) {
        if (layer && layer->updatesEnabled() == covered)
            layer->setUpdatesEnabled(!covered);
    }
}

QWidget* RootView::topLayer() const
{
    if (m_update && updateView())
        return m_update;
    if (m_notice && m_notice->card())
        return m_notice;
    return m_content;
}

void RootView::landFocus()
{
    FocusScope::land(topLayer());
}

void RootView::settleFocus()
{
    QWidget* top = topLayer();
    // Every layer under the top one is out of the reader's tree; a leaving screen too.
    QList<QWidget*> layers;
    for (auto* layer : m_backdrop->findChildren<QuibTransitionLayer*>(Qt::FindDirectChildrenOnly))
        layers << layer;
    if (m_notice)
        layers << m_notice;
    for (QWidget* layer : std::as_const(layers))
        ReaderCover::setCovered(layer, layer != top);
    if (top == m_top)
        return;
    QWidget* had = QApplication::focusWidget();
    // Leaving the screen for a cover: its control is where the focus comes back to.
    if (m_top && m_top == m_content && top != m_content)
        m_contentFocus = had && m_content->isAncestorOf(had) ? had : nullptr;
    m_top = top;
    if (!top)
        return;
    // A screen that placed the focus itself as it came keeps it.
    if (had && had->isVisible() && top->isAncestorOf(had))
        return;
    QWidget* landed = top == m_content ? FocusScope::restore(m_contentFocus, top) : FocusScope::land(top);
    // A layer that fades in shows its controls only when the fade ends: land then.
    auto* fading = qobject_cast<QuibTransitionLayer*>(top);
    if (!landed && fading) {
        auto once = std::make_shared<QMetaObject::Connection>();
        *once =
            connect(fading, &QuibTransitionLayer::transitionFinished, this, [this, fading, once](bool in) {
                if (!in)
                    return;
                disconnect(*once);
                QWidget* now = QApplication::focusWidget();
                if (fading == topLayer() && !(now && now->isVisible() && fading->isAncestorOf(now)))
                    FocusScope::land(fading);
            });
    }
}

void RootView::restack()
{
    // Bottom to top, all inside the backdrop so that glass anywhere sees it: content (a
    // leaving one under the arriving one), notice popup, update screen, splash.
    QList<QWidget*> order;
    for (QWidget* layer : {static_cast<QWidget*>(m_content), static_cast<QWidget*>(m_notice),
                           static_cast<QWidget*>(m_update), static_cast<QWidget*>(m_splashView)})
        if (layer)
            order << layer;
    // Already so (the usual case on a new status report): a raise would repaint the window.
    const auto layers = m_backdrop->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    if (layers.size() >= order.size() && std::equal(order.begin(), order.end(), layers.end() - order.size()))
        return;
    for (QWidget* layer : order)
        layer->raise();
}

bool RootView::focusNextPrevChild(bool next)
{
    // Tab stays in the top layer: nothing under a cover, nor a leaving screen, is reached.
    QWidget* focus = QApplication::focusWidget();
    if (QWidget* top = topLayer(); top && focus && isAncestorOf(focus) && FocusScope::cycle(top, next))
        return true;
    return QWidget::focusNextPrevChild(next);
}

void RootView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The first screen of the run starts on its first control, unless it placed the
    // focus itself; the ring waits for a key.
    QWidget* top = topLayer();
    // The window is not active yet: its own focus widget is the one it will give.
    if (QWidget* focus = window()->focusWidget(); top && !(focus && top->isAncestorOf(focus)))
        FocusScope::land(top);
}

void RootView::resizeEvent(QResizeEvent*)
{
    m_backdrop->setGeometry(rect());
    for (QWidget* layer : m_backdrop->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        layer->setGeometry(rect());
}

void RootView::onApplicationState(Qt::ApplicationState state)
{
    // Each activation asks on its own; several in a row are not merged.
    if (state == Qt::ApplicationActive)
        m_model.askNotices();
}
