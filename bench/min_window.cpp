// The smallest Qt Widgets program that shows a window: what a start of any
// Qt program costs, beside which the hand-over benchmark sets its figure.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("minimal"));
    window.resize(320, 200);
    window.show();
    return app.exec();
}
