#pragma once
// The screen "Пригласить друга": the user's invitation link as a QR code, copy and
// share, how many invited people registered and subscribed, the reward and the terms.
// The record, its loading and the error line are Invitation's; the screen draws them and
// loads each time it is shown. The desktop has no share sheet: sharing opens a small menu
// of our own that copies the message or puts it into a new e-mail. What a share or a link
// could not do is said next to what was pressed, brought into view.

#include "design/kit/quibchoicepopup.h"
#include "settings/invitation.h"

#include <QPointer>
#include <QWidget>

class Core;
class QuibGlassButton;
class QuibPlainButton;
class SettingsError;
class SettingsFrame;
class SettingsSection;

class InviteView final : public QWidget
{
    Q_OBJECT
public:
    // The record reads through `core`; the screen keeps no hold of it.
    explicit InviteView(Core& core, QWidget* parent = nullptr);

    Invitation& invitation() const { return *m_invitation; }

    struct Parts
    {
        SettingsFrame* frame = nullptr;
        QWidget* progress = nullptr;
        SettingsError* errorLine = nullptr;
        // The block a record shows and its parts; null while none is shown.
        QWidget* block = nullptr;
        QWidget* qr = nullptr;
        QuibGlassButton* copy = nullptr;
        QuibGlassButton* share = nullptr;
        // Under the buttons: a new e-mail nothing on the desktop took.
        SettingsError* shareFailure = nullptr;
        SettingsSection* section = nullptr;
        QuibPlainButton* terms = nullptr;
        // The open share menu; null when closed.
        QPointer<QuibChoicePopup> shareMenu;
    };
    const Parts& parts() const { return m_parts; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void render();
    void showCopied();
    QWidget* buildBlock(const Referral& ref);
    void sayMailFailed();
    void openShareMenu(QWidget* button);

    Invitation* m_invitation;
    Parts m_parts;
    QWidget* m_blockSlot;
};
