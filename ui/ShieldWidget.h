#pragma once

#include <QPointer>
#include <QWidget>

// Dims whatever lies behind a message box and takes the touches that miss the box. It is a child laid over the
// whole host window (the application's main window) and paints the dimming itself, so it looks the same on every
// platform: a half-transparent top-level window would show solid black wherever no compositor blends it (an X
// server without one, as on the VNC display). Without a host it falls back to such a top-level window of the
// screen's size, where there is nothing of the application's behind it anyway.
class ShieldWidget : public QWidget
{
    Q_OBJECT
public:
    // No parent: the host window, when one is set.
    explicit ShieldWidget(QWidget *parent = nullptr);

    // The window that shields cover from now on; the main window sets itself. It is forgotten when destroyed.
    static void setHostWindow(QWidget *window);

    // Moves and sizes the shield to an area given in screen coordinates.
    void setScreenGeometry(const QRect &area);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static QPointer<QWidget> s_host;
};
