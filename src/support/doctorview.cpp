#include "doctorview.h"

#include "core/attempt.h"
#include "core/core.h"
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
#include "design/kit/settingsdivider.h"
#include "design/kit/settingserror.h"
#include "design/kit/settingsrowlabel.h"
#include "design/kit/settingsrows.h"
#include "design/kit/settingssection.h"
#include "design/kit/settingstexts.h"
#include "supportparts.h"

#include <QHBoxLayout>
#include <QPointer>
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

} // namespace

DoctorView::DoctorView(Core& core, QWidget* parent) : QWidget(parent), m_core(core)
{
    const SupportLook look;
    m_frame = SupportFrame::fill(this, L(titleText)).frame;
    QVBoxLayout* column = m_frame->addGlassColumn();

    m_check = new QuibPlainButton;
    m_checkLabel =
        SettingsRows::rowLabel(checkText, checkNote, QStringLiteral("waveform.path.ecg"), false, true);
    m_check->setContent(m_checkLabel);
    m_check->setAccessibleName(L(checkText));
    connect(m_check, &QAbstractButton::clicked, this, [this] {
        detach(run(std::nullopt));
    });
    auto* results = new QWidget;
    m_results = new QVBoxLayout(results);
    m_results->setContentsMargins(0, 0, 0, 0);
    m_results->setSpacing(0);
    column->addWidget(
        SettingsRows::section(sectionText, QStringLiteral("stethoscope"), std::nullopt, {m_check, results}));

    m_noteLine = plainLabel(QString(), QuibFont::footnote(), brandRole);
    m_noteLine->setContentsMargins(look.linePad, 0, look.linePad, 0);
    column->addWidget(m_noteLine);
    m_errorLine = SettingsRows::errorText(std::nullopt);
    column->addWidget(m_errorLine);
    m_spinnerRow = new QWidget;
    auto* spin = new QHBoxLayout(m_spinnerRow);
    spin->setContentsMargins(0, 0, 0, 0);
    spin->addWidget(new SpinnerWheel(look.spinner), 0, Qt::AlignHCenter);
    column->addWidget(m_spinnerRow);
    render();
}

void DoctorView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    // Each showing checks at once.
    detach(run(std::nullopt));
}

QCoro::Task<> DoctorView::run(std::optional<QString> message)
{
    QPointer<DoctorView> self(this);
    m_checking = true;
    m_error = std::move(message);
    m_note.reset();
    render();
    auto report = co_await attemptRead<std::optional<DoctorReport>>(m_core, QStringLiteral("/api/doctor"), checkTimeout);
    if (!self)
        co_return;
    if (report.failure) {
        m_error = report.failure;
    } else {
        m_report = std::move(*report.value);
        m_error.reset();
    }
    m_checking = false;
    render();
}

QCoro::Task<> DoctorView::fix(DoctorFinding finding)
{
    if (!m_report || !finding.action)
        co_return;
    QPointer<DoctorView> self(this);
    m_fixing = *finding.action;
    m_note.reset();
    m_error.reset();
    render();
    const DoctorFixBody body{*finding.action, m_report->epoch.value_or(0)};
    std::optional<DoctorFixResult> result;
    QString failure;
    QString raw;
    try {
        result = co_await m_core.send<DoctorFixResult>(QStringLiteral("POST"),
                                                       QStringLiteral("/api/doctor/fix"), body, fixTimeout);
    } catch (const std::exception&) {
        failure = describeCurrentError();
        raw = rawCurrentFailure();
    }
    if (!self)
        co_return;
    if (result) {
        if (result->report)
            m_report = result->report;
        const Doctor::Note note = Doctor::fixNote(finding.name, *result);
        m_note = note.text;
        m_noteOk = note.ok;
        m_fixing.clear();
        render();
        co_return;
    }
    m_fixing.clear();
    if (!Doctor::isConflict(raw)) {
        m_error = failure;
        render();
        co_return;
    }
    co_await run(changedText);
    if (!self)
        co_return;
    m_fixing.clear();
    render();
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
        if (m_fixing == *f.action) {
            line->addWidget(new SpinnerWheel(m_look.spinner), 0, Qt::AlignTop);
            shown << QStringLiteral("spinner");
        } else {
            auto* button = new QuibGlassButton(L(fixText), false);
            button->setObjectName(QStringLiteral("fix"));
            // Several rows offer the same repair word: the reader hears which one.
            button->setAccessibleName(L(fixText) + u' ' + f.name);
            button->setEnabled(m_fixing.isEmpty() && !m_checking);
            connect(button, &QAbstractButton::clicked, this, [this, f] {
                detach(fix(f));
            });
            line->addWidget(button, 0, Qt::AlignTop);
            shown << QStringLiteral("button");
        }
    } else {
        shown << QString();
    }
    m_findingsShown << shown.join(u'|');
    return row;
}

void DoctorView::render()
{
    if (SettingsTexts* texts = m_checkLabel->texts(); texts && texts->subtitle())
        texts->subtitle()->setText(L(m_checking ? checkingNote : checkNote));
    m_check->setEnabled(!m_checking && m_fixing.isEmpty());

    // The results are rebuilt whole; the old block may hold the button being clicked.
    if (QWidget* old = std::exchange(m_resultsBlock, nullptr)) {
        old->hide();
        old->setParent(nullptr);
        old->deleteLater();
    }
    m_findingsShown.clear();
    m_summaryShown.clear();
    m_summaryRed = false;
    if (m_report && !m_checking) {
        m_resultsBlock = new QWidget;
        auto* rows = new QVBoxLayout(m_resultsBlock);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        if (present(m_report->summary)) {
            m_summaryRed = present(m_report->problem);
            m_summaryShown = *m_report->summary;
            rows->addWidget(SettingsRows::divider());
            auto* summary = plainLabel(*m_report->summary, QuibFont::subheadline(QFont::DemiBold),
                                       m_summaryRed ? redRole : brandRole);
            summary->setContentsMargins(m_look.rowPadX, m_look.rowPadY, m_look.rowPadX, m_look.rowPadY);
            rows->addWidget(summary);
        }
        for (const DoctorFinding& f : m_report->findings.value_or(QList<DoctorFinding>{})) {
            rows->addWidget(SettingsRows::divider());
            rows->addWidget(finding(f));
        }
        m_results->addWidget(m_resultsBlock);
    }

    m_noteLine->setVisible(m_note.has_value());
    m_noteLine->setText(m_note.value_or(QString()));
    m_noteLine->setRole(m_noteOk ? brandRole : orangeRole);
    m_errorLine->setText(m_error);
    m_spinnerRow->setVisible(m_checking);
}

QString DoctorView::checkNoteShown() const
{
    SettingsTexts* texts = m_checkLabel->texts();
    return texts && texts->subtitle() ? texts->subtitle()->text() : QString();
}

QString DoctorView::summaryShown() const
{
    return m_summaryShown;
}

bool DoctorView::summaryRed() const
{
    return m_summaryRed;
}

QStringList DoctorView::findingsShown() const
{
    return m_findingsShown;
}

QList<QuibGlassButton*> DoctorView::fixButtons() const
{
    return m_resultsBlock ? m_resultsBlock->findChildren<QuibGlassButton*>(QStringLiteral("fix"))
                          : QList<QuibGlassButton*>{};
}

QString DoctorView::noteShown() const
{
    return m_noteLine->isVisibleTo(this) ? m_noteLine->text() : QString();
}

QString DoctorView::errorShown() const
{
    return m_errorLine->text();
}

bool DoctorView::spinnerShown() const
{
    return m_spinnerRow->isVisibleTo(this);
}
