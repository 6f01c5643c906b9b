// The least a Qt Widgets program shows at start: a main window with one
// label. The start-up probe starts it exactly as it starts the program, so
// the two figures share the process start, the display server, the window
// manager, Qt's platform plugin, fonts and style, and the first paint.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("start-up yardstick"));
    window.setCentralWidget(new QLabel(QStringLiteral("Zentrovar")));
    window.show();
    return app.exec();
}
