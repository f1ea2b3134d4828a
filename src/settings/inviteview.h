#pragma once
// The screen "Пригласить друга": the user's invitation link as a QR code, copy and
// share, how many invited people registered and subscribed, the reward and the terms.
// It loads the referral record each time it is shown and keeps its own error line. The
// desktop has no share sheet: sharing opens a small menu of our own that copies the
// message or puts it into a new e-mail.

#include "core/account.h"
#include "design/kit/quibchoicepopup.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class Core;
class QuibGlassButton;
class QuibPlainButton;
class SettingsError;
class SettingsFrame;
class SettingsSection;

namespace InviteTexts {
// The link as the section shows it: every "https://" taken out.
QString shownLink(const QString& url);
// What sharing hands on: "Попробуй QUIB:", a space and the whole link.
QString shareMessage(const QString& url);
// The address sharing carries; none when the link does not read as one.
std::optional<QUrl> shareAddress(const QString& url);
} // namespace InviteTexts

class InviteView : public QWidget
{
    Q_OBJECT
public:
    explicit InviteView(Core& core, QWidget* parent = nullptr);

    const std::optional<Referral>& ref() const { return m_ref; }
    const std::optional<QString>& error() const { return m_error; }
    bool copied() const { return m_copied; }

    void load();
    void copy();
    // The share menu's two ways.
    void shareByCopy();
    void shareByMail();

    SettingsFrame* frame() const { return m_frame; }
    QWidget* block() const { return m_block; }
    QWidget* progress() const { return m_progress; }
    SettingsError* errorLine() const { return m_errorLine; }
    // Parts of the shown block; null when not shown.
    QWidget* qrImage() const;
    QuibGlassButton* copyButton() const;
    QuibGlassButton* shareButton() const;
    // The open share menu; null when closed.
    QuibChoicePopup* shareMenu() const { return m_shareMenu; }
    SettingsSection* section() const;
    QuibPlainButton* termsLink() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    static QCoro::Task<> loadTask(QPointer<InviteView> self, Core& core);
    void render();
    QWidget* buildBlock(const Referral& ref);
    void openShareMenu(QWidget* button);

    Core& m_core;
    std::optional<Referral> m_ref;
    std::optional<QString> m_error;
    bool m_copied = false;
    SettingsFrame* m_frame;
    QWidget* m_blockSlot;
    QWidget* m_block = nullptr;
    QWidget* m_progress;
    SettingsError* m_errorLine;
    QPointer<QuibChoicePopup> m_shareMenu;
};
