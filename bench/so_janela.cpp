// The floor of the application's start-up: a Qt Widgets program that only
// shows a main window, measured to its first paint as the application is.
#include "app/MedicaoInicio.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow janela;
    janela.show();
    medeInicioAtePrimeiraPintura(&janela);
    return app.exec();
}
