// The floor of the report generator's start-up: a program that only makes
// Qt's GUI application object on the generator's platform, then exits.
#include <QGuiApplication>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return 0;
}
