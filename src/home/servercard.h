#pragma once
// The glass card that names the server the user is on or about to use: flag, title,
// a subtitle of what happens with it, and its ping. The home screen wraps it in a
// button that opens the servers tab; the card itself has no action.
#include "core/profiles.h"
#include "design/controls/heightmemo.h"
#include "platform/accessibility.h"

#include <QWidget>
#include <optional>

class AppModel;

struct ServerCardLook
{
    double pad = 16, spacing = 14, textSpacing = 3;
    double box = 46, boxInkOpacity = 0.08, flagSize = 26, boltSize = 18;
    double chevron = 13, radius = 26;
};

class ServerCard final : public QWidget
{
    Q_OBJECT
public:
    explicit ServerCard(AppModel& model, QWidget* parent = nullptr);

    std::optional<QString> shown() const;
    QString title() const;    // display text
    QString subtitle() const; // display key
    QString flag() const;     // empty: the bolt symbol instead
    // The badge and whether it is the running connection's ping, as of the model's last change.
    std::optional<std::pair<ProbeResult, bool>> badge() const;
    // Title, subtitle and ping, as assistive technology reads the card.
    QList<Accessibility::Item> accessibleItems() const;
    QString accessibleText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // A long subtitle wraps under the title instead of being cut beside the badge.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Room for the title and subtitle in a card this wide.
    double textWidth(double cardWidth) const;
    double subtitleHeight(double textWidth) const;
    void changed();
    std::optional<std::pair<ProbeResult, bool>> readBadge() const;

    AppModel& m_model;
    ServerCardLook m_look;
    int m_hintKey = 0;
    std::optional<std::pair<ProbeResult, bool>> m_badge;
    // Measuring shapes the subtitle and the badge, and a status report that changes
    // neither asks again.
    struct Measured
    {
        QString subtitle, badge;
        bool operator==(const Measured&) const = default;
    };
    mutable HeightMemo<Measured> m_heights;
};
