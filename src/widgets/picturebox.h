#pragma once
// A widget that shows a picture and reports the mouse. Unscaled by default
// (the custom-drawn surfaces hand over a whole picture of their own size);
// stretched to the box for the recipe photo.
#include <QImage>
#include <QWidget>
#include <functional>

// The device pixel ratio of the screen the widget is shown on: the ratio its
// pictures are painted at (NewSurface).
qreal SurfaceRatio(const QWidget *widget);

class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget *parent = nullptr);

    void setPicture(const QImage &picture);
    const QImage &picture() const { return m_picture; }
    void setStretch(bool stretch);
    bool stretch() const { return m_stretch; }

    // Handlers in widget coordinates. A wheel handler returns true when it
    // handled the event, so the event does not go on to the parent.
    std::function<void(Qt::MouseButton, QPoint)> onMouseDown;
    std::function<void(QPoint)> onMouseMove;
    std::function<void(Qt::MouseButton, QPoint)> onMouseUp;
    std::function<void()> onMouseLeave;
    std::function<bool(int delta, QPoint)> onWheel;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void leaveEvent(QEvent *) override;
    void wheelEvent(QWheelEvent *) override;

private:
    QImage m_picture;
    bool m_stretch = false;
};
