#pragma once
// The glass input row of the login screen: a symbol beside a content widget (usually
// a text field) on interactive glass that takes a brand tint while focused.

#include "design/controls/quibglasssurface.h"
#include "design/motion/quibanimatedvalue.h"

class GlyphView;

struct GlassFieldLook
{
    int spacing = 12, iconWidth = 22, iconSize = 18;
    int padX = 18, padY = 16;
    double radius = 22;
    double focusTint = 0.18;
};

class GlassField final : public QuibGlassSurface
{
    Q_OBJECT
public:
    // The field takes ownership of content. The caller decides when it counts as focused.
    GlassField(const QString& icon, QWidget* content, QWidget* parent = nullptr);

    bool focused() const { return m_focused; }
    void setFocused(bool focused);

    QWidget* content() const { return m_content; }
    // The look drawn now, mid-animation included.
    QuibGlass currentGlass() const;
    QColor iconColor() const;

private:
    void restyle();

    GlassFieldLook m_look;
    GlyphView* m_icon;
    QWidget* m_content;
    bool m_focused = false;
    QuibAnimatedValue m_focus{0.0};
};
