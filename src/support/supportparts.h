#pragma once
// Pieces the support screens share: the text of the failure being handled, the screen
// frame (title bar over a scrolling column), a hint line; the spinner is the kit's SpinnerWheel.

#include "design/controls/spinnerwheel.h"

#include <QString>
#include <QWidget>

class QScrollArea;
class QVBoxLayout;
class QuibTextLabel;

// The user text of the exception being handled; call inside a catch block.
QString describeCurrentFailure();
// The service's own message of the exception being handled (its raw text for a service
// error), or the user text for any other failure; call inside a catch block.
QString rawCurrentFailure();

struct SupportLook
{
    int pad = 16, bottomExtra = 40, blockSpacing = 20;
    int titleTop = 10, titleBottom = 6;
    int linePad = 6;
    int rowPadX = 14, rowPadY = 10;
    int spinner = 22, spinnerTop = 40, smallSpinner = 16;
};

class SupportFrame : public QWidget
{
    Q_OBJECT
public:
    explicit SupportFrame(const QString& title, QWidget* parent = nullptr);
    QVBoxLayout* column() const { return m_column; }
    QScrollArea* scroll() const { return m_scroll; }
    QString title() const;

private:
    QuibTextLabel* m_title;
    QScrollArea* m_scroll;
    QVBoxLayout* m_column;
};

// A wrapping line in the hint colour, inset at both sides.
QuibTextLabel* hintLine(const QString& text, const QFont& font, QWidget* parent = nullptr);
