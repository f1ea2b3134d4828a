#pragma once
// The client's widget style: the desktop's plain style with scroll indicators that
// overlay the content, take no width, show while scrolling and fade out after.
#include <QProxyStyle>

class QuibStyle final : public QProxyStyle
{
    Q_OBJECT
public:
    QuibStyle();

    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
};
