#pragma once
// One row of the server list: the flag mark, the title with its subtitle, the ping
// badge and, when selected, a check mark, on a glass card. It is painted in one piece,
// so a long list scrolls by repainting rows, never by rebuilding them.

#include "core/profiles.h"
#include "design/motion/quibanimatedvalue.h"
#include "platform/accessibility.h"

#include <QAbstractButton>

#include <functional>
#include <optional>

struct ServerRowLook
{
    double pad = 14, spacing = 14, textSpacing = 2;
    double mark = 40, markInk = 0.08, bolt = 18;
    double check = 22, checkFrom = 0.01;
    double radius = 22, selectedTint = 0.16;
    double pressedOpacity = 0.7;
    // The entrance: from 97 % and transparent, ease-out, each row a little after the one above.
    double entranceScale = 0.97, entranceSeconds = 0.28, entranceStep = 0.03;
    int entranceMaxIndex = 8;
    double checkResponse = 0.35, checkDamping = 0.8;
};

struct ServerRowData
{
    std::optional<QString> flag; // none: the bolt of the automatic choice
    QString title;               // display key
    QString subtitle;            // display key; empty: none
    bool selected = false;
    std::optional<ProbeResult> probe;
    bool operator==(const ServerRowData&) const = default;
};

class ServerRow final : public QAbstractButton
{
    Q_OBJECT
public:
    explicit ServerRow(ServerRowData data, QWidget* parent = nullptr);

    const ServerRowData& data() const { return m_data; }
    // Repaints only when something changed; a change of the selected state plays the
    // selection haptic and moves the check mark in or out.
    void setData(ServerRowData data);

    // The entrance: shown rows are opaque at full size. With `animated`, the row moves
    // there after a delay that grows with its index.
    void setEntered(bool entered, int index, bool animated, bool reduceMotion);
    double entrance() const { return m_entrance.value(); }
    double entranceTarget() const { return m_entrance.target(); }

    // The height a row of `data` takes (a list places rows it has not built by it).
    static int heightFor(const ServerRowData& data);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // What the row reads as: the title, the subtitle and the ping.
    QString accessibleText() const;
    static QString accessibleText(const ServerRowData& data);
    // What a row of `data` reads as where it has no widget: an item of the list of choices.
    static Accessibility::Item readerItem(const ServerRowData& data);

protected:
    void paintEvent(QPaintEvent* event) override;
    // The row reports its selected state as checked but never toggles it itself.
    void nextCheckState() override {}
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    ServerRowLook m_look;
    ServerRowData m_data;
    QuibAnimatedValue m_entrance{1.0};
    QuibAnimatedValue m_check{0.0};
    bool m_reduceMotion = false;
};
