// The least a Qt Widgets window can do for a click: one push button whose
// click changes its own text. The probe clicks it exactly as it clicks the
// program, so the two figures share the display server, the window manager,
// Qt's event delivery and its painting.
#include <QApplication>
#include <QMainWindow>
#include <QPushButton>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("xlatency yardstick"));
    auto *button = new QPushButton(QStringLiteral("Clicked 0 times"), &window);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, button, [button, &clicks] {
        button->setText(QStringLiteral("Clicked %1 times").arg(++clicks));
    });
    window.setCentralWidget(button);
    // Beside the program's window, which the window manager puts at the
    // screen's top left: the probe's clicks must never land on the other one.
    window.setGeometry(1200, 100, 240, 80);
    window.show();
    return app.exec();
}
