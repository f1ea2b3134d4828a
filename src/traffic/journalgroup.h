#pragma once
// One site of the journal: the site row (a button that opens and closes the group) and,
// while open, its visits newest first, each a click target that copies its line.
// The visits are painted rows of one widget, so a large open group costs one widget.

#include "sitegrouping.h"

#include <QWidget>

class QuibPlainButton;
class JournalSiteRow;
class JournalVisitList;

struct JournalLook
{
    double groupRadius = 12, groupWash = 0.05;
    int groupSpacing = 6;
    int sitePadX = 12, sitePadY = 10, siteSpacing = 10, chevronWidth = 14, lineSpacing = 2;
    int visitLead = 36, visitTrail = 12, visitPadY = 6, visitsBottom = 4;
};

class JournalGroup : public QWidget
{
    Q_OBJECT
public:
    explicit JournalGroup(QWidget* parent = nullptr);

    // False when the group already showed exactly this.
    bool setGroup(const SiteGrouping::SiteGroup& group, bool expanded, bool english);
    const SiteGrouping::SiteGroup& group() const { return m_group; }
    bool expanded() const { return m_expanded; }
    QuibPlainButton* siteButton() const { return m_button; }
    JournalVisitList* visitList() const { return m_visits; }
    QString summaryText() const;

Q_SIGNALS:
    void toggled(const QString& site);
    void visitClicked(const SiteVisit& visit);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    JournalLook m_look;
    SiteGrouping::SiteGroup m_group;
    bool m_expanded = false;
    bool m_english = false;
    bool m_set = false;
    bool m_visitsStale = true;
    QuibPlainButton* m_button;
    JournalSiteRow* m_siteRow;
    JournalVisitList* m_visits;
};

class JournalSiteRow : public QWidget
{
    Q_OBJECT
public:
    explicit JournalSiteRow(QWidget* parent = nullptr);
    void setContent(const QString& site, const SiteGrouping::Summary& summary, bool expanded);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    JournalLook m_look;
    QString m_site;
    SiteGrouping::Summary m_summary;
    bool m_expanded = false;
};

class JournalVisitList : public QWidget
{
    Q_OBJECT
public:
    explicit JournalVisitList(QWidget* parent = nullptr);
    void setVisits(QList<SiteVisit> visits);
    const QList<SiteVisit>& visits() const { return m_visits; }
    int rowHeight() const;
    // The detail line of a visit row, as one text.
    static QString detail(const SiteVisit& visit);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    void visitClicked(const SiteVisit& visit);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    JournalLook m_look;
    QList<SiteVisit> m_visits;
};
