#pragma once
// What the main window shows, in layers from the bottom: the backdrop with the login
// screen or the tabs (cross-faded when the logged-in flag flips), the important-notice
// popup, the update-required screen and, over everything, the launch splash. The
// layers are the backdrop's children, so glass in any of them sees it.

#include "design/backdrop/backdrop.h"
#include "design/backdrop/splashview.h"
#include "noticeviews/importantnoticehost.h"

#include <QPointer>
#include <QWidget>

class AppModel;
class MainTabs;
class LoginView;
class QuibTransitionLayer;
class UpdateRequiredView;

class RootView final : public QWidget
{
    Q_OBJECT
public:
    explicit RootView(AppModel& model, QWidget* parent = nullptr);

    bool splash() const { return m_splash; }
    // The splash's finish callback: removes the splash for good.
    void finishSplash();

    // Each is null while its layer is absent (the content ones also while fading out).
    MainTabs* tabs() const;
    LoginView* login() const;
    ImportantNoticeHost* noticeHost() const { return m_notice; }
    UpdateRequiredView* updateView() const;
    SplashView* splashView() const { return m_splashView; }
    Backdrop* backdrop() const { return m_backdrop; }
    // The layer on top that holds the keyboard and the reader (update screen, notice
    // popup with a card, else the content), and focus on its first control.
    QWidget* topLayer() const;
    void landFocus();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void sync();
    void swapContent(bool loggedIn);
    void setUpdateShown(bool shown);
    void restack();
    void coverUnderUpdate();
    void settleFocus();
    void onApplicationState(Qt::ApplicationState state);

    AppModel& m_model;
    Backdrop* m_backdrop;
    QPointer<QuibTransitionLayer> m_content;
    bool m_contentLoggedIn = false;
    QPointer<ImportantNoticeHost> m_notice;
    QPointer<QuibTransitionLayer> m_update;
    QPointer<SplashView> m_splashView;
    bool m_splash = true;
    QPointer<QWidget> m_top;
    QPointer<QWidget> m_contentFocus;
};
