#pragma once
// While the tunnel is up: download and upload rates, the kill-switch shield, and a
// chart of the last 40 download rates, newest at the right edge.
#include "platform/accessibility.h"

#include <QFont>
#include <QList>
#include <QWidget>

class AppModel;

struct SpeedPanelLook
{
    double pad = 16, spacing = 14, rowSpacing = 18, rateSpacing = 2;
    double radius = 26, chartHeight = 64;
    double lineWidth = 2, fillTop = 0.4, fillBottom = 0.02;
    double symbol = 12, shield = 20;
    int points = 40;
    double minTop = 65536, headroom = 1.15;
};

class SpeedPanel final : public QWidget
{
    Q_OBJECT
public:
    explicit SpeedPanel(AppModel& model, QWidget* parent = nullptr);

    // Exactly 40 values: zeros first when the history is short, the newest last.
    static QList<double> chartPoints(const QList<double>& history);
    // The chart's upper bound for its points.
    static double chartTop(const QList<double>& points);
    // "1,5 МБ/с": the fraction dropped, then bytes().
    static QString rateText(double bytesPerSecond, bool english);
    bool shieldShown() const;
    // What assistive technology reads: each rate column, then the shield.
    QList<Accessibility::Item> accessibleItems() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // What a repaint would show; a signal that leaves it the same repaints nothing.
    struct Shown
    {
        QString down, up;
        QList<double> chart;
        bool shield = false;
        bool operator==(const Shown&) const = default;
    };
    Shown shownNow() const;
    void refresh();
    // Where the parts are drawn: inside the padding, a row of titles over a row of figures
    // (`rowHeight` for both, the figures from `figuresTop` down), then the chart.
    struct Rows
    {
        QRectF inner;
        double titleHeight, rowHeight;
        double figuresTop() const { return inner.top() + titleHeight; }
    };
    Rows rows() const;
    // The shield, centred on both rows at the right.
    QRectF shieldRect(const Rows& rows) const;
    // The down figure's column: as wide as its text, at least 80; the up column follows it.
    double downColumn(const QString& down) const;
    void paintRate(QPainter& p, const Rows& rows, const QRectF& exposed, double x, const QString& title,
                   const QString& symbol, double rate, const QColor& color) const;
    void paintChart(QPainter& p, const QRectF& area) const;

    AppModel& m_model;
    SpeedPanelLook m_look;
    // The titles' and the figures' fonts and line heights, measured once.
    const QFont m_titleFont, m_rateFont;
    const double m_titleHeight, m_rateHeight;
    Shown m_shown;
    double m_downColumn = 0;
};
