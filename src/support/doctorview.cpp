#include "doctorview.h"

#include "core/detach.h"
#include "core/l10n.h"
#include "design/controls/displaytext.h"
#include "design/controls/glyphview.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibglassbutton.h"
#include "design/controls/quibglassgroup.h"
#include "design/controls/quibplainbutton.h"
#include "design/controls/quibtextlabel.h"
#include "design/controls/quibtheme.h"
#include "design/controls/systemcolors.h"
#include "design/kit/focushold.h"
#include "design/kit/focusscope.h"
#include "design/kit/inputmodality.h"
#include "design/kit/inview.h"
#include "design/kit/settingsdivider.h"
#include "design/kit/settingserror.h"
#include "design/kit/settingsrowlabel.h"
#include "design/kit/settingsrows.h"
#include "design/kit/settingssection.h"
#include "design/kit/settingstexts.h"
#include "platform/accessibility.h"
#include "platform/announcer.h"
#include "supportparts.h"

#include "design/controls/spinnerwheel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

QuibTextLabel* plainLabel(const QString& text, const QFont& font, QuibTextLabel::Role role)
{
    auto* label = new QuibTextLabel(displayableText(text), font, std::move(role));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

QColor brandRole(const QuibPalette& p)
{
    return p.brand;
}

QColor orangeRole(const QuibPalette& p)
{
    return p.orange;
}

QColor redRole(const QuibPalette&)
{
    return SystemColors::red();
}

bool present(const std::optional<QString>& text)
{
    return text && !text->isEmpty();
}

// A spinner stands for the work a reader waits on: named by it and busy. It holds the
// focus of the control it replaced until that comes back, so it is named as that control.
SpinnerWheel* busyWheel(int side, const QString& name)
{
    auto* wheel = new SpinnerWheel(side);
    wheel->setAccessibleName(name);
    Accessibility::Description d;
    d.role = QAccessible::ProgressBar;
    d.name = [name] { return name; };
    d.busy = [] { return true; };
    Accessibility::describe(wheel, d);
    return wheel;
}

} // namespace

DoctorView::DoctorView(std::unique_ptr<ConnectionDoctor> doctor, QWidget* parent)
    : QWidget(parent), m_doctor(std::move(doctor))
{
    const SupportLook look;
    m_parts.frame = SupportFrame::fill(this, L(titleText)).frame;
    QVBoxLayout* column = m_parts.frame->addGlassColumn();

    m_parts.check = new QuibPlainButton;
    m_parts.checkLabel =
        SettingsRows::rowLabel(checkText, checkNote, QStringLiteral("waveform.path.ecg"), false, true);
    m_parts.check->setContent(m_parts.checkLabel);
    m_parts.check->setAccessibleName(L(checkText));
    connect(m_parts.check, &QAbstractButton::clicked, this, [this] { detach(m_doctor->run(std::nullopt)); });
    // Disabled while it runs: the focus waits by it and comes back with the result.
    FocusHold::keepNear(m_parts.check);
    auto* results = new QWidget;
    m_results = new QVBoxLayout(results);
    m_results->setContentsMargins(0, 0, 0, 0);
    m_results->setSpacing(0);
    column->addWidget(SettingsRows::section(sectionText, QStringLiteral("stethoscope"), std::nullopt,
                                            {m_parts.check, results}));

    m_parts.note = plainLabel(QString(), QuibFont::footnote(), brandRole);
    m_parts.note->setContentsMargins(look.linePad, 0, look.linePad, 0);
    column->addWidget(m_parts.note);
    m_parts.error = SettingsRows::errorText(std::nullopt);
    column->addWidget(m_parts.error);
    m_parts.spinner = new QWidget;
    auto* spin = new QHBoxLayout(m_parts.spinner);
    spin->setContentsMargins(0, 0, 0, 0);
    m_parts.wheel = busyWheel(look.spinner, L(checkText));
    spin->addWidget(m_parts.wheel, 0, Qt::AlignHCenter);
    column->addWidget(m_parts.spinner);
    connect(m_doctor.get(), &ConnectionDoctor::changed, this, &DoctorView::render);
    render();
}

DoctorView::~DoctorView() = default;

void DoctorView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    // Each showing checks at once.
    detach(m_doctor->run(std::nullopt));
}

QWidget* DoctorView::finding(const DoctorFinding& f)
{
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(m_look.rowPadX, m_look.rowPadY, m_look.rowPadX, m_look.rowPadY);
    line->setSpacing(m_look.rowSpacing);
    QStringList shown{f.ok ? QStringLiteral("ok") : QStringLiteral("fail"), f.name};

    auto* markBox = new QVBoxLayout;
    markBox->setContentsMargins(0, m_look.markTop, 0, 0);
    auto* mark = new GlyphView(
        f.ok ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("xmark.circle.fill"), m_look.mark);
    mark->setColor(f.ok ? QuibTheme::shared().palette().brand : SystemColors::red());
    markBox->addWidget(mark);
    markBox->setAlignment(Qt::AlignTop);
    line->addLayout(markBox);

    // The texts keep to the top of a row a taller button sets. On a widget of their own:
    // an aligned layout gets no more height than its size hint asks, and a text wrapped
    // narrower than that hint would be cut; an aligned widget gets its height for width.
    auto* textsBox = new QWidget;
    auto* texts = new QVBoxLayout(textsBox);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(m_look.lineSpacing);
    texts->addWidget(plainLabel(f.name, QuibFont::body(), QuibTextLabel::textRole));
    if (present(f.detail)) {
        texts->addWidget(plainLabel(*f.detail, QuibFont::caption(), QuibTextLabel::hintRole));
        shown << *f.detail;
    } else {
        shown << QString();
    }
    if (!f.ok && present(f.fix)) {
        texts->addWidget(plainLabel(*f.fix, QuibFont::caption(), orangeRole));
        shown << *f.fix;
    } else {
        shown << QString();
    }
    line->addWidget(textsBox, 1, Qt::AlignTop);

    if (f.repairable()) {
        if (m_doctor->fixing() == *f.action) {
            // Where the button was, centred in the room it took; it reads as the repair, busy.
            auto* place = new QWidget;
            place->setObjectName(QStringLiteral("fixing"));
            place->setFixedSize(QuibGlassButton(L(fixText), false).sizeHint());
            auto* centre = new QHBoxLayout(place);
            centre->setContentsMargins(0, 0, 0, 0);
            centre->addWidget(busyWheel(m_look.spinner, L(fixText) + u' ' + f.name), 0, Qt::AlignCenter);
            line->addWidget(place, 0, Qt::AlignTop);
            shown << QStringLiteral("spinner");
        } else {
            auto* button = new QuibGlassButton(L(fixText), false);
            button->setObjectName(QStringLiteral("fix"));
            // Several rows offer the same repair word: the reader hears which one.
            button->setAccessibleName(L(fixText) + u' ' + f.name);
            button->setEnabled(m_doctor->fixing().isEmpty() && !m_doctor->checking());
            connect(button, &QAbstractButton::clicked, this, [this, f] { detach(m_doctor->fix(f)); });
            line->addWidget(button, 0, Qt::AlignTop);
            shown << QStringLiteral("button");
        }
    } else {
        shown << QString();
    }
    m_parts.findings << shown.join(u'|');
    return row;
}

void DoctorView::render()
{
    const ConnectionDoctor& d = *m_doctor;
    if (SettingsTexts* texts = m_parts.checkLabel->texts(); texts && texts->subtitle())
        texts->subtitle()->setText(L(d.checking() ? checkingNote : checkNote));
    m_parts.check->setEnabled(!d.checking() && d.fixing().isEmpty());

    // The results are rebuilt whole; the old block may hold the button being clicked,
    // whose twin in the new block (the same repair, once it can run again) gets the focus.
    QWidget* focus = QApplication::focusWidget();
    QWidget* old = std::exchange(m_parts.results, nullptr);
    const bool inOld = focus && old && old->isAncestorOf(focus);
    // The check's spinner waits with the focus while a check runs; it goes when it ends.
    const bool onWheel = focus && focus == m_parts.wheel && !d.checking();
    if (inOld || onWheel)
        m_refocus = focus->accessibleName();
    m_parts.findings.clear();
    m_parts.summary.clear();
    m_parts.summaryRed = false;
    if (d.report() && !d.checking()) {
        const DoctorReport& report = *d.report();
        m_parts.results = new QWidget;
        auto* rows = new QVBoxLayout(m_parts.results);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        if (present(report.summary)) {
            m_parts.summaryRed = present(report.problem);
            m_parts.summary = *report.summary;
            rows->addWidget(SettingsRows::divider());
            auto* summary = plainLabel(*report.summary, QuibFont::subheadline(QFont::DemiBold),
                                       m_parts.summaryRed ? redRole : brandRole);
            summary->setContentsMargins(m_look.rowPadX, m_look.rowPadY, m_look.rowPadX, m_look.rowPadY);
            rows->addWidget(summary);
        }
        for (const DoctorFinding& f : report.findings.value_or(QList<DoctorFinding>{})) {
            rows->addWidget(SettingsRows::divider());
            rows->addWidget(finding(f));
        }
        m_results->addWidget(m_parts.results);
        // Shown now, not on the layout's turn: the focus may go to a button in it below.
        m_parts.results->show();
        // A new block joins the window's focus chain at its end; Tab meets the repairs
        // where they stand, right after the check.
        FocusScope::orderAs({m_parts.check, m_parts.results});
    }

    m_parts.note->setVisible(d.note().has_value());
    m_parts.note->setText(d.note().value_or(QString()));
    m_parts.note->setRole(d.noteOk() ? brandRole : orangeRole);
    m_parts.error->setText(d.error());
    m_parts.spinner->setVisible(d.checking());
    // The result is what the check button tells after its name.
    m_parts.check->setAccessibleDescription(m_parts.summary);
    // The focus goes from what leaves straight to what takes its place, before the old
    // block hides: else Qt hands it on down the chain first and a reader hears each stop.
    if ((inOld || onWheel) && handOver(m_refocus))
        m_refocus.clear();
    if (old) {
        old->hide();
        if (inOld)
            m_handedTo = QApplication::focusWidget();
        old->setParent(nullptr);
        old->deleteLater();
    }
    refocus();
    announceResult();
}

void DoctorView::announceResult()
{
    // Once, as the screen shows it: a check's summary (or its error), a repair's result
    // line (or its error, or the line saying the state changed and a new check runs).
    const ConnectionDoctor& d = *m_doctor;
    const bool checkEnded = std::exchange(m_wasChecking, d.checking()) && !d.checking();
    const bool fixEnded = std::exchange(m_wasFixing, !d.fixing().isEmpty()) && d.fixing().isEmpty();
    QString said;
    if (checkEnded)
        said = d.error() ? *d.error() : !m_parts.summary.isEmpty() ? m_parts.summary : L(checkedText);
    else if (fixEnded)
        said = d.note().value_or(d.error().value_or(QString()));
    if (!said.isEmpty())
        Announcer::shared().announce(said, m_parts.check);
    // The lines stand under the findings, which may fill the view: what a repair did, or
    // why a check failed, is brought into it.
    if (d.error() && (checkEnded || fixEnded))
        InView::bring(m_parts.error);
    else if (d.note() && fixEnded)
        InView::bring(m_parts.note);
}

bool DoctorView::handOver(const QString& name)
{
    // The same repair in the new rows (its button, or its spinner while it runs), else the
    // check, else the check's spinner while a check runs.
    QWidget* to = nullptr;
    if (m_parts.results)
        for (auto* w : m_parts.results->findChildren<QWidget*>())
            if (w->accessibleName() == name && w->isVisibleTo(this) && w->isEnabled() &&
                (FocusScope::tabbable(w) || qobject_cast<SpinnerWheel*>(w)))
                to = w;
    if (!to && FocusScope::tabbable(m_parts.check))
        to = m_parts.check;
    if (!to && m_parts.wheel->isVisible())
        to = m_parts.wheel;
    if (!to || !to->isVisible())
        return false;
    to->setFocus(InputModality::focusReason());
    return QApplication::focusWidget() == to;
}

void DoctorView::refocus()
{
    if (m_refocus.isEmpty())
        return;
    QWidget* park = m_parts.check->parentWidget();
    // Where Qt sent it out of the old block, or where it waits: else the user moved it.
    if (QWidget* focus = QApplication::focusWidget(); focus && focus != park && focus != m_handedTo) {
        m_refocus.clear();
        return;
    }
    QWidget* twin = nullptr;
    if (m_parts.results)
        for (auto* button : m_parts.results->findChildren<QAbstractButton*>())
            if (button->accessibleName() == m_refocus && FocusScope::tabbable(button))
                twin = button;
    if (!twin && FocusScope::tabbable(m_parts.check))
        twin = m_parts.check;
    if (twin) {
        twin->setFocus(InputModality::focusReason());
        m_refocus.clear();
    } else if (park) {
        park->setFocus(InputModality::focusReason());
    }
}
