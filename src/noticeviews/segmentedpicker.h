#pragma once
// A row of segments on a glass capsule, one of them selected; the selection slides to
// a clicked segment on a spring. It has no visible label of its own.

#include "design/motion/quibanimatedvalue.h"

#include <QAbstractButton>
#include <QStringList>

struct SegmentedPickerLook
{
    double height = 32, inset = 3, padX = 12;
    double response = 0.5, damping = 1.0;
};

class SegmentedPicker final : public QWidget
{
    Q_OBJECT
public:
    explicit SegmentedPicker(QWidget* parent = nullptr);

    void setLabels(const QStringList& labels);
    const QStringList& labels() const { return m_labels; }
    int current() const { return m_current; }
    // Selects without telling anyone; the highlight slides unless `animated` is false.
    void setCurrent(int index, bool animated = true);
    QRectF segmentRect(int index) const;
    // Selects the segment as a click does (and tells).
    void pick(int index);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // A click picked another segment.
    void picked(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    SegmentedPickerLook m_look;
    QStringList m_labels;
    int m_current = 0;
    QuibAnimatedValue m_slide{0.0};
};
