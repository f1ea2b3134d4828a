#pragma once
// The card that explains the special mode for networks whose operator lets only part
// of the traffic through, with the mode's quota when the service reports one.
#include "core/status.h"
#include "design/controls/quibglasssurface.h"

#include <optional>

class QuotaLine;

struct SpecialModeCardLook
{
    double radius = 22, tintOpacity = 0.16, borderOpacity = 0.45, border = 1;
    int pad = 16, spacing = 12, textSpacing = 2;
    int disc = 38, glyph = 20;
};

class SpecialModeCard final : public QuibGlassSurface
{
    Q_OBJECT
public:
    explicit SpecialModeCard(std::optional<SpecialQuota> quota, QWidget* parent = nullptr);
    void setQuota(const std::optional<SpecialQuota>& quota);
    // Null while there is no quota line.
    QuotaLine* quotaLine() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void restyle();
    SpecialModeCardLook m_look;
    std::optional<SpecialQuota> m_quota;
    QuotaLine* m_line;
};
