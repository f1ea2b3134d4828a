/*
 * Shows a shared SupportChat and turns input into its operations. Edits go to the chat's draft and
 * buttons start its coroutines; what comes back arrives only through three signals, which lead to
 * renderMessages() for the rows and renderState() for everything else. The poll lives as long as
 * the m_polling object, made on show and deleted on hide, so a hidden view stops loading on a
 * timer while a send already started runs on. Rows are reused between renders, and the scroll
 * position follows the end only while the reader is there.
 */
#include "supportchatview.h"

#include "core/l10n.h"
#include "design/controls/displaytext.h"
#include "design/controls/focushalo.h"
#include "design/controls/glyphview.h"
#include "design/controls/quibbackbutton.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibglassbutton.h"
#include "design/controls/quibglasssurface.h"
#include "design/controls/quibglyph.h"
#include "design/controls/quibtextlabel.h"
#include "design/controls/quibtheme.h"
#include "design/controls/returnkey.h"
#include "design/kit/copybutton.h"
#include "design/kit/focushold.h"
#include "design/kit/navstack.h"
#include "design/motion/quibanimatedvalue.h"
#include "platform/announcer.h"
#include "platform/desktopprobes.h"
#include "platform/sharedhelpers.h"
#include "platform/urlopener.h"
#include "supportcoderow.h"
#include "supportmessagebubble.h"
#include "supportmessagerow.h"
#include "supportparts.h"

#include <QAbstractTextDocumentLayout>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Takes pasted and dropped text only up to its cap, before any of it is laid out.
class CappedTextEdit final : public QTextEdit
{
public:
    explicit CappedTextEdit(qsizetype cap) : m_cap(cap) {}

protected:
    void insertFromMimeData(const QMimeData* source) override
    {
        // Content without text, such as a bare image, is dropped without touching the field or its
        // selection.
        if (!source || !source->hasText())
            return;
        // characterCount() includes the document's final paragraph separator, hence the minus one,
        // and the selection is left out because the insert replaces it. With a cap of 10000, a
        // text of 9990 and 5 characters selected, 9985 are kept and 15 may come in.
        const qsizetype kept = document()->characterCount() - 1 - textCursor().selectedText().size();
        qsizetype room = std::max<qsizetype>(0, m_cap - kept);
        QString text = source->text();
        if (text.size() > room) {
            // Never half of a surrogate pair.
            if (room > 0 && text.at(room - 1).isHighSurrogate())
                --room;
            text.truncate(room);
        }
        // An empty text still has to be inserted over a selection, since replacing the selection
        // with nothing is what deletes it.
        if (!text.isEmpty() || textCursor().hasSelection())
            insertPlainText(text);
        ensureCursorVisible();
    }

private:
    qsizetype m_cap;
};

// The view's rows are all of this kind.
SupportMessageRow* messageRow(QWidget* row)
{
    // An unchecked cast: it holds because renderMessages() puts nothing but SupportMessageRow
    // objects into m_rowWidgets. Any other widget added there would break it.
    return static_cast<SupportMessageRow*>(row);
}

QuibTextLabel* brandLabel(const QString& text, const QFont& font)
{
    auto* label = new QuibTextLabel(text, font, [](const QuibPalette& p) { return p.brand; });
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// The role is a function and not a colour, so it can be asked again for each new palette. The view
// is the connection's context and takes the connection with it.
GlyphView* glyph(const QString& symbol, double size, std::function<QColor(const QuibPalette&)> role)
{
    auto* view = new GlyphView(symbol, size);
    view->setColor(role(QuibTheme::shared().palette()));
    QObject::connect(&QuibTheme::shared(), &QuibTheme::paletteChanged, view,
                     [view, role] { view->setColor(role(QuibTheme::shared().palette())); });
    return view;
}

QColor brandRole(const QuibPalette& p)
{
    return p.brand;
}

} // namespace

SupportSendButton::SupportSendButton(int side, QWidget* parent) : QAbstractButton(parent)
{
    setFixedSize(side, side);
    setCursor(Qt::PointingHandCursor);
    // A Tab stop while it can send (a disabled button is passed over), with its ring.
    setFocusPolicy(Qt::TabFocus);
    FocusHalo::attach(this, FocusHalo::standOff, FocusHalo::Shape::capsule);
}

// quibReturnPress() gets the key first; what it declines goes on to the base class, which handles
// the space bar.
void SupportSendButton::keyPressEvent(QKeyEvent* event)
{
    if (!quibReturnPress(this, event))
        QAbstractButton::keyPressEvent(event);
}

// Draws the whole button itself, a filled disc with an arrow on it. The opacity is set before
// both, so disc and arrow fade together.
void SupportSendButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(shownOpacity());
    p.setPen(Qt::NoPen);
    p.setBrush(QuibTheme::shared().palette().emeraldStrong);
    p.drawEllipse(QRectF(rect()));
    // The arrow is 4 px larger than the body text, so 15 px gives 19; the same 19 is used when the
    // font is sized in points and has no pixel size.
    QuibGlyph(QStringLiteral("arrow.up"),
              QuibFont::body().pixelSize() > 0 ? QuibFont::body().pixelSize() + 4 : 19)
        .paint(p, QRectF(rect()), Qt::white);
}

// Builds the three faces of the screen, spinner, unavailable notice and conversation with
// composer, and lets renderState() choose between them. Signals are connected once the widgets
// exist, and the first render comes last. `chat` must not be null; `bugReport` may be empty, in
// which case openReport() does nothing.
SupportChatView::SupportChatView(SupportChat::Ptr chat, std::function<QWidget*()> bugReport, QWidget* parent)
    : QWidget(parent), m_chat(std::move(chat)), m_bugReport(std::move(bugReport))
{
    const SupportLook base;
    const SupportFrame::Filled filled = SupportFrame::fill(this, L(titleText));
    m_parts.frame = filled.frame;
    // Two layouts are in use: blocks added to the frame's column scroll, while the composer goes
    // into this outer layout and so stays in place beneath them.
    QVBoxLayout* layout = filled.layout;
    QVBoxLayout* column = m_parts.frame->column();
    column->setContentsMargins(base.pad, m_look.columnPadY, base.pad, m_look.columnPadY);
    column->setSpacing(m_look.columnSpacing);

    // Until the first load ends: a spinner in the middle of the scrolling area, kept there
    // as it changes size.
    m_spinner = new SpinnerWheel(base.spinner, m_parts.frame->scroll()->viewport());
    m_parts.spinner = m_spinner;
    // The spinner sits in no layout, so the filter watches the viewport's resizes and calls
    // centreSpinner().
    m_parts.frame->scroll()->viewport()->installEventFilter(this);

    // A reader at the end stays there while the rows below grow: a reply's bubble and the
    // typing line take their height after the scroll to the end was made.
    QScrollBar* bar = m_parts.frame->scroll()->verticalScrollBar();
    // m_atEnd is the reader's position as last seen: scrolling up clears it, and rows that grow
    // afterwards no longer pull the view down.
    connect(bar, &QScrollBar::valueChanged, this,
            [this, bar](int value) { m_atEnd = value >= bar->maximum(); });
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
        if (m_atEnd)
            bar->setValue(maximum);
    });

    // The chat is unavailable: the problem report instead.
    m_parts.unavailable = new QWidget;
    auto* empty = new QVBoxLayout(m_parts.unavailable);
    empty->setContentsMargins(0, base.spinnerTop, 0, 0);
    empty->setSpacing(m_look.emptySpacing);
    auto* emptyGlyph = glyph(QStringLiteral("bubble.left.and.text.bubble.right"), m_look.emptyGlyph,
                             QuibTextLabel::hintRole);
    empty->addWidget(emptyGlyph, 0, Qt::AlignHCenter);
    auto* emptyTitle =
        new QuibTextLabel(L(unavailableTitle), QuibFont::title3(QFont::Bold), QuibTextLabel::textRole);
    emptyTitle->setAlignment(Qt::AlignHCenter);
    emptyTitle->setWordWrap(true);
    empty->addWidget(emptyTitle);
    auto* emptyText = hintLine(L(unavailableText), QuibFont::callout());
    emptyText->setAlignment(Qt::AlignHCenter);
    empty->addWidget(emptyText);
    m_parts.report = new QuibGlassButton(L(reportText), true);
    // Tinted now and again on each palette change, as the colour is a plain value that would
    // otherwise stay that of the old palette.
    m_parts.report->setTint(QuibTheme::shared().palette().emeraldStrong);
    connect(&QuibTheme::shared(), &QuibTheme::paletteChanged, m_parts.report,
            [this] { m_parts.report->setTint(QuibTheme::shared().palette().emeraldStrong); });
    connect(m_parts.report, &QAbstractButton::clicked, this, &SupportChatView::openReport);
    empty->addWidget(m_parts.report, 0, Qt::AlignHCenter);
    column->addWidget(m_parts.unavailable);

    // The conversation.
    m_parts.conversation = new QWidget;
    auto* talk = new QVBoxLayout(m_parts.conversation);
    talk->setContentsMargins(0, 0, 0, 0);
    talk->setSpacing(m_look.columnSpacing);
    auto* header = new QWidget;
    auto* head = new QVBoxLayout(header);
    head->setContentsMargins(0, m_look.headerPad, 0, m_look.headerPad);
    head->setSpacing(m_look.headerSpacing);
    head->addWidget(
        glyph(QStringLiteral("bubble.left.and.text.bubble.right.fill"), m_look.headerGlyph, brandRole), 0,
        Qt::AlignHCenter);
    m_parts.intro = hintLine(L(introText), QuibFont::caption());
    m_parts.intro->setAlignment(Qt::AlignHCenter);
    head->addWidget(m_parts.intro);
    head->addSpacing(m_look.codeGap);
    m_parts.codeRow = new SupportCodeRow(m_chat);
    head->addWidget(m_parts.codeRow);
    talk->addWidget(header);
    // A container for the message rows alone, so that a row's index in its layout equals the
    // message's index in the list; renderMessages() relies on that.
    auto* rows = new QWidget;
    m_rows = new QVBoxLayout(rows);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(m_look.columnSpacing);
    talk->addWidget(rows);
    m_parts.typing = new QWidget;
    auto* typing = new QHBoxLayout(m_parts.typing);
    typing->setContentsMargins(m_look.typingPad, 0, m_look.typingPad, 0);
    typing->setSpacing(m_look.typingSpacing);
    typing->addWidget(new SpinnerWheel(base.smallSpinner));
    typing->addWidget(new QuibTextLabel(L(typingText), QuibFont::footnote(), QuibTextLabel::hintRole));
    typing->addStretch(1);
    talk->addWidget(m_parts.typing);
    auto* end = new QWidget;
    end->setObjectName(QStringLiteral("end"));
    end->setFixedHeight(m_look.endMark);
    talk->addWidget(end);
    column->addWidget(m_parts.conversation);
    // A column aligned to the top is laid out at its preferred height, which is too low for
    // bubbles that wrap into more lines at a narrower width: a stretch under the blocks
    // keeps them at the top and lets each take the height it needs.
    column->setAlignment(Qt::Alignment());
    column->addStretch(1);

    // The composer, pinned under the conversation.
    m_parts.composer = new QWidget;
    auto* panel = new QVBoxLayout(m_parts.composer);
    panel->setContentsMargins(base.pad, m_look.composerTop, base.pad, m_look.composerBottom);
    panel->setSpacing(m_look.composerSpacing);
    m_parts.error =
        new QuibTextLabel(QString(), QuibFont::caption(), [](const QuibPalette& p) { return p.orange; });
    m_parts.error->setTextFormat(Qt::PlainText);
    m_parts.error->setWordWrap(true);
    m_parts.error->setAlignment(Qt::AlignHCenter);
    panel->addWidget(m_parts.error);
    // Under a link nothing on the desktop could open: its address alone, to copy (the
    // context menu copies that too, else the error).
    m_parts.copy = new CopyButton;
    panel->addWidget(m_parts.copy, 0, Qt::AlignHCenter);
    m_parts.copy->offerInMenu(m_parts.error, [this] { return m_parts.error->text(); });
    m_parts.humanDone = new QWidget;
    auto* done = new QHBoxLayout(m_parts.humanDone);
    done->setContentsMargins(0, 0, 0, 0);
    done->setSpacing(6);
    done->addWidget(glyph(QStringLiteral("checkmark.circle.fill"), 14, brandRole));
    done->addWidget(brandLabel(L(humanDoneText), QuibFont::caption()), 1);
    panel->addWidget(m_parts.humanDone);
    m_parts.human = new QuibGlassButton(L(humanText), false);
    m_parts.human->setSymbol(QStringLiteral("person.fill.questionmark"));
    // The task holds the chat through its own shared pointer, so the request outlives this view if
    // the screen is closed meanwhile.
    connect(m_parts.human, &QAbstractButton::clicked, this,
            [this] { SupportChat::start(SupportChat::askHuman(m_chat)); });
    panel->addWidget(m_parts.human, 0, Qt::AlignHCenter);
    // Disabled while it calls: the keyboard waits near; once called, the button gives way
    // and the keyboard goes on to the field.
    FocusHold::keepNear(m_parts.human,
                        [this]() -> QWidget* { return m_chat->humanAsked() ? m_parts.field : nullptr; });
    auto* input = new QHBoxLayout;
    input->setSpacing(m_look.composerSpacing);
    auto* card = new QuibGlassSurface(m_look.fieldRadius, QuibGlass{});
    auto* cardRow = new QHBoxLayout(card);
    cardRow->setContentsMargins(m_look.fieldPadX, m_look.fieldPadY, m_look.fieldPadX, m_look.fieldPadY);
    m_parts.field = new CappedTextEdit(m_look.fieldChars);
    m_parts.field->setAcceptRichText(false);
    m_parts.field->setFrameShape(QFrame::NoFrame);
    m_parts.field->setPlaceholderText(L(placeholderText));
    // Tab leaves the field as it leaves any other; the reader hears its prompt and how to send.
    m_parts.field->setTabChangesFocus(true);
    m_parts.field->setAccessibleName(L(placeholderText));
    m_parts.field->setAccessibleDescription(L(sendShortcutText));
    m_parts.field->setFont(QuibFont::body());
    m_parts.field->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_parts.field->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without a margin the document's height is that of its lines alone, which fitField() compares
    // with multiples of the line height.
    m_parts.field->document()->setDocumentMargin(0);
    m_parts.field->viewport()->setAutoFillBackground(false);
    m_parts.field->setAutoFillBackground(false);
    // Starts from the field's own palette and replaces three colours. The transparent base lets
    // the glass card behind the field show through.
    const auto recolour = [this] {
        const QuibPalette& p = QuibTheme::shared().palette();
        QPalette pal = m_parts.field->palette();
        pal.setColor(QPalette::Base, Qt::transparent);
        pal.setColor(QPalette::Text, p.text);
        pal.setColor(QPalette::PlaceholderText, p.hint);
        m_parts.field->setPalette(pal);
    };
    recolour();
    connect(&QuibTheme::shared(), &QuibTheme::paletteChanged, m_parts.field, recolour);
    // The same filter also serves the field: it catches Ctrl+Return and the arrival of the focus.
    m_parts.field->installEventFilter(this);
    cardRow->addWidget(m_parts.field);
    input->addWidget(card, 1, Qt::AlignBottom);
    m_parts.send = new SupportSendButton(m_look.sendSide);
    m_parts.send->setAccessibleName(L(sendText));
    connect(m_parts.send, &QAbstractButton::clicked, this, &SupportChatView::send);
    // Sent, it cannot send again until there is more to say: the keyboard goes back to the
    // field for the next message.
    FocusHold::keepNear(m_parts.send, [this] { return m_parts.field; });
    input->addWidget(m_parts.send, 0, Qt::AlignBottom);
    panel->addLayout(input);
    layout->addWidget(m_parts.composer);

    // An edit goes to the draft, draftChanged comes back, and the comparison there finds the texts
    // equal and leaves the field alone. Without it setPlainText() would run on each key and throw
    // away the cursor position and the undo history.
    connect(m_parts.field, &QTextEdit::textChanged, this, [this] {
        m_chat->setDraft(m_parts.field->toPlainText());
        fitField();
    });
    // The other direction: a send empties the draft, and a failed one may put the text back, and
    // the field has to follow. The send button is refreshed as well, because it depends on the
    // draft.
    connect(m_chat.get(), &SupportChat::draftChanged, this, [this] {
        if (m_parts.field->toPlainText() != m_chat->draft())
            m_parts.field->setPlainText(m_chat->draft());
        renderState();
    });
    connect(m_chat.get(), &SupportChat::messagesChanged, this, &SupportChatView::renderMessages);
    connect(m_chat.get(), &SupportChat::stateChanged, this, &SupportChatView::renderState);
    fitField();
    // The chat may already hold messages when the view is made, so the rows are built from its
    // present state and not only on the next signal.
    renderMessages();
    renderState();
}

SupportChatView::~SupportChatView() = default;

void SupportChatView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // An existing m_polling means that a poll is running, and a second one would double the
    // requests. Spontaneous shows, such as a restored window, change nothing.
    if (event->spontaneous() || m_polling)
        return;
    // The object's lifetime is the poll's stop signal. As a child of the view it also goes when
    // the view is destroyed without a hide event.
    m_polling = new QObject(this);
    SupportChat::start(SupportChat::poll(m_chat, QPointer<QObject>(m_polling)));
}

void SupportChatView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (event->spontaneous())
        return;
    // Deleted at once and not later, so the poll's weak pointer is null before another show can
    // start a new poll. The exchange clears the member, which lets that show begin again.
    delete std::exchange(m_polling, nullptr);
}

// Handles the report that a link could not be opened, which reaches the view as an event of its
// own type; the other events go to the base class.
bool SupportChatView::event(QEvent* event)
{
    if (event->type() == UrlOpener::FailedEvent::type()) {
        const QUrl& url = static_cast<UrlOpener::FailedEvent*>(event)->url();
        const QString text = L(UrlOpener::failureText(url));
        // Comes before tellError(), which emits stateChanged at once: renderState() then passes
        // the new error to follow(), and the button must already know the text it belongs to.
        m_parts.copy->offerWhile(text, CopyButton::unopened(url));
        m_chat->tellError(text);
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

// Serves two watched objects, the scrolling viewport and the text field. Only Ctrl+Return is
// swallowed; resizes and focus events are acted upon and still passed on.
bool SupportChatView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_parts.frame->scroll()->viewport() && event->type() == QEvent::Resize)
        centreSpinner();
    // Ctrl+Return presses the send button.
    if (watched == m_parts.field && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Return and the keypad's Enter are different keys in Qt, so both are tested. Without Ctrl
        // they go on to the field and start a new line.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            key->modifiers() & Qt::ControlModifier) {
            if (m_parts.send->isEnabled())
                m_parts.send->click();
            // Consumed even when the button is disabled, so the shortcut never reaches the field
            // as a key of its own.
            return true;
        }
    }
    if (watched == m_parts.field && event->type() == QEvent::FocusIn) {
        QPointer<SupportChatView> self(this);
        // The scroll waits 300 ms after the focus arrives. Nothing is cancelled when the focus
        // leaves sooner, so the scroll still takes place.
        QTimer::singleShot(m_look.focusScrollMs, this, [self] {
            if (self)
                self->scrollToEnd();
        });
    }
    return QWidget::eventFilter(watched, event);
}

void SupportChatView::send()
{
    if (!m_chat->canSend())
        return;
    SupportChat::start(SupportChat::send(m_chat));
}

// Opens the report page on the nearest NavStack above this view. The page is made only after a
// stack has been found, so no widget is created that would have no owner.
void SupportChatView::openReport()
{
    // One report at a time: the flag is set before the push and cleared when the page is
    // destroyed, so repeated clicks do not stack copies.
    if (m_parts.reportOpen || !m_bugReport)
        return;
    NavStack* nav = nullptr;
    for (QWidget* w = parentWidget(); w && !nav; w = w->parentWidget())
        nav = qobject_cast<NavStack*>(w);
    if (!nav)
        return;
    QWidget* report = m_bugReport();
    if (!report)
        return;
    m_parts.reportOpen = true;
    QPointer<SupportChatView> self(this);
    connect(report, &QObject::destroyed, this, [self] {
        if (self)
            self->m_parts.reportOpen = false;
    });
    QPointer<NavStack> stack(nav);
    QPointer<QWidget> pushed(report);
    // Pops only while the report is the top page. If something else lies above it, or the report
    // has already gone, the call does nothing and no other page is closed.
    quibBack(report, [stack, pushed] {
        if (stack && pushed && stack->top() == pushed)
            stack->pop();
    });
    nav->push(report);
}

// Assigns a row to each message in steps: first by id, then by body and role, and rows left over
// are removed. Messages still without a row get a new one, and all rows are brought into the order
// of the list. `next` runs parallel to `messages`, with null marking a message that has no row
// yet.
void SupportChatView::renderMessages()
{
    // Rows are kept by message id, so a change costs only the bubbles it adds or alters.
    const QList<SupportMessage>& messages = m_chat->messages();
    // A multi-hash, as several rows may carry the same id. Taking a row out when it is matched
    // keeps two messages from sharing one widget.
    QMultiHash<QString, SupportMessageRow*> unclaimed;
    for (QWidget* row : std::as_const(m_rowWidgets))
        unclaimed.insert(messageRow(row)->message().id, messageRow(row));
    QList<QWidget*> next(messages.size(), nullptr);
    bool missing = false;
    for (qsizetype i = 0; i < messages.size(); ++i) {
        if (const auto it = unclaimed.find(messages.at(i).id); it != unclaimed.end()) {
            next[i] = *it;
            unclaimed.erase(it);
        } else {
            missing = true;
        }
    }
    // A message under a new id may already be on screen under another: the echo of a sent
    // text turning into the service's copy, or a message sent without an id.
    if (missing && !unclaimed.isEmpty()) {
        // Suppose the rows are A and an echo B, and the list now holds A and C with B's body and
        // role. The first pass matches A, this one gives C the row of B, and the bubble stays in
        // place instead of being replaced.
        QMultiHash<QString, SupportMessageRow*> byBody;
        for (SupportMessageRow* row : std::as_const(unclaimed))
            byBody.insert(row->message().body, row);
        for (qsizetype i = 0; i < messages.size(); ++i) {
            if (next[i])
                continue;
            const SupportMessage& m = messages.at(i);
            for (auto it = byBody.find(m.body); it != byBody.end() && it.key() == m.body; ++it) {
                // The same words can come from the other side, for instance a quoted question;
                // such a row must not change its author.
                if ((*it)->message().role != m.role)
                    continue;
                next[i] = *it;
                // Taken out of both tables: out of `unclaimed` so that the loop below does not
                // delete a row in use, out of `byBody` so that a second message with the same text
                // finds another row.
                unclaimed.remove((*it)->message().id, *it);
                byBody.erase(it);
                // The erase has made the iterator invalid, so the loop has to end here.
                break;
            }
        }
    }
    // Whatever is still unclaimed belongs to no message. The row leaves the layout and the screen
    // at once, while its deletion waits for the event loop, in case one of its own handlers is
    // still on the stack.
    for (SupportMessageRow* row : std::as_const(unclaimed)) {
        m_rows->removeWidget(row);
        row->hide();
        row->setParent(nullptr);
        row->deleteLater();
    }
    // New messages in a conversation already on screen come in; the first fill, or many at
    // once (a long absence), simply appear.
    const qsizetype added = std::count(next.cbegin(), next.cend(), nullptr);
    // m_rowsFilled still has its value from before this pass, as it is updated further down; that
    // is how the first fill is told apart.
    const bool animate = m_rowsFilled && added <= SupportEnterLook::maxRows;
    // A reply that arrives while the conversation is open is read out; the history that
    // fills an empty chat is not.
    const bool talking = !m_rowWidgets.isEmpty();
    QWidget* reply = nullptr;
    for (qsizetype i = 0; i < messages.size(); ++i) {
        const bool isNew = !next[i];
        if (isNew) {
            next[i] = new SupportMessageRow(m_look);
            // Each further new message overwrites this, so of several that arrive together only
            // the last one not written by the user is read out.
            if (talking && !messages.at(i).fromUser())
                reply = next[i];
        }
        // Kept rows are set too: a reused echo takes over the service's id here, so the next pass
        // finds it by id.
        messageRow(next[i])->setMessage(messages.at(i));
        if (isNew && animate)
            messageRow(next[i])->enter();
        // Kept rows are already in order unless the service reordered them.
        const QLayoutItem* at = m_rows->itemAt(int(i));
        // Positions before i are final, so putting the row at i is enough. With rows A, B, C and
        // messages B, A, C, B moves to the front at i = 0 and the other two already fit. A missing
        // item means that the layout ends before i.
        if (!at || at->widget() != next[i]) {
            m_rows->removeWidget(next[i]);
            m_rows->insertWidget(int(i), next[i]);
        }
    }
    m_rowWidgets = std::move(next);
    // Turned on by the first pass that runs after a load has settled whether the chat is
    // available, and left on from then; showTyping() uses it as well.
    m_rowsFilled = m_rowsFilled || m_chat->enabled().has_value();
    if (reply)
        Announcer::shared().announce(messageRow(reply)->message().body, messageRow(reply)->bubble());
    // Rebuilt each time, since removed rows would leave dangling bubble pointers in the list.
    m_parts.bubbles.clear();
    for (QWidget* row : std::as_const(m_rowWidgets))
        m_parts.bubbles.append(messageRow(row)->bubble());
    // Needed here because messagesChanged does not reach renderState() by itself, and the intro,
    // the button for a person and the scroll all depend on the messages.
    renderState();
}

// Sets everything apart from the message rows from the chat's state. It can run at any time and as
// often as needed, since what it compares with is kept in m_lastCount and m_lastWaiting.
void SupportChatView::renderState()
{
    const std::optional<bool> enabled = m_chat->enabled();
    // `enabled` has three values: none shows the spinner, false the notice, true the conversation.
    // An empty optional equals neither false nor true, so the other two faces stay hidden until it
    // is known.
    m_parts.spinner->setVisible(!enabled.has_value());
    m_parts.unavailable->setVisible(enabled == false);
    const bool talking = enabled == true;
    m_parts.conversation->setVisible(talking);
    m_parts.composer->setVisible(talking);
    m_parts.intro->setVisible(m_chat->messages().isEmpty());
    showTyping(m_chat->waiting());
    m_parts.error->setVisible(m_chat->error().has_value());
    m_parts.error->setText(m_chat->error().value_or(QString()));
    m_parts.copy->follow(m_chat->error());
    m_parts.humanDone->setVisible(m_chat->humanAsked());
    // Offered only once there is a conversation, and replaced by the confirmation line after a
    // person has been asked for.
    m_parts.human->setVisible(!m_chat->humanAsked() && !m_chat->messages().isEmpty());
    m_parts.human->setText(L(m_chat->askingHuman() ? humanBusyText : humanText));
    m_parts.human->setEnabled(!m_chat->askingHuman());
    m_parts.send->setEnabled(m_chat->canSend());
    m_parts.send->update();

    const int count = int(m_chat->messages().size());
    // Scrolls on the first display, on a new number of messages and when the waiting starts or
    // ends. A poll that changes none of these leaves a reader who has scrolled up where they are.
    if (talking && (!m_scrolledOnce || count != m_lastCount || m_chat->waiting() != m_lastWaiting)) {
        m_scrolledOnce = true;
        scrollToEnd();
    }
    m_lastCount = count;
    m_lastWaiting = m_chat->waiting();
}

// A box of 40 px in a viewport of 400 by 600 lands at (180, 280). raise() keeps the spinner above
// the column, which shares the viewport with it.
void SupportChatView::centreSpinner()
{
    QRect box(QPoint(0, 0), m_spinner->size());
    box.moveCenter(m_parts.frame->scroll()->viewport()->rect().center());
    m_spinner->move(box.topLeft());
    m_spinner->raise();
}

void SupportChatView::scrollToEnd()
{
    QPointer<SupportChatView> self(this);
    // After the layout has taken the new rows.
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        QScrollBar* bar = self->m_parts.frame->scroll()->verticalScrollBar();
        // Set before the move, so rows that are still growing after it are followed through
        // rangeChanged.
        self->m_atEnd = true;
        bar->setValue(bar->maximum());
    });
}

// Makes the field as high as its text between one line and maxLines, plus 2 px. With a line of 20
// px, three lines give 62; ten lines are held at six and give 122, and the rest scrolls.
void SupportChatView::fitField()
{
    const QFontMetrics fm(m_parts.field->font());
    const int line = fm.lineSpacing();
    const int doc = int(std::ceil(m_parts.field->document()->documentLayout()->documentSize().height()));
    const int height = std::clamp(doc, line, line * m_look.maxLines);
    m_parts.field->setFixedHeight(height + 2);
}

// Collects what each bubble shows, in the order of the rows.
QStringList SupportChatView::rowsShown() const
{
    QStringList out;
    for (QWidget* row : m_rowWidgets)
        out.append(messageRow(row)->bubble()->shown());
    return out;
}

// Fades the typing line in or out. The row stays visible during both fades and is hidden only when
// a fade out has come to rest; calling this again with the same value does not restart anything.
void SupportChatView::showTyping(bool shown)
{
    QWidget* row = m_parts.typing;
    const bool heading = m_typingFade.target() > 0.5;
    // Nothing to do if the fade already heads the right way and is still moving, or has ended with
    // the row in the wanted state. isHidden() is asked because isVisible() would also be false
    // when just a parent is hidden.
    if (shown == heading && (m_typingFade.animating() || row->isHidden() != shown))
        return;
    // A first fill, a view off screen or a wish for reduced motion gets the end state directly,
    // without an effect left on the row.
    const bool animate = m_rowsFilled && isVisible() && !DesktopProbes::shared().reduceMotion();
    if (!animate) {
        m_typingFade.jumpTo(shown ? 1.0 : 0.0);
        row->setGraphicsEffect(nullptr);
        row->setVisible(shown);
        return;
    }
    // A reversal in mid-fade finds the effect of the earlier fade and goes on with it. A new
    // effect starts from the present value, so the row does not flash at full strength first.
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(row->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(row);
        effect->setOpacity(m_typingFade.value());
        row->setGraphicsEffect(effect);
    }
    // Runs as the value moves. The value is held within 0 to 1 for the effect, and once the motion
    // has ended the effect is removed and the row's visibility settled.
    m_typingFade.setCallback([this, row] {
        if (auto* e = qobject_cast<QGraphicsOpacityEffect*>(row->graphicsEffect()))
            e->setOpacity(std::clamp(m_typingFade.value(), 0.0, 1.0));
        if (m_typingFade.animating())
            return;
        // At rest the row draws as it is, or not at all.
        row->setGraphicsEffect(nullptr);
        row->setVisible(m_typingFade.value() > 0.5);
    });
    row->setVisible(true);
    // Started last, when the callback is in place and the row can be seen.
    m_typingFade.animateTo(shown ? 1.0 : 0.0, SupportEnterLook{}.timing);
}
