/*
 * Shows one QImage, either at its own size from the top-left or scaled to fill the widget, and
 * turns mouse and wheel events into signals. Each mouse and wheel handler emits only when its
 * signal is connected, otherwise leaving the event to Qt's default so it reaches the parent;
 * leaving the widget always emits. Setting the picture or the stretch schedules a repaint.
 */
#include "picturebox.h"

#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

PictureBox::PictureBox(QWidget *parent) : QWidget(parent)
{
    // Tracking makes moves with no button held reach mouseMoveEvent.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void PictureBox::setPicture(const QImage &picture)
{
    m_picture = picture;
    update();
}

void PictureBox::setStretch(bool stretch)
{
    m_stretch = stretch;
    update();
}

void PictureBox::paintEvent(QPaintEvent *)
{
    if (m_picture.isNull())
        return;
    QPainter p(this);
    if (m_stretch) {
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        p.drawImage(rect(), m_picture);
    } else {
        p.drawImage(0, 0, m_picture);
    }
}

void PictureBox::mousePressEvent(QMouseEvent *e)
{
    if (isSignalConnected(QMetaMethod::fromSignal(&PictureBox::mousePressed)))
        emit mousePressed(e->button(), e->position().toPoint());
    else
        QWidget::mousePressEvent(e);
}

void PictureBox::mouseMoveEvent(QMouseEvent *e)
{
    if (isSignalConnected(QMetaMethod::fromSignal(&PictureBox::mouseMoved)))
        emit mouseMoved(e->position().toPoint());
    else
        QWidget::mouseMoveEvent(e);
}

void PictureBox::mouseReleaseEvent(QMouseEvent *e)
{
    if (isSignalConnected(QMetaMethod::fromSignal(&PictureBox::mouseReleased)))
        emit mouseReleased(e->button(), e->position().toPoint());
    else
        QWidget::mouseReleaseEvent(e);
}

void PictureBox::leaveEvent(QEvent *e)
{
    emit mouseLeft();
    QWidget::leaveEvent(e);
}

void PictureBox::wheelEvent(QWheelEvent *e)
{
    if (isSignalConnected(QMetaMethod::fromSignal(&PictureBox::wheelTurned))) {
        // The vertical angle delta is in eighths of a degree, commonly 120 per notch; accepting
        // keeps the event from the parent.
        emit wheelTurned(e->angleDelta().y(), e->position().toPoint());
        e->accept();
        return;
    }
    e->ignore();
}

qreal SurfaceRatio(const QWidget *widget)
{
    // A null widget gives a ratio of 1.0.
    return widget ? widget->devicePixelRatioF() : 1.0;
}
