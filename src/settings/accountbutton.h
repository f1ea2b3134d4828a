#pragma once
// The look of the two account buttons: a full-width glass capsule whose label, a glyph
// and a text, is drawn in the destructive red; with a spinner in place of the label
// while `spinning` is set.

#include "design/controls/minispinner.h"
#include "design/controls/quibglassbutton.h"

struct AccountButtonLook
{
    double padX = 20, padY = 12, minHeight = 46;
    double spinner = 18;
    QColor red = QColor(255, 59, 48);
};

class AccountButton final : public QuibGlassButton
{
    Q_OBJECT
public:
    AccountButton(QString title, QString symbol, QWidget* parent = nullptr);

    const QString& title() const { return m_title; }
    void setSpinning(bool spinning);
    bool spinning() const { return m_spinner.running(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

protected:
    void paintContent(QPainter& painter) override;

private:
    QFont font() const;

    AccountButtonLook m_look;
    QString m_title; // a display key
    QString m_symbol;
    MiniSpinner m_spinner;
};
