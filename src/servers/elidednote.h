#pragma once
// A one-line note that cuts itself with an ellipsis at whatever width it gets.

#include "design/controls/quibtextlabel.h"

class ElidedNote final : public QuibTextLabel
{
public:
    ElidedNote(const QFont& font, Role role, QWidget* parent = nullptr);
    void setFullText(const QString& text);
    const QString& fullText() const { return m_full; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fit();
    QString m_full;
};
