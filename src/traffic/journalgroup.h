#pragma once
// How the journal's rows are drawn: a group is its site row and, while open, its visits
// newest first, all on one rounded wash; each row paints its own slice of that shape, so
// a group is no widget and an open group of any size costs only the rows in view.

#include "design/kit/quiblist.h"
#include "design/kit/quiblisttext.h"

class JournalModel;
struct JournalRow;

struct JournalLook
{
    double groupRadius = 12, groupWash = 0.05;
    int groupSpacing = 6;
    int sitePadX = 12, sitePadY = 10, siteSpacing = 10, chevronWidth = 14, lineSpacing = 2;
    int visitLead = 36, visitTrail = 12, visitPadY = 6, visitsBottom = 4;
};

class JournalRows final : public QuibListRows
{
public:
    explicit JournalRows(const JournalModel& model) : m_model(model) {}
    // Heights follow from a row's kind and place alone.
    bool cheap() const override { return true; }
    int height(const QModelIndex& index, int width) const override;
    void paint(QPainter& p, const QRect& rect, const QModelIndex& index, State state) const override;

    int siteHeight() const;
    int visitHeight() const;

private:
    void paintSite(QPainter& p, const QRect& inner, const JournalRow& row) const;
    void paintVisit(QPainter& p, const QRect& inner, const JournalRow& row) const;

    const JournalModel& m_model;
    JournalLook m_look;
    QuibListText m_text;
    // Font heights, read once.
    mutable int m_siteHeight = -1, m_visitHeight = -1;
};
