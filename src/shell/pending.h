#pragma once
// Temporary local shims for pieces that are still landing elsewhere. This file goes
// away as soon as they are merged.

#include "model/appmodel.h"

#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <functional>

class DesktopProbes;
class UserDefaults;

inline QCoro::Task<> modelStart(AppModel&)
{
    co_return;
}
inline QCoro::Task<> modelAskNotices(AppModel&)
{
    co_return;
}
inline QCoro::Task<> modelToggle(AppModel&)
{
    co_return;
}

class Backdrop : public QWidget
{
public:
    Backdrop(QColor accent, bool strong, QWidget* parent = nullptr) : QWidget(parent), m_accent(accent), m_strong(strong) {}
    void setAccent(const QColor& c)
    {
        m_accent = c;
        update();
    }
    void setStrong(bool s) { m_strong = s; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(8, 20, 16));
        QRadialGradient g(rect().center(), width());
        QColor a = m_accent;
        a.setAlphaF(m_strong ? 0.55f : 0.32f);
        g.setColorAt(0, a);
        g.setColorAt(1, Qt::transparent);
        p.fillRect(rect(), g);
    }

private:
    QColor m_accent;
    bool m_strong = false;
};

class SplashView : public QWidget
{
public:
    SplashView(AppModel&, std::function<void()> onFinish, QWidget* parent = nullptr)
        : QWidget(parent), m_onFinish(std::move(onFinish))
    {
        QTimer::singleShot(1430, this, [this] { m_onFinish(); });
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(3, 18, 13)); }

private:
    std::function<void()> m_onFinish;
};

class QuibAskHost : public QWidget
{
public:
    QuibAskHost(QWidget* window, UserDefaults&, DesktopProbes&) : QWidget(window)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }
};
