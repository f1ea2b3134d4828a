/*
 * Builds a centred column of icon, title, sentence, note and two buttons, and keeps its texts in
 * step with the model's status. The constructor makes the widgets with empty texts, then `refresh`
 * fills them, at once and again on each `statusChanged`. `text` and `link` are static and work
 * only from their arguments, so the wording and the link choice need no widget. The buttons go the
 * other way: one opens the link for the status of that moment, the other records the postponement
 * in the model.
 */
#include "updaterequiredview.h"

#include "core/l10n.h"
#include "design/controls/displaytext.h"
#include "design/controls/glyphview.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibglassbutton.h"
#include "design/controls/quibplainbutton.h"
#include "design/controls/quibtextlabel.h"
#include "design/controls/quibtheme.h"
#include "design/kit/settingserror.h"
#include "model/appmodel.h"
#include "platform/accessibility.h"
#include "platform/sharedhelpers.h"
#include "platform/urlopener.h"

#include <QPainter>
#include <QVBoxLayout>

QString UpdateRequiredView::text(const std::optional<UpdateInfo>& update, const QString& version)
{
    // The running version stands in only when the service sends no `current`.
    const QString current = update && update->current ? *update->current : version;
    // Only the part before the first dash is shown: "2.4.1-beta" becomes "2.4.1".
    const QStringList pieces = current.split(u'-', Qt::SkipEmptyParts);
    const QString shortCurrent = pieces.isEmpty() ? QString() : pieces.first();
    QString target;
    if (update) {
        // The latest version is preferred to the minimum one, and an empty value counts as
        // missing: an empty `latest` with a `min` of "2.5" gives "2.5".
        for (const auto& candidate : {update->latest, update->min}) {
            if (candidate && !candidate->isEmpty()) {
                target = *candidate;
                break;
            }
        }
    }
    // The detailed sentence needs both versions, or it would show a gap; the list follows the
    // order of the placeholders.
    if (!shortCurrent.isEmpty() && !target.isEmpty())
        return L(QStringLiteral("Версия %@ больше не поддерживается. Обновите до %@, чтобы подключаться."),
                 {shortCurrent, target});
    return L(QStringLiteral("Эта версия больше не поддерживается. Обновите QUIB, чтобы подключаться."));
}

QUrl UpdateRequiredView::link(const std::optional<UpdateInfo>& update)
{
    // Only a secure link from the service is opened; anything else goes to our own site.
    if (update && update->url && !update->url->isEmpty())
        if (const auto safe = safeLink(update->url))
            return *safe;
    // An absent, an empty and a refused link all end up here, so the button has somewhere to go in
    // each case.
    return QUrl(makerSite);
}

UpdateRequiredView::UpdateRequiredView(AppModel& model, QWidget* parent) : QWidget(parent), m_model(model)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(m_look.sidePad, 0, m_look.sidePad, 0);
    auto* column = new QWidget(this);
    column->setMaximumWidth(m_look.maxWidth);
    auto* box = new QVBoxLayout(column);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(m_look.spacing);
    // Equal stretches above and below keep the column in the middle at any window height.
    outer->addStretch(1);
    outer->addWidget(column, 0, Qt::AlignHCenter);
    outer->addStretch(1);

    auto* icon = new GlyphView(QStringLiteral("arrow.down.circle"), m_look.icon, column);
    box->addWidget(icon, 0, Qt::AlignHCenter);
    // The rounded face's Bold cut is drawn thin, close to a regular weight: its ExtraBold
    // is what reads as a bold title.
    auto* title = new QuibTextLabel(L(QStringLiteral("Нужно обновить QUIB")),
                                    QuibFont::rounded(m_look.titlePixels, QFont::ExtraBold),
                                    QuibTextLabel::textRole, column);
    title->setObjectName(QStringLiteral("title"));
    Accessibility::Description heading;
    heading.role = QAccessible::Heading;
    Accessibility::describe(title, heading);
    title->setAlignment(Qt::AlignHCenter);
    title->setWordWrap(true);
    box->addWidget(title);
    m_parts.sentence = new QuibTextLabel(QString(), QuibFont::callout(), QuibTextLabel::hintRole, column);
    m_parts.sentence->setAlignment(Qt::AlignHCenter);
    m_parts.sentence->setWordWrap(true);
    box->addWidget(m_parts.sentence);
    m_parts.note = new QuibTextLabel(QString(), QuibFont::footnote(), QuibTextLabel::hintRole, column);
    m_parts.note->setAlignment(Qt::AlignHCenter);
    m_parts.note->setWordWrap(true);
    // The note is the service's own text: as plain text, any markup in it is shown literally
    // rather than interpreted.
    m_parts.note->setTextFormat(Qt::PlainText);
    box->addWidget(m_parts.note);

    auto* update = new QuibGlassButton(L(QStringLiteral("Обновить QUIB")), true, column);
    m_parts.update = update;
    box->addSpacing(m_look.buttonTop);
    box->addWidget(update);
    // A download page nothing on the desktop could open is said under the button.
    m_parts.failure = new SettingsError(std::nullopt, column);
    box->addWidget(m_parts.failure);
    connect(update, &QAbstractButton::clicked, this, [this] {
        // Worked out at the press, so a link that came with a later status is the one opened.
        const QUrl url = link(m_model.status().update);
        SettingsError* failure = m_parts.failure;
        // Clears the message of an earlier attempt before trying again.
        failure->setText(std::nullopt);
        UrlOpener::open(url, failure, [failure](const QUrl& unopened) { failure->sayUnopened(unopened); });
    });

    m_parts.later = new QuibPlainButton(L(QStringLiteral("Позже")), column);
    box->addWidget(m_parts.later, 0, Qt::AlignHCenter);
    // Only the model is told; the view does not hide or close itself here.
    connect(m_parts.later, &QAbstractButton::clicked, this, [this] { m_model.setUpdateLater(true); });

    // These colours are set by hand, so they are applied once now and again each time the palette
    // changes.
    const auto recolour = [this, icon, update] {
        const QuibPalette& p = QuibTheme::shared().palette();
        icon->setColor(p.emerald);
        update->setTint(p.emerald);
        m_parts.later->setLabelColor(p.hint);
        // Named with its class because the captured `update` button hides the method. It repaints
        // the background, which `paintEvent` takes from the palette.
        QWidget::update();
    };
    connect(&QuibTheme::shared(), &QuibTheme::paletteChanged, this, recolour);
    recolour();
    // A screen over everything that holds the keyboard until it goes: a dialog to a
    // reader, named by its title and described by its sentence.
    Accessibility::Description a11y;
    a11y.role = QAccessible::Dialog;
    // Name and description are read when asked for, so they follow the labels' current texts.
    a11y.name = [title] { return title->text(); };
    a11y.description = [this] { return m_parts.sentence->text(); };
    a11y.modal = true;
    Accessibility::describe(this, a11y);
    connect(&m_model, &AppModel::statusChanged, this, &UpdateRequiredView::refresh);
    // Comes last because it writes to the sentence and note labels, which must exist by then.
    refresh();
}

void UpdateRequiredView::refresh()
{
    const Status& s = m_model.status();
    const QString sentence = text(s.update, s.version);
    // A status change often leaves the sentence as it was; a reader is told only when the words
    // differ.
    if (sentence != m_parts.sentence->text()) {
        m_parts.sentence->setText(sentence);
        QAccessibleEvent described(this, QAccessible::DescriptionChanged);
        Accessibility::send(described);
    }
    const QString note = s.update && s.update->note ? *s.update->note : QString();
    m_parts.note->setText(displayableText(note));
    // A hidden label takes no room in the layout, so the column closes up when there is no note.
    m_parts.note->setVisible(!note.isEmpty());
}

QString UpdateRequiredView::sentence() const
{
    return m_parts.sentence->text();
}

QString UpdateRequiredView::note() const
{
    // Asks whether the note would show within this view, so the answer holds even while the view
    // itself is not on screen.
    return m_parts.note->isVisibleTo(this) ? m_parts.note->text() : QString();
}

void UpdateRequiredView::paintEvent(QPaintEvent*)
{
    // Opaque over the tabs, the safe areas included.
    QPainter p(this);
    p.fillRect(rect(), QuibTheme::shared().palette().background);
}
