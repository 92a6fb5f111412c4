// The floor of any report generator drawing with Qt (as this one did on Qt's
// PDF writer): a program that only makes Qt's GUI application object on the
// offscreen platform, then exits.
#include <QGuiApplication>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return 0;
}
