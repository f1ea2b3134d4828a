#pragma once
// The screen "Устройства": the account's linked devices, how many places are taken, and
// unlinking any device but this one after a question. The list, its loading and its
// error line are LinkedDevices'; the screen draws them, the error line under the title,
// over the list, so a failure shows wherever in a long list the user is. It loads each
// time it is shown and on F5 / Ctrl+R.

#include "settings/linkeddevices.h"

#include <QWidget>

class ControlRows;
class Core;
class QuibAsk;
class QuibTextLabel;
class SettingsError;
class SettingsFrame;
class SettingsSection;

class DevicesView final : public QWidget
{
    Q_OBJECT
public:
    // The list reads through `core`; the screen keeps no hold of it.
    explicit DevicesView(Core& core, QWidget* parent = nullptr);

    LinkedDevices& devices() const { return *m_devices; }

    // Asks before unlinking the device.
    void askRemove(const AccountDevice& device);

    struct Parts
    {
        SettingsFrame* frame = nullptr;
        QuibTextLabel* header = nullptr;
        // The list's section; null until a list has been read. Each unlink button carries
        // its device's hwid in the property "hwid".
        SettingsSection* section = nullptr;
        QWidget* progress = nullptr;
        // Under the title, outside the scrolled column.
        SettingsError* errorLine = nullptr;
        QuibAsk* question = nullptr;
    };
    const Parts& parts() const { return m_parts; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // A device's row as the list has it; its widgets exist only while it is near the
    // visible part of a long list (ControlRows keeps them).
    struct Line
    {
        AccountDevice device;
        QString subtitle;
        // The device as the row shows it: a device that reads differently gets a new row.
        QString key;
    };

    void render();
    // The section's rows, with the room it has just made for them.
    void buildRows();
    void renderRows(const QList<AccountDevice>& devices);
    QWidget* row(const AccountDevice& device, const QString& subtitle);
    int rowHeight(const Line& line);
    // The unlink button of the device `hwid` in the list, built if need be, else null.
    QWidget* unlinkButton(const QString& hwid);

    LinkedDevices* m_devices;
    Parts m_parts;
    QWidget* m_sectionSlot;
    QWidget* m_errorSlot;
    int m_saidFailures = 0; // the failures of m_devices told so far
    // The card's room for the rows, as tall as all of them, and its rows; null with the
    // section.
    QWidget* m_room = nullptr;
    ControlRows* m_rows = nullptr;
    QList<Line> m_lines;
    // A row's height with and without its second line, and a divider's; 0 until measured.
    int m_heights[2] = {0, 0};
    int m_dividerHeight = -1;
};
