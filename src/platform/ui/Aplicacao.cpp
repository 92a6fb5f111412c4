#include "ui/Aplicacao.h"

#include "Erro.h"
#include "ui/Dialogos.h"
#include "ui/Icone.h"

Aplicacao::Aplicacao(int& argc, char** argv) : QApplication(argc, argv) {
    // Every window shows the application's icon, not the toolkit's logo.
    setWindowIcon(iconeRavelo());
}

bool Aplicacao::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        mostraErro(std::current_exception());
    }
    return false;
}

void Aplicacao::mostraErro(const std::exception_ptr& erro) {
    try {
        std::rethrow_exception(erro);
    } catch (const Erro& e) {
        dialogos::erro(e.mensagem());
    } catch (const std::exception& e) {
        dialogos::erro(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        dialogos::erro(QStringLiteral("Erro desconhecido."));
    }
}

void protegido(const std::function<void()>& acao) {
    try {
        acao();
    } catch (...) {
        Aplicacao::mostraErro(std::current_exception());
    }
}
