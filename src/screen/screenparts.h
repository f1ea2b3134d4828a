#pragma once
// Pieces the list screens share (traffic, games, support): the screen frame (title bar
// over a scroll column), the glass capsule text field, a footnote line and the hairline.

#include "design/controls/quibglasssurface.h"
#include "design/controls/quibtextlabel.h"
#include "design/controls/spinnerwheel.h"
#include "platform/keptvalues.h"

#include <QFont>

#include <QWidget>

#include <memory>

class QHBoxLayout;
class QLineEdit;
class QScrollArea;
class QTextLayout;
class QVBoxLayout;

struct ScreenLook
{
    int pad = 16; // the default padding around a screen's column
    int bottomExtra = 60;
    int columnSpacing = 12;
    int titleTop = 10, titleBottom = 6;
    int linePad = 6; // footnote lines
    int fieldPadX = 14, fieldPadY = 10;
    int rowSide = 14; // divider indent in the cards
    double cardRadius = 26;
    double hairline = 0.06;
    int spinner = 22, spinnerTop = 40;
};

// What titledScreen made: the screen's layout, with the title bar as its first item.
struct TitledScreen
{
    QVBoxLayout* outer; // the rest of the screen goes here, under the bar
    QWidget* bar;
    QHBoxLayout* barRow; // buttons go here, after the title
    QuibTextLabel* title;
};

// Gives `screen` its window title and a layout topped by the title bar every screen
// shares: the title in the headline font, padded like the column under it.
TitledScreen titledScreen(QWidget* screen, const QString& title);

// A title bar with optional trailing buttons over a scroll area holding one column.
class TitledFrame : public QWidget
{
    Q_OBJECT
public:
    // The column's spacing and the extra room under its last block; the rest is the look's.
    struct Column
    {
        int spacing = ScreenLook{}.columnSpacing;
        int bottomExtra = ScreenLook{}.bottomExtra;
    };
    explicit TitledFrame(const QString& title, QWidget* parent = nullptr)
        : TitledFrame(title, Column{}, parent)
    {
    }
    TitledFrame(const QString& title, Column column, QWidget* parent = nullptr);
    // A new frame under this title filling `screen` edge to edge; the window takes the title.
    static TitledFrame* fill(QWidget* screen, const QString& title);

    QVBoxLayout* column() const { return m_column; }
    QHBoxLayout* toolbar() const { return m_toolbar; }
    QScrollArea* scroll() const { return m_scroll; }
    QString title() const;

private:
    ScreenLook m_look;
    QuibTextLabel* m_title;
    QHBoxLayout* m_toolbar;
    QScrollArea* m_scroll;
    QVBoxLayout* m_column;
};

// A one-line plain text field on a glass capsule.
class CapsuleField final : public QuibGlassSurface
{
    Q_OBJECT
public:
    explicit CapsuleField(const QString& placeholder, QWidget* parent = nullptr);
    QLineEdit* edit() const { return m_edit; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_edit;
};

// A footnote line in the hint colour, inset at both sides, wrapping.
QuibTextLabel* footnoteLine(const QString& text, QWidget* parent = nullptr);

// Draws the hairline between two rows of a card.
void paintRowDivider(QPainter& painter, const QRect& rowRect, int indent);

// Lays `layout` out in lines of at most `width`, breaking inside a word only where the word
// alone is wider than a line, with `leading` below each line, each line placed in the width
// as `align` says; returns the height taken.
double wrapAnywhere(QTextLayout& layout, double width, double leading = 0,
                    Qt::Alignment align = Qt::AlignLeft);

// The lines of `text` wrapped as wrapAnywhere does, at most `maxLines` of them: the last one
// allowed takes the rest of the text, cut with "…" where `elide` says. One line (or no width)
// is the whole text cut to fit. Never empty: an empty text is one empty line.
QStringList wrapElided(const QString& text, const QFont& font, double width, int maxLines,
                       Qt::TextElideMode elide = Qt::ElideRight);

// A wrapped block of text, laid out: measured and drawn from the same lines.
struct TextBlock
{
    std::shared_ptr<const QTextLayout> lines;
    int height = 0;
    // Draws the lines with their top left at `at`, in the painter's pen.
    void draw(QPainter& painter, QPointF at) const;
};

// Lays texts out in lines of a width, breaking inside a word only where the word is longer
// than a line, once per font, text and width: a painted row is measured and drawn from one
// layout, and painted again without laying its texts out anew. Only the blocks seen last
// are kept.
class TextBlocks final
{
public:
    explicit TextBlocks(qsizetype capacity = 600) : m_kept(capacity) {}
    TextBlock block(const QFont& font, const QString& text, int width) const;

private:
    struct Key
    {
        QFont font;
        QString text;
        int width;
        bool operator==(const Key&) const = default;
        friend size_t qHash(const Key& k, size_t seed = 0)
        {
            return qHashMulti(seed, k.font, k.text, k.width);
        }
    };
    mutable KeptValues<Key, TextBlock> m_kept;
};
