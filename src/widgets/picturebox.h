#pragma once
// A widget that shows a picture and reports the mouse. Unscaled by default
// (the custom-drawn surfaces hand over a whole picture of their own size);
// stretched to the box for the recipe photo.
#include <QImage>
#include <QWidget>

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

signals:
    // The mouse in widget coordinates. A button or move with nothing
    // connected goes on to the parent as usual; so does the wheel, which is
    // taken whenever something listens to wheelTurned.
    void mousePressed(Qt::MouseButton button, QPoint pos);
    void mouseMoved(QPoint pos);
    void mouseReleased(Qt::MouseButton button, QPoint pos);
    void mouseLeft();
    void wheelTurned(int delta, QPoint pos);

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
