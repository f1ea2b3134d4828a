#pragma once
// How a notice card is drawn in the notices list: on its own glass (orange-tinted when
// important), the unread dot on the title's first line, the title and the date, the
// text, the "Подробнее" link and the move button. Measuring, painting and finding what a
// click hit share one layout of the card, made for the rows in view only.

#include "design/kit/quiblist.h"

#include <QFont>
#include <QRectF>
#include <QTextLayout>

#include <memory>

class NoticesModel;
struct NoticeRow;

struct NoticeRowsLook
{
    int gap = 12; // between cards
    int pad = 16, spacing = 6, dot = 8, dotGap = 8, dateGap = 8;
    double radius = 22, warnTint = 0.12;
    int moveSide = 44;
};

class NoticeRows final : public QuibListRows
{
public:
    explicit NoticeRows(const NoticesModel& model) : m_model(model) {}

    int height(const QModelIndex& index, int width) const override;
    void paint(QPainter& p, const QRect& rect, const QModelIndex& index, State state) const override;
    QString actionAt(const QModelIndex& index, const QRect& rect, const QPoint& pos) const override;

    // The dot's colour for a row that has one.
    static QColor dotColor(const NoticeRow& row);

    // Where a card's parts go inside the row's rect.
    struct Card
    {
        QRectF glass;
        std::optional<QRectF> dot;
        std::shared_ptr<QTextLayout> title, text;
        QRectF titleRect, textRect;
        QString date;
        QRectF dateRect;
        std::optional<QRectF> link;
        QRectF move;
        int height = 0;
    };
    Card layout(const NoticeRow& row, const QRect& rect) const;

private:
    const NoticesModel& m_model;
    NoticeRowsLook m_look;
};
