#pragma once
// The frame that stands a screen on the backdrop in the model's accent. Scroll areas
// inside the screen lose their own background so the backdrop shows through.

#include <QWidget>

class AppModel;
class Backdrop;

class QuibScreen final : public QWidget
{
    Q_OBJECT
public:
    // The frame takes ownership of content.
    QuibScreen(AppModel& model, QWidget* content, QWidget* parent = nullptr);

    QWidget* content() const { return m_content; }
    Backdrop* backdrop() const { return m_backdrop; }

private:
    Backdrop* m_backdrop;
    QWidget* m_content;
};

QuibScreen* quibScreen(QWidget* content, AppModel& model);

// Keeps a backdrop's accent and strength in step with the model and the theme: the
// model's accent (or, with brandWhenLoggedOut, the brand colour while logged out) and a
// strong glow while the tunnel looks up.
void followModel(Backdrop* backdrop, AppModel& model, bool brandWhenLoggedOut);
