#pragma once
// The screen "Устройства": the account's linked devices, how many places are taken, and
// unlinking any device but this one after a question. The list, its loading and its
// error line are LinkedDevices'; the screen draws them. It loads each time it is shown
// and on F5 / Ctrl+R.

#include "settings/linkeddevices.h"

#include <QWidget>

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
        SettingsError* errorLine = nullptr;
        QuibAsk* question = nullptr;
    };
    const Parts& parts() const { return m_parts; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // A device's row, kept while the device reads the same. Its widgets are built only
    // while the row is near the visible part of a long list.
    struct Row
    {
        AccountDevice device;
        QString subtitle;
        int top = 0; // in the list's room
        QWidget* widget = nullptr;
        QWidget* divider = nullptr; // above the row; none on the first
        QWidget* unlink = nullptr;  // none for this device
    };

    void render();
    void renderRows(const QList<AccountDevice>& devices);
    QWidget* row(const AccountDevice& device, const QString& subtitle, QWidget** unlink);
    int rowHeight(const Row& r);
    // Builds the row's widgets if it has none yet, and puts them at their place.
    void build(qsizetype index);
    // Builds a row far from the screen too, in its place in the chain: the focus goes to it.
    void buildForFocus(qsizetype index);
    void drop(Row& r);
    // The rows near the visible part: built and placed; far ones go.
    void placeRows();
    void chainRows();
    // The unlink button of the device `hwid` in the list, built if need be, else null.
    QWidget* unlinkButton(const QString& hwid);

    LinkedDevices* m_devices;
    Parts m_parts;
    QWidget* m_sectionSlot;
    // The card's room for the rows, as tall as all of them; null with the section.
    QWidget* m_room = nullptr;
    // In list order; a key is the hwid with its count among equal hwids before it.
    QList<std::pair<QString, Row>> m_rows;
    // The places of the rows that have widgets, in order.
    QList<qsizetype> m_built;
    // A row's height with and without its second line, and a divider's; 0 until measured.
    int m_heights[2] = {0, 0};
    int m_dividerHeight = -1;
};
