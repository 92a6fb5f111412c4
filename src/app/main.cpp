#include "data/MD.h"
#include "ui/Aplicacao.h"

#include <QMainWindow>

int main(int argc, char** argv) {
    Aplicacao app(argc, argv);
    QMainWindow janela;
    janela.setWindowTitle(QStringLiteral("Menu Principal"));
    janela.show();
    return app.exec();
}
