#pragma once
// A text label whose colour is a role of the current palette; it recolours itself on
// every theme change, so no view keeps a stale colour. A wrapped plain text breaks inside
// a word that is wider than the label (a key, a hash, a link from the service), so such a
// word neither widens the screen nor runs past the edge; a title ends such a word in "…"
// instead, where half a word would read as another word.

#include "design/controls/heightmemo.h"
#include "design/controls/quibpalette.h"

#include <QLabel>

#include <functional>
#include <utility>

class QuibTextLabel : public QLabel
{
    Q_OBJECT
public:
    using Role = std::function<QColor(const QuibPalette&)>;

    QuibTextLabel(const QString& text, const QFont& font, Role role, QWidget* parent = nullptr);
    void setRole(Role role);

    static QColor textRole(const QuibPalette& p) { return p.text; }
    static QColor hintRole(const QuibPalette& p) { return p.hint; }

    // What becomes of a word wider than the line.
    enum class LongWords { broken, elided };
    void setLongWords(LongWords longWords);
    LongWords longWords() const { return m_longWords; }

    // The lines the text is drawn in at the label's present width.
    QStringList shownLines() const;

    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The lines `text` is drawn in at `width`: broken between words where they fit and
    // inside a word only where it is wider than the line.
    static QString brokenLines(const QString& text, const QFont& font, int width);
    // The lines `text` is drawn in at `width`: broken between words only, a word wider than
    // the line alone on its line and ended in "…".
    static QStringList elidedLines(const QString& text, const QFont& font, int width);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyColor();
    bool breaksWords() const;
    // The text's room inside a label `width` wide, and what the margins take.
    int roomFor(int width) const;
    QSize marginsSize() const;
    // Whether the text fits at `room` with breaks between words only.
    bool fitsBetweenWords(int room) const;
    // The lines drawn at `room` where a word does not fit, as one text.
    QString ownLines(int room) const;
    Role m_role;
    LongWords m_longWords = LongWords::broken;
    // What the heights are measured from.
    struct Measured
    {
        QString text;
        QFont font;
        bool wordWrap = false;
        Qt::TextFormat format = Qt::PlainText;
        QMargins margins;
        int margin = 0, indent = 0;
        LongWords longWords = LongWords::broken;
        bool operator==(const Measured&) const = default;
    };
    mutable HeightMemo<Measured> m_heights;
    // The last answer of fitsBetweenWords and what it was measured from.
    struct Fits
    {
        QString text;
        QFont font;
        int room = -1, flags = 0;
        bool fits = false;
    };
    mutable Fits m_fits;
};
