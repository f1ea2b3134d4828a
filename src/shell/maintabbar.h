#pragma once
// The floating glass tab bar: three buttons (symbol over title) in a glass capsule,
// with a brand pill behind the selected one. The pill slides between buttons; with
// reduced graphics it fades out on one button and in on the other instead.

#include "design/motion/quibanimatedvalue.h"

#include <QWidget>

#include <array>

class QuibPlainButton;
class TabFace;

struct MainTabBarLook
{
    int buttonWidth = 92, buttonHeight = 46;
    int spacing = 4, padding = 5;
    int labelSpacing = 3;
    double iconSize = 20;
    double pillOpacity = 0.16;
    double liteSeconds = 0.18;
};

class MainTabBar final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int count = 3;

    explicit MainTabBar(QWidget* parent = nullptr);

    // Titles and symbols of the buttons, in order.
    void setItem(int index, const QString& symbol, const QString& title);
    void setSymbol(int index, const QString& symbol);
    QString symbol(int index) const;

    int current() const { return m_current; }
    // Moves the selection; the first call places it without motion.
    void setCurrent(int index);

    QuibPlainButton* button(int index) const { return m_buttons[index]; }
    QRect buttonRect(int index) const;
    // What is drawn now: the left edge of the sliding pill and each button's pill
    // opacity and label colour.
    double pillX() const { return m_pillX.value(); }
    double pillOpacity(int index) const;
    QColor labelColor(int index) const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void clicked(int index);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void onFrame();

    MainTabBarLook m_look;
    std::array<QuibPlainButton*, count> m_buttons{};
    std::array<TabFace*, count> m_faces{};
    std::array<QString, count> m_titles;
    std::array<QuibAnimatedValue, count> m_selected;
    QuibAnimatedValue m_pillX{0.0};
    int m_current = -1;
    bool m_liteMove = false;
};
