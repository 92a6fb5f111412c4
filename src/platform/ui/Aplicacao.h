#pragma once

#include <QApplication>
#include <exception>
#include <functional>

// The application object. Its default error handler shows the text of any
// exception that reaches the event loop in a message box; the handler that
// raised it stops there and the application goes on.
//
// It also loads Qt's own Brazilian Portuguese texts (standard buttons and
// dialogs), and Enter on a focused push button clicks it in every window, as
// on the platform the firm is used to (Qt clicks only with Space there).
class Aplicacao : public QApplication {
    Q_OBJECT
public:
    Aplicacao(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // Whether Qt's Brazilian Portuguese translations were found and loaded.
    static bool traducoesQtCarregadas();

    // Shows an exception the way the default handler does.
    static void mostraErro(const std::exception_ptr& erro);

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
};

// Runs a handler, showing what it throws: for connections to signals, so that
// no exception crosses Qt's own code.
void protegido(const std::function<void()>& acao);

template <typename Objeto, typename... Args>
auto trata(Objeto* objeto, void (Objeto::*metodo)(Args...)) {
    return [objeto, metodo](Args... args) { protegido([&] { (objeto->*metodo)(args...); }); };
}
