#pragma once
// Follows the post-quantum setup: a retry line with the try under way while the
// service retries, and, once the tries are used up, a card that offers to connect
// without post-quantum protection. Draws nothing otherwise.
#include <QWidget>

class AppModel;
class GlyphLine;
class QuibGlassButton;
class QuibGlassSurface;
class QuibTextLabel;

struct PQTriesLook
{
    int pad = 16, spacing = 12, lineSpacing = 8, spinner = 12;
    double radius = 22, tintOpacity = 0.1;
    int defaultMax = 5;
};

class PQTriesView final : public QWidget
{
    Q_OBJECT
public:
    enum class Shows { nothing, line, card };

    PQTriesView(AppModel& model, QWidget* parent = nullptr);

    Shows shows() const;
    bool active() const;
    qint64 tries() const;
    qint64 max() const;
    // Display texts as shown now.
    QString lineText() const;
    QString cardTitle() const;
    QuibGlassButton* fallbackButton() const { return m_button; }

private:
    void refresh();
    void connectWithout();

    AppModel& m_model;
    PQTriesLook m_look;
    QWidget* m_line;
    QuibTextLabel* m_lineLabel;
    QuibGlassSurface* m_card;
    GlyphLine* m_cardTitle;
    QuibGlassButton* m_button;
};
