#pragma once

// The status readout and message label: either a structured run of captions, values,
// texts, units and dividers, or a message split into a short label and a body.

#include <QLabel>
#include <QList>

namespace Velmo::Ui::StatusChrome
{

class StatusInfoLabel : public QLabel
{
    Q_OBJECT
public:
    enum Kind : int { Caption = 0, Value = 1, Text = 2, Unit = 3, Divider = 4 };
    struct Part {
        int kind = Text;
        QString text;
    };
    struct SplitMessage {
        bool hasLabel = false;
        bool labelIsCommand = false;
        QString label;
        QString body;
    };

    explicit StatusInfoLabel(QWidget* parent = nullptr);

    int glyph = 0;
    QList<Part> parts;
    QString partsText;
    bool shrinkable = false;
    int shrinkFloor = 48;

    static SplitMessage splitMessage(const QString& text);
    // True while the structured parts belong to the shown text.
    bool showsParts() const { return !parts.isEmpty() && text() == partsText; }
    int contentWidth() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void paintMessage(QPainter& painter, int baseline);
};

// Stores text, glyph and parts on a StatusInfoLabel, or only sets the text of any
// other label; a null label is ignored.
void setInfo(QLabel* label, const QString& text, int glyph,
             const QList<StatusInfoLabel::Part>& parts);

} // namespace Velmo::Ui::StatusChrome
