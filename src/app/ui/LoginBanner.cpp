#include "app/ui/LoginBanner.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

const QString kTitle = QStringLiteral("墨云");

// A soft ink cloud: overlapping circles filled with a translucent wash.
void drawCloud(QPainter &painter, const QPointF &at, qreal size, const QColor &color)
{
    QPainterPath cloud;
    cloud.addEllipse(at + QPointF(0, 0.15 * size), 0.55 * size, 0.32 * size);
    cloud.addEllipse(at + QPointF(0.38 * size, 0.05 * size), 0.42 * size, 0.36 * size);
    cloud.addEllipse(at + QPointF(-0.35 * size, 0.12 * size), 0.36 * size, 0.26 * size);
    cloud.addEllipse(at + QPointF(0.1 * size, -0.12 * size), 0.36 * size, 0.3 * size);
    cloud.setFillRule(Qt::WindingFill);
    painter.fillPath(cloud.simplified(), color);
}

} // namespace

QPixmap LoginBannerPicture(bool hovered, int width, int height)
{
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(QSize(width, height) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);

    QLinearGradient sky(0, 0, width, height);
    sky.setColorAt(0, hovered ? QColor(44, 86, 140) : QColor(30, 58, 98));
    sky.setColorAt(1, hovered ? QColor(92, 148, 196) : QColor(64, 108, 156));
    painter.fillRect(QRectF(0, 0, width, height), sky);

    const int wash = hovered ? 70 : 48;
    drawCloud(painter, QPointF(width * 0.78, height * 0.45), height * 0.9, QColor(255, 255, 255, wash));
    drawCloud(painter, QPointF(width * 0.58, height * 0.78), height * 0.6, QColor(255, 255, 255, wash - 16));
    drawCloud(painter, QPointF(width * 0.93, height * 0.85), height * 0.5, QColor(255, 255, 255, wash - 20));

    QFont title = painter.font();
    title.setPixelSize(int(height * 0.42));
    title.setBold(true);
    title.setLetterSpacing(QFont::AbsoluteSpacing, height * 0.06);
    painter.setFont(title);
    const QRectF titleBox(height * 0.35, 0, width, height);
    painter.setPen(QColor(0, 0, 0, 70));
    painter.drawText(titleBox.translated(2, 2), Qt::AlignVCenter | Qt::AlignLeft, kTitle);
    painter.setPen(QColor(255, 255, 255, hovered ? 255 : 235));
    painter.drawText(titleBox, Qt::AlignVCenter | Qt::AlignLeft, kTitle);
    painter.end();
    return pixmap;
}
