#pragma once
// Shows content built from a value and swaps it when the value changes: the old
// content leaves upward while the new one comes in from below (a fade with reduced
// graphics). Setting the value it already has does nothing.

#include "design/motion/hintforwarder.h"

#include <QPointer>
#include <QVariant>

#include <functional>

class QuibTransitionLayer;

class QuibSwap final : public HintForwarder
{
    Q_OBJECT
public:
    using Content = std::function<QWidget*(const QVariant& value)>;
    QuibSwap(Content content, const QVariant& value, QWidget* parent = nullptr);

    QVariant value() const { return m_value; }
    void setValue(const QVariant& value);
    QWidget* currentContent() const;
    bool animating() const;

protected:
    QWidget* hinted() const override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QuibTransitionLayer* makeLayer(const QVariant& value);

    Content m_build;
    QVariant m_value;
    QuibTransitionLayer* m_current = nullptr;
    QPointer<QuibTransitionLayer> m_leaving;
};
