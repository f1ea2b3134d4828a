/*
 * Sets a screen's content inside a backdrop that follows the model. The constructor nests two
 * layouts without margins, backdrop in frame and content in backdrop, then clears the scroll
 * areas' backgrounds and calls followModel. That gives the backdrop a rule for its accent and
 * applies accent and strength at once and again on each tunnel or status signal.
 */
#include "quibscreen.h"

#include "design/backdrop/backdrop.h"
#include "design/controls/quibtheme.h"
#include "model/appmodel.h"

#include <QAbstractScrollArea>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
void clearScrollBackgrounds(QWidget* content)
{
    // findChildren leaves out the object it is called on, so content that is itself a scroll area
    // is added by hand.
    QList<QAbstractScrollArea*> areas = content->findChildren<QAbstractScrollArea*>();
    if (auto* self = qobject_cast<QAbstractScrollArea*>(content))
        areas.prepend(self);
    for (QAbstractScrollArea* area : areas) {
        area->setFrameShape(QFrame::NoFrame);
        area->viewport()->setAutoFillBackground(false);
        // QScrollArea::setWidget turns on its page's background fill, so the page is cleared as
        // well as the viewport.
        if (auto* scroll = qobject_cast<QScrollArea*>(area); scroll && scroll->widget())
            scroll->widget()->setAutoFillBackground(false);
    }
}
} // namespace

QuibScreen::QuibScreen(AppModel& model, QWidget* content, QWidget* parent)
    : QWidget(parent), m_backdrop(new Backdrop(quibAccent(model.looksUp()), model.looksUp(), this)),
      m_content(content)
{
    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(m_backdrop);
    // Inside the backdrop, so that glass in the screen sees it.
    auto* inside = new QVBoxLayout(m_backdrop);
    inside->setContentsMargins(0, 0, 0, 0);
    inside->addWidget(m_content);
    clearScrollBackgrounds(m_content);
    followModel(m_backdrop, model, false);
}

QuibScreen* quibScreen(QWidget* content, AppModel& model)
{
    return new QuibScreen(model, content);
}

void followModel(Backdrop* backdrop, AppModel& model, bool brandWhenLoggedOut)
{
    // The accent of the palette the theme is going to: the backdrop's own cross-fade
    // carries a change of theme, so nothing renders on the frames of the theme's fade.
    const auto accentFor = [&model, brandWhenLoggedOut](const QuibPalette& palette) {
        const bool accent = !brandWhenLoggedOut || model.status().loggedIn;
        return accent ? quibAccent(palette, model.looksUp()) : palette.brand;
    };
    // The rule keeps a reference to the model, so the model must outlive the backdrop's use of it.
    backdrop->setAccentRule(accentFor);
    const auto apply = [backdrop, &model, accentFor] {
        backdrop->setAccent(accentFor(QuibTheme::shared().target()));
        backdrop->setStrong(model.looksUp());
    };
    QObject::connect(&model, &AppModel::tunnelChanged, backdrop, apply);
    QObject::connect(&model, &AppModel::statusChanged, backdrop, apply);
    apply();
}
