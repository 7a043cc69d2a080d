#include "ui/StatusInfoLabel.h"

#include "ui/StatusChrome.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace Velmo::Ui::StatusChrome
{

namespace
{

QFont captionFont()
{
    QFont f = uiFont(8.5, 600);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    return f;
}

QFont kindFont(int kind)
{
    switch (kind) {
    case StatusInfoLabel::Caption:
        return captionFont();
    case StatusInfoLabel::Value: {
        QFont f = monoFont(10.5);
        f.setWeight(QFont::Normal);
        return f;
    }
    case StatusInfoLabel::Unit:
        return uiFont(9.5, 400);
    default:
        return uiFont(10.5, 400);
    }
}

QColor kindColour(int kind)
{
    if (kind == StatusInfoLabel::Caption || kind == StatusInfoLabel::Unit)
        return QColor(0x7D, 0x81, 0x7D);
    return QColor(0xE2, 0xE5, 0xE2);
}

QString shownText(const StatusInfoLabel::Part& part)
{
    return part.kind == StatusInfoLabel::Caption ? part.text.toUpper() : part.text;
}

// Gap before part i, following the rules of the structured run.
int gapBefore(const QList<StatusInfoLabel::Part>& parts, int i)
{
    if (i == 0)
        return 0;
    const int kind = parts[i].kind;
    const int prev = parts[i - 1].kind;
    if (kind == StatusInfoLabel::Divider || prev == StatusInfoLabel::Divider)
        return 0;
    if (kind == StatusInfoLabel::Unit)
        return 3;
    if (kind == StatusInfoLabel::Caption && prev != StatusInfoLabel::Caption)
        return 7;
    return 4;
}

int partWidth(const StatusInfoLabel::Part& part)
{
    if (part.kind == StatusInfoLabel::Divider)
        return 19;
    return textWidth(kindFont(part.kind), shownText(part));
}

} // namespace

StatusInfoLabel::StatusInfoLabel(QWidget* parent) : QLabel(parent) {}

StatusInfoLabel::SplitMessage StatusInfoLabel::splitMessage(const QString& text)
{
    static const QRegularExpression labelled(QStringLiteral("^\\s*([^:\\n]{1,28}):\\s+(\\S.*)$"));
    static const QRegularExpression command(QStringLiteral("^[A-Z0-9_]{2,16}$"));
    SplitMessage result;
    const QRegularExpressionMatch match = labelled.match(text);
    if (match.hasMatch()) {
        result.hasLabel = true;
        result.label = match.captured(1).trimmed();
        result.body = match.captured(2).trimmed();
        result.labelIsCommand = command.match(result.label).hasMatch();
    } else {
        result.body = text.trimmed();
    }
    return result;
}

int StatusInfoLabel::contentWidth() const
{
    if (showsParts()) {
        int width = 0;
        for (int i = 0; i < parts.size(); ++i)
            width += gapBefore(parts, i) + partWidth(parts[i]);
        return width;
    }
    const SplitMessage split = splitMessage(text());
    const int body = textWidth(uiFont(10.5, 400), split.body);
    if (!split.hasLabel)
        return body;
    return textWidth(captionFont(), split.label.toUpper()) + body + 14;
}

QSize StatusInfoLabel::sizeHint() const
{
    return QSize(contentWidth(), 16);
}

QSize StatusInfoLabel::minimumSizeHint() const
{
    const int content = contentWidth();
    return QSize(shrinkable ? std::min(content, shrinkFloor) : content, 16);
}

void StatusInfoLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    const QFontMetricsF mono(monoFont(10.5));
    const int baseline =
        static_cast<int>(std::lround((height() + mono.ascent() - mono.descent()) / 2.0));
    if (!showsParts()) {
        paintMessage(p, baseline);
        return;
    }
    const int content = contentWidth();
    const int overflow = std::max(0, content - width());
    double x = std::max(0, width() - content) / 2;
    for (int i = 0; i < parts.size(); ++i) {
        const Part& part = parts[i];
        x += gapBefore(parts, i);
        if (part.kind == Divider) {
            p.fillRect(QRectF(x + 9, (height() - 10) / 2.0, 1, 10), QColor(255, 255, 255, 28));
            x += 19;
            continue;
        }
        const QFont font = kindFont(part.kind);
        QString text = shownText(part);
        if (part.kind == Text && overflow > 0)
            text = QFontMetricsF(font).elidedText(text, Qt::ElideRight,
                                                  std::max(0, partWidth(part) - overflow));
        p.setFont(font);
        p.setPen(kindColour(part.kind));
        p.drawText(QPointF(x, baseline), text);
        x += textWidth(font, text);
    }
}

void StatusInfoLabel::paintMessage(QPainter& p, int baseline)
{
    const SplitMessage split = splitMessage(text());
    const QFont bodyFont = uiFont(10.5, 400);
    const QColor bodyColour(0xE2, 0xE5, 0xE2);
    p.setFont(bodyFont);
    if (!split.hasLabel) {
        p.setPen(bodyColour);
        p.drawText(QPointF(0, baseline),
                   QFontMetricsF(bodyFont).elidedText(split.body, Qt::ElideRight, width()));
        return;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(split.labelIsCommand ? QColor(0xE0, 0xA0, 0x30) : QColor(0x5C, 0xBA, 0x61));
    p.drawEllipse(QRectF(0, (height() - 5) / 2.0, 5, 5));
    const QFont caption = captionFont();
    const QString label = split.label.toUpper();
    p.setFont(caption);
    p.setPen(QColor(0x7D, 0x81, 0x7D));
    p.drawText(QPointF(10, baseline), label);
    const int bodyX = textWidth(caption, label) + 14;
    p.setFont(bodyFont);
    p.setPen(bodyColour);
    p.drawText(QPointF(bodyX, baseline),
               QFontMetricsF(bodyFont).elidedText(split.body, Qt::ElideRight,
                                                  std::max(0, width() - bodyX)));
}

void setInfo(QLabel* label, const QString& text, int glyph,
             const QList<StatusInfoLabel::Part>& parts)
{
    if (label == nullptr)
        return;
    auto* info = qobject_cast<StatusInfoLabel*>(label);
    if (info == nullptr) {
        label->setText(text);
        return;
    }
    info->glyph = glyph;
    info->parts = parts;
    info->partsText = text;
    if (info->text() == text) {
        info->updateGeometry();
        info->update();
    } else {
        info->setText(text);
    }
}

} // namespace Velmo::Ui::StatusChrome
