#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Editor for Sorvane SDcard files"));
    window.show();
    return QApplication::exec();
}
