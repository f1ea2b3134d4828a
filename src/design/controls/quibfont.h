#pragma once
// The nine text styles (Inter; sizes in logical pixels). Callers derive heavier
// variants by weight only: QuibFont::body(QFont::DemiBold).

#include <QFont>

namespace QuibFont {
QFont title2(QFont::Weight weight = QFont::Bold);
QFont title3(QFont::Weight weight = QFont::DemiBold);
QFont headline(QFont::Weight weight = QFont::DemiBold);
QFont body(QFont::Weight weight = QFont::Normal);
QFont callout(QFont::Weight weight = QFont::Normal);
QFont subheadline(QFont::Weight weight = QFont::Normal);
QFont footnote(QFont::Weight weight = QFont::Normal);
QFont caption(QFont::Weight weight = QFont::Normal);
QFont caption2(QFont::Weight weight = QFont::Normal);

// Inter at a size in logical pixels (fractions kept).
QFont make(double pixels, QFont::Weight weight);
// The rounded display face (NanumSquareRound) of big words and numbers, at whole pixels.
QFont rounded(double pixels, QFont::Weight weight);
// `text` as the rounded face should draw it: that face sets "…" as three raised dots (its
// CJK form), so the ellipsis becomes three full stops, which it sets on the baseline.
QString roundedText(const QString& text);
} // namespace QuibFont
