// The floor of the report generator's start-up: a program linked as the
// generator is (the core's small base: Qt Core and Sql, SQLite, SimpleIni)
// that only makes Qt's application object, then exits.
#include <QCoreApplication>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return 0;
}
